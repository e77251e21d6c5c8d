"""A signed-in member creates a business from the marketplace home: the
form's pickers (currency, state, city) and a pin dropped on the map. The new
business's home opens, and the backend holds the business with its currency,
its first branch where the pickers and the pin put it, and the creator as
its administrator."""

from harness import Session, run, wait_until

import business_support as b

NAME = "Lagoon Lamps"
SUBDOMAIN = "lagoon-lamps"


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
        wait_until("the country's currency", lambda: b.choice_of(s, "Default Currency").startswith("NGN"), timeout=60)
        b.pick(s, "Default Currency", "Ghana", "GHS")
        s.type_into(s.wait_for("text", "Location Outlet Name"), "Lekki Showroom")
        s.type_into(s.wait_for("text", "Physical Street Address"), "14 Admiralty Way, Lekki Phase 1")

        # The pin: a click on the map.
        the_map = s.wait_for(None, "Map")
        s.click(the_map)
        s.wait_for("push button", "GPS Saved")

        b.scroll_page_to(s, lambda: b.picker(s, "City / Municipality"), "the city picker")
        b.pick(s, "State / Region", "Lag", "Lagos")
        b.pick(s, "City / Municipality", "Lek", "Lekki")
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
