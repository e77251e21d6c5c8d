"""The buyer edits the first name in Profile and saves: the backend stores
it, and after both the backend and the program restart, the profile shows
the edited name."""

from harness import Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
NEW_FIRST_NAME = "Adaeze"
FIRST_NAME = ("text", "First Name")


def open_profile(s):
    s.wait_for_marketplace_home()
    s.click(s.wait_for("push button", "Account menu"))
    s.click(s.wait_for("menu item", "Profile"))
    return s.wait_for(*FIRST_NAME)


def stored_first_name(s):
    token = s.sandbox.login(*BUYER)["access_token"]
    status, reply = s.sandbox.call("GET", "/api/auth/profile", token=token)
    assert status == 200, reply
    return reply["data"]["first_name"]


def edited_profile_survives_a_restart():
    with Session("profile") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        assert stored_first_name(s) != NEW_FIRST_NAME
        s.launch()
        open_profile(s)

        s.click(s.wait_for("push button", "Edit"))
        field = s.wait_for(*FIRST_NAME)
        s.type_into(field, NEW_FIRST_NAME)
        s.click(s.scroll_to("push button", "Save Changes", within=field))

        wait_until("the profile update at the sandbox", lambda: any(
            e.get("method") == "PUT" and e.get("path") == "/api/auth/profile" and e.get("status") == 200
            for e in s.sandbox.requests()), timeout=30)
        assert stored_first_name(s) == NEW_FIRST_NAME
        # Saving leaves the editing mode.
        s.wait_gone("push button", "Save Changes")
        assert s.quit_app() == 0

        # Both restart: the sandbox from its data folder, not its seed.
        s.sandbox.restart()
        assert stored_first_name(s) == NEW_FIRST_NAME
        s.launch()
        field = open_profile(s)
        wait_until("the edited first name in the profile", lambda: s.text_of(field) == NEW_FIRST_NAME, timeout=30)


if __name__ == "__main__":
    run([edited_profile_survives_a_restart])
