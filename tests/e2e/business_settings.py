"""The business settings end to end. The merchant of Greenleaf Grocers edits
the description and the VAT (they reach the sandbox and show again after
reopening); inviting a member's address shows the sandbox's refusal and
queues nothing; offline, Sync Now reports the failure instead of a success.
The administrator of Harbor Hardware invites a new address (its card comes
back with the pull), adds a branch placed with the pickers and the map and
makes it the main one (the badge moves), removes another, sees a staff edit
the sandbox refuses listed under "Sync Incomplete", and starts the identity
check, whose page goes to the desktop's URL handler."""

import subprocess

import pyatspi

from harness import Session, run, wait_until

import business_support as b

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


def open_settings_tab(s, name):
    s.click(s.wait_for("page tab", name))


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


HARBOR_ID = b.HARBOR[0]
INVITED_EMAIL = "amaka.new@tradvale.test"
NEW_BRANCH = "Lekki Showroom"
PENDING_MEMBER = ("stf-harbor-stock-invite", "Ngozi Okafor")
REFUSAL = "Permissions cannot change while the invitation is pending"


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def branch(s, name):
    found = [row for row in b.rows(s, "locations", HARBOR_ID) if row.get("name") == name]
    return found[0] if found else None


def the_admin_keeps_staff_branches_and_verification():
    with Session("business_settings_admin") as s:
        opened_urls = s.record_opened_urls()
        # An administrator whose identity is not checked yet, with the fee in
        # the wallet.
        s.sandbox.call("PUT", f"/__sandbox/users/{b.OWNER[0]}/identity",
                       {"kyc_status": "UNVERIFIED", "wallet": {"currency": "NGN", "balance_cents": 500000}})
        s.store_signed_in_session(s.sandbox.login(*b.OWNER))
        s.launch()
        s.wait_for_marketplace_home()
        b.switch_from_marketplace(s, b.HARBOR[1])
        # Tall enough for the whole branch form.
        b.resize(s, 1200, 1050)
        open_settings(s)

        # A new address: the invitation is sent and its card comes back.
        open_settings_tab(s, "Staff")
        s.click(s.wait_for("push button", "Add Staff"))
        s.type_into(s.wait_for("text", "Email"), INVITED_EMAIL)
        s.click(s.wait_for("push button", "Add"))
        s.scroll_to("label", INVITED_EMAIL, within=s.wait_for("label", "owner@tradvale.test"), timeout=60)
        invited = [row for row in b.rows(s, "staff", HARBOR_ID) if row.get("user_email") == INVITED_EMAIL]
        assert len(invited) == 1 and invited[0]["invite_status"] == "PENDING", invited

        # A branch placed with the pickers and the map, made the main one.
        open_settings_tab(s, "Locations")
        s.click(s.wait_for("push button", "Add Location"))
        s.type_into(s.wait_for("text", "Branch / Location Name *"), NEW_BRANCH)
        s.type_into(s.wait_for("text", "Street Address"), "14 Admiralty Way, Lekki Phase 1")
        wait_until("the default country", lambda: b.choice_of(s, "Country").startswith("Nigeria"), timeout=60)
        b.pick(s, "State / Region", "Lag", "Lagos")
        b.pick(s, "City / District", "Lek", "Lekki")
        s.click(s.wait_for(None, "Map"))
        s.wait_for("label", "✓ Coordinates set")
        main_flag = s.wait_for("check box", "Set as Main / Default Outlet Branch for this Store")
        s.click(main_flag)
        wait_until("the main-branch flag ticked", lambda: checked(main_flag), timeout=20)
        s.click(s.wait_for("push button", "Save Location"))
        wait_until("the new main branch at the sandbox",
                   lambda: (branch(s, NEW_BRANCH) or {}).get("is_primary") is True, timeout=60)
        added = branch(s, NEW_BRANCH)
        assert (added["state_id"], added["city_id"]) == (306, 76820), added
        assert (added["country"], added["state"], added["city"]) == ("Nigeria", "Lagos", "Lekki"), added
        assert isinstance(added["latitude"], float) and isinstance(added["longitude"], float), added
        assert branch(s, "Surulere")["is_primary"] is False
        # The badge moved: one branch carries it.
        wait_until("one main badge", lambda: len(s.find_all("label", "MAIN BRANCH")) == 1, timeout=60)

        # Another branch removed.
        s.click(s.wait_for("push button", "Remove Ikeja Depot"))
        s.click(s.wait_for("push button", "Remove"))
        wait_until("the removal at the sandbox", lambda: branch(s, "Ikeja Depot") is None
                   or branch(s, "Ikeja Depot").get("deleted_at"), timeout=60)
        s.wait_gone("push button", "Remove Ikeja Depot", timeout=60)

        # A staff edit (kept locally and queued) that the sandbox refuses:
        # Sync Now lists it with the reason instead of reporting a success.
        open_settings_tab(s, "Staff")
        member_id, member_name = PENDING_MEMBER
        b.refuse(s, "PUT", f"/api/staff/{member_id}", status=422, message=REFUSAL)
        s.click(s.wait_for("push button", f"Actions for {member_name}"))
        s.click(s.wait_for("menu item", "Edit Staff"))
        s.click(s.wait_for("check box", "POS"))
        s.click(s.wait_for("push button", "Save"))
        s.wait_gone("push button", "Save", timeout=60)
        s.click(s.wait_for("push button", "Sync Now"))
        s.wait_for(None, "Sync Incomplete", timeout=90)
        wait_until("the refusal's reason", lambda: any(REFUSAL in (node.name or "") for node in s.find_all("label")),
                   timeout=30)
        s.click(s.wait_for("push button", "OK"))
        b.clear_controls(s)

        # The identity check: the sandbox's page goes to the URL handler.
        open_settings_tab(s, "Verification")
        s.click(s.wait_for("push button", "Start Verification"))
        session_page = s.sandbox.origin + "/kyc/session/"
        wait_until("the identity page at the URL handler",
                   lambda: any(url.startswith(session_page) for url in opened_urls()), timeout=60)


if __name__ == "__main__":
    run([saves_reach_the_sandbox_and_failures_are_told, the_admin_keeps_staff_branches_and_verification])
