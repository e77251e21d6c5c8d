"""A signed-in member creates a business from the marketplace home: the
form's pickers (currency, state, city) and a pin dropped on the map. The new
business's home opens, and the backend holds the business with its currency,
its first branch where the pickers and the pin put it, and the creator as
its administrator."""

import subprocess

from harness import Session, run, wait_until

import business_support as b


def picker(s, field):
    """A picker's box: named after its field like the label above it, its
    description is the choice."""
    boxes = [node for node in s.find_all(None, field) if node.getRoleName() != "label"]
    return boxes[0] if boxes else None


def choice_of(s, field):
    box = picker(s, field)
    return box.description if box is not None else ""

NAME = "Lagoon Lamps"
SUBDOMAIN = "lagoon-lamps"


def pick(s, field, query, choice_prefix):
    """Opens a picker, searches it, and takes the row that starts so."""
    s.click(wait_until(f'the picker "{field}"', lambda: picker(s, field), timeout=60))
    search = b.wait_for_prefix(s, "text", "Search ")
    wait_until("the picker's search to take the focus", lambda: s._focused(search), timeout=20)
    subprocess.run(["xdotool", "type", "--delay", "30", query], env=s.env, check=True, timeout=60)
    s.click(b.wait_for_prefix(s, "list item", choice_prefix))
    wait_until(f'"{field}" to show its choice',
               lambda: choice_of(s, field).startswith(choice_prefix), timeout=20)


def owner_creates_a_business():
    with Session("business-create") as s:
        s.store_signed_in_session(s.sandbox.login(*b.OWNER))
        s.launch()
        s.wait_for_marketplace_home()
        s.click(s.wait_for("push button", "Create store"))
        s.wait_for("label", "Set up your Tradvale Store")

        s.type_into(s.wait_for("text", "Business / Store Name"), NAME)
        s.type_into(s.wait_for("text", "Store Web Address (Subdomain)"), SUBDOMAIN)
        # Nigeria is chosen for the owner at first, with its naira.
        wait_until("the country's currency", lambda: choice_of(s, "Default Currency").startswith("NGN"), timeout=60)
        pick(s, "Default Currency", "Ghana", "GHS")
        s.type_into(s.wait_for("text", "Location Outlet Name"), "Lekki Showroom")
        s.type_into(s.wait_for("text", "Physical Street Address"), "14 Admiralty Way, Lekki Phase 1")

        # The pin: a click on the map.
        the_map = s.wait_for(None, "Map")
        s.click(the_map)
        s.wait_for("push button", "GPS Saved")

        b.scroll_page_to(s, lambda: picker(s, "City / Municipality"), "the city picker")
        pick(s, "State / Region", "Lag", "Lagos")
        pick(s, "City / Municipality", "Lek", "Lekki")
        s.click(b.scroll_page_to(s, lambda: (s.find_all("push button", "Launch My Store") or [None])[0],
                                 "the launch button"))

        # The new business's own home, on a token that names it.
        s.wait_for_business_home()
        s.wait_for("label", NAME)
        b.resize(s, 1200, 1000)
        b.wait_for_rail(s, b.ADMIN_TABS)

        businesses = [row for row in b.rows(s, "businesses") if row.get("subdomain") == SUBDOMAIN]
        assert len(businesses) == 1, businesses
        business = businesses[0]
        assert business["name"] == NAME and business["owner_id"] == b.OWNER_ID, business
        assert business["default_currency"] == "GHS", business
        settings = [row for row in b.rows(s, "business_settings") if row.get("id") == business["id"]]
        assert settings and settings[0]["default_currency"] == "GHS", settings

        branches = b.rows(s, "locations", business["id"])
        assert len(branches) == 1, branches
        branch = branches[0]
        assert branch["is_primary"] and branch["name"] == "Lekki Showroom", branch
        assert branch["country"] == "Nigeria" and branch["state"] == "Lagos" and branch["city"] == "Lekki", branch
        assert branch["city_id"] == 76820, branch
        assert isinstance(branch["latitude"], float) and isinstance(branch["longitude"], float), branch

        staff = [row for row in b.rows(s, "staff", business["id"]) if row.get("user_id") == b.OWNER_ID]
        assert [row["role"] for row in staff] == ["ADMIN"], staff
        assert s.read_preferences().get("businessId") == business["id"]


if __name__ == "__main__":
    run([owner_creates_a_business])
