"""A change made in one business and not yet sent never leaves under another
business's session. The owner's device holds one queued change of Harbor
Hardware (written into the program's database while it was stopped, owner
and all). While the backend is offline a switch cannot happen and nothing
moves; while the backend still cannot take the change, switching to
Greenleaf Grocers says that 1 change stays on this device; back in Harbor
with the backend taking changes again, the change reaches it once, filed
under Harbor."""

import uuid

from harness import Session, run, wait_until

import business_support as b

CATEGORIES = "/api/categories"


def queued_change_waits_for_its_own_business():
    with Session("business-queue") as s:
        # A first run with the owner's stored session makes the database.
        s.store_signed_in_session(s.sandbox.login(*b.OWNER))
        s.launch()
        s.wait_for_marketplace_home()
        b.wait_for_database(s)
        assert s.quit_app() == 0

        record = str(uuid.uuid4())
        payload = {"business_id": b.HARBOR[0], "name": "Queued Aisle", "slug": "queued-aisle"}
        b.queue_change(s, "categories", "INSERT", record, payload, b.HARBOR[0], b.OWNER_ID)

        # The backend cannot take the change for now; the rest answers.
        b.refuse(s, "POST", CATEGORIES)
        s.launch()
        s.wait_for_marketplace_home()
        b.switch_from_marketplace(s, b.HARBOR[1])
        s.wait_for_business_home()
        s.wait_for("label", b.HARBOR[1])
        wait_until("the refused sends", lambda: b.logged_requests(s, "POST", CATEGORIES), timeout=30)
        assert b.queued(s) == [(record, b.HARBOR[0])], b.queued(s)
        wait_until("the arrival notice to go", lambda: not s.find_all("alert"), timeout=20)

        # Offline, the switch cannot be made: the same business, the same queue.
        b.set_offline(s, True)
        b.choose_in_avatar_menu(s, b.GREENLEAF[1])
        assert b.notice(s, "Error") == "An unexpected error occurred"
        s.wait_for("label", b.HARBOR[1])
        assert s.read_preferences().get("businessId") == b.HARBOR[0]
        assert b.queued(s) == [(record, b.HARBOR[0])], b.queued(s)
        b.set_offline(s, False)
        wait_until("the error notice to go", lambda: not s.find_all("alert"), timeout=20)

        # Online, the change still refused: the switch goes on and says
        # what stays behind, under its own business.
        b.choose_in_avatar_menu(s, b.GREENLEAF[1])
        kept = b.notice(s, "Changes Kept")
        assert kept.startswith("1 unsent change of Harbor Hardware"), kept
        s.wait_for("label", b.GREENLEAF[1])
        b.wait_for_rail(s, b.CASHIER_TABS)
        assert b.queued(s) == [(record, b.HARBOR[0])], b.queued(s)

        # The backend takes changes again; Greenleaf's session leaves the
        # row alone. Back in Harbor it goes out once, under Harbor.
        b.clear_controls(s)
        b.choose_in_avatar_menu(s, b.HARBOR[1])
        s.wait_for("label", b.HARBOR[1])
        wait_until("the change at the sandbox", lambda: b.applied_count(s, record) == 1, timeout=60)
        categories = [row for row in b.rows(s, "categories") if row.get("id") == record]
        assert len(categories) == 1 and categories[0]["business_id"] == b.HARBOR[0], categories
        wait_until("the queue to empty", lambda: b.queued(s) == [], timeout=30)
        accepted = [e for e in b.logged_requests(s, "POST", CATEGORIES) if e["status"] < 400]
        assert len(accepted) == 1, accepted
        assert b.applied_count(s, record) == 1


if __name__ == "__main__":
    run([queued_change_waits_for_its_own_business])
