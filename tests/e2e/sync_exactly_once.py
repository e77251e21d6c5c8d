"""A shop that traded offline crashes in the middle of its push: changes
queued in the program's store (a new supplier, a rename, a delete, two
restocks, a counter sale) start going out, the backend applies one of them
but its reply never arrives (held, or the connection dropped), and the
program is killed. Started again, its first reachability report pushes
what is left: every change ends on the backend exactly once and the queue
is empty."""

from harness import Session, run, wait_until
from sync_store import (MERCHANT, add_rule, applied, check_applied_once, clear_controls, held, kill_app, query, queued,
                        seed_offline_changes, wait_for_first_pull)


def offline_day(s):
    """Fills the session's store with the sample business and a day of
    queued changes, and leaves the program stopped."""
    s.store_signed_in_session(s.sandbox.login(*MERCHANT))
    s.launch()
    s.wait_for_business_home()
    wait_for_first_pull(s)
    assert s.quit_app() == 0
    assert queued(s) == [], queued(s)
    return seed_offline_changes(s)


def restart_and_finish(s, seeded):
    clear_controls(s.sandbox)
    s.launch()
    s.wait_for_business_home()
    wait_until("the checkout to reach the backend", lambda: applied(s.sandbox).get(seeded["order"], 0) >= 1,
               timeout=120)
    wait_until("the program's queue to empty", lambda: queued(s) == [], timeout=60)
    check_applied_once(s.sandbox, seeded)
    assert s.quit_app() == 0
    assert queued(s) == []
    one_ledger_row_per_movement(s, seeded)


def sales_requests(s):
    return sum(1 for e in s.sandbox.requests() if str(e.get("path", "")).startswith("/api/business-orders/sales"))


def one_ledger_row_per_movement(s, seeded):
    """A pull after the push brings the backend's copy of each restock: it
    is the program's own row, not a second one."""
    before = sales_requests(s)
    s.launch()
    s.wait_for_business_home()
    wait_until("a pull after the push", lambda: sales_requests(s) > before, timeout=120)
    assert s.quit_app() == 0
    for entry in seeded["entries"]:
        rows = query(s, "SELECT id FROM inventory_ledger WHERE id = ? OR idempotency_key = ?", (entry, entry))
        assert rows == [(entry,)], (entry, rows)


def a_held_reply_and_a_kill():
    with Session("sync-held") as s:
        seeded = offline_day(s)
        # The first restock is applied, its reply held back.
        add_rule(s.sandbox, method="POST", path="/sync/push", action="hold", times=1)
        s.launch()
        wait_until("a held reply", lambda: len(held(s.sandbox)) == 1, timeout=120)
        counts = applied(s.sandbox)
        first_entry = seeded["entries"][0]
        assert counts.get(first_entry) == 1, counts
        kill_app(s)

        # The backend has the restock; the program's store does not know it.
        left = [row[3] for row in queued(s)]
        assert left == [*seeded["entries"], seeded["order"]], left
        assert seeded["order"] not in applied(s.sandbox)
        restart_and_finish(s, seeded)


def a_dropped_reply_and_a_kill():
    with Session("sync-dropped") as s:
        seeded = offline_day(s)
        # The sale is applied and the connection cut before its reply, every
        # time it is sent until the program is killed.
        add_rule(s.sandbox, method="POST", path="/marketplace/checkout", action="drop")
        s.launch()
        wait_until("the sale to be applied", lambda: applied(s.sandbox).get(seeded["order"], 0) == 1, timeout=120)
        kill_app(s)
        # The program never learnt of an acknowledgement: the sale stays
        # queued. The restocks before it were accepted; their removal may
        # not have been committed yet (the backend knows them by their key).
        left = [row[3] for row in queued(s)]
        assert left[-1] == seeded["order"] and set(left[:-1]) <= set(seeded["entries"]), left
        restart_and_finish(s, seeded)


if __name__ == "__main__":
    run([a_held_reply_and_a_kill, a_dropped_reply_and_a_kill])
