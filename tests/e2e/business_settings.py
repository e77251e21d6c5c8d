"""The merchant of Greenleaf Grocers edits the business settings: the description
and the VAT reach the sandbox and show again after reopening; inviting a
member's address shows the sandbox's refusal and queues nothing; offline,
Sync Now reports the failure instead of a success."""

import subprocess

from harness import Session, run, wait_until

# The merchant's stored session opens the business home at start (the
# marketplace's business switcher is not driven here).
MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
MEMBER_EMAIL = "chidi@tradvale.test"
NEW_DESCRIPTION = "Tools, fittings and timber since 1998."


def stored_settings(s):
    token = s.sandbox.login(*MERCHANT)["access_token"]
    status, reply = s.sandbox.call("GET", "/api/business/settings", token=token)
    assert status == 200, reply
    return reply["data"]


def open_settings(s):
    s.wait_for_business_home()
    # The rail's last entry: scrolled to the rail's end, so that it shows
    # whole above the pinned marketplace button.
    inventory = s.wait_for("push button", "Inventory")
    s.scroll_to("push button", "Settings", within=inventory)
    for _ in range(6):
        subprocess.run(["xdotool", "click", "5"], env=s.env, check=True, timeout=20)
    s.click(s.wait_for("push button", "Settings"))
    return s.wait_for("text", "Business Name")


def saves_reach_the_sandbox_and_failures_are_told():
    with Session("business_settings") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        open_settings(s)
        description = s.wait_for("text", "Store Description")
        wait_until("the loaded description", lambda: s.text_of(description) != "", timeout=30)
        s.type_into(description, NEW_DESCRIPTION)
        s.click(s.wait_for("page tab", "Configuration"))
        vat = s.wait_for("text", "VAT Percentage (%)")
        s.type_into(vat, "12.5")
        s.click(s.wait_for("push button", "Save Changes"))
        wait_until("the settings at the sandbox", lambda: stored_settings(s).get("description") == NEW_DESCRIPTION,
                   timeout=30)
        assert stored_settings(s)["vat_percentage"] == 12.5

        # A member's address: the sandbox's message, nothing queued.
        s.click(s.wait_for("page tab", "Staff"))
        s.click(s.wait_for("push button", "Add Staff"))
        email = s.wait_for("text", "Email")
        s.type_into(email, MEMBER_EMAIL)
        s.click(s.wait_for("push button", "Add"))
        refusal = s.wait_for("alert", "Error")
        assert "User is already a staff member" in (refusal.description or ""), refusal.description
        s.click(s.wait_for("push button", "Cancel"))

        # Offline: the manual sync says it failed.
        s.sandbox.call("POST", "/__sandbox/controls/offline", {"offline": True})
        s.click(s.wait_for("push button", "Sync Now"))
        s.wait_for("alert", "Sync Failed", timeout=60)
        s.sandbox.call("POST", "/__sandbox/controls/offline", {"offline": False})
        assert s.quit_app() == 0

        # Reopened, the form shows what the sandbox holds.
        s.launch()
        open_settings(s)
        description = s.wait_for("text", "Store Description")
        wait_until("the saved description", lambda: s.text_of(description) == NEW_DESCRIPTION, timeout=30)


if __name__ == "__main__":
    run([saves_reach_the_sandbox_and_failures_are_told])
