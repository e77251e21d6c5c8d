"""The merchant signs in, the business home pulls the sample business into
the program's store, and a restart finds it there: the rows of every entity
and the cursor each pull goes on from."""

from urllib.parse import quote

from harness import Session, run, wait_until
from sync_store import BUSINESS, MERCHANT, cursors, query, wait_for_first_pull


def counts(session):
    tables = ("categories", "subcategories", "listings", "locations", "staff", "suppliers", "inventory_ledger")
    found = {table: query(session, f"SELECT COUNT(*) FROM {table} WHERE business_id = ?", (BUSINESS,))[0][0]
             for table in tables}
    # The settings row is the business's own, keyed by its id.
    found["business_settings"] = query(session, "SELECT COUNT(*) FROM business_settings WHERE id = ?", (BUSINESS,))[0][0]
    return found


def the_store_keeps_the_business_and_its_cursors():
    with Session("sync-restart") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        wait_for_first_pull(s)
        assert s.quit_app() == 0

        first = counts(s)
        # The sample business: 40 listings (one deleted on the backend, which
        # a first pull never brings), its branches, staff, suppliers, ledger.
        assert first["listings"] == 39, first
        assert all(first[t] > 0 for t in first), first
        # Nothing of another business came in.
        others = query(s, "SELECT COUNT(*) FROM listings WHERE business_id <> ?", (BUSINESS,))[0][0]
        assert others == 0, others
        names = {row[0] for row in query(s, "SELECT name FROM listings")}
        assert len(names) == 39, len(names)
        sales = query(s, "SELECT COUNT(*) FROM sub_orders WHERE business_id = ?", (BUSINESS,))[0][0]
        customers = query(s, "SELECT COUNT(*) FROM business_customers WHERE business_id = ?", (BUSINESS,))[0][0]
        assert sales > 0 and customers > 0, (sales, customers)
        stored = cursors(s)
        assert all(value.endswith("Z") for value in stored.values()), stored

        # The restart goes on from the stored cursors: each delta request
        # carries its entity's cursor, and nothing is fetched twice into the
        # store.
        s.sandbox.call("DELETE", "/__sandbox/requests")
        s.launch()
        s.wait_for_business_home()

        def asked_with_cursors():
            asked = {(e.get("path", ""), e.get("query", "")) for e in s.sandbox.requests() if e.get("method") == "GET"}
            return all((f"/api/{entity}", "last_synced_at=" + quote(cursor, safe="")) in asked
                       for entity, cursor in stored.items())

        wait_until("the delta requests with the stored cursors", asked_with_cursors, timeout=120)
        wait_until("the sales window request", lambda: any(
            str(e.get("path", "")).startswith("/api/business-orders/sales") for e in s.sandbox.requests()),
            timeout=60)
        assert s.quit_app() == 0
        assert counts(s) == first, (counts(s), first)
        after = cursors(s)
        assert set(after) == set(stored), (after, stored)


if __name__ == "__main__":
    run([the_store_keeps_the_business_and_its_cursors])
