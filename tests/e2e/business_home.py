"""The member of two businesses signs in through the form and lands in the
business home of the business their token names: a navigation rail with
their name and role beside the avatar in a wide window, a drawer in a narrow
one; the dashboard shows the figures the backend computed. Switching to the
business where they are a cashier shows a cashier's five tabs, and signing
out opens the marketplace home while the backend records the logout."""

from harness import Session, run, wait_until

import business_support as b


def card(title, value):
    return ("push button", f"{title}: {value}")


def money_digits(name):
    return "".join(ch for ch in name.split(": ", 1)[1] if ch.isdigit())


def owner_signs_in_switches_and_signs_out():
    with Session("business-home") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()
        b.sign_in_through_form(s, *b.OWNER)
        s.wait_for_business_home()
        s.wait_for("label", b.HARBOR[1])

        # Wide: the rail with every tab of an administrator, the name and
        # the role beside the avatar, no drawer button.
        b.resize(s, 1200, 1000)
        b.wait_for_rail(s, b.ADMIN_TABS)
        s.wait_for("label", b.OWNER_NAME)
        s.wait_for("label", "Admin")
        assert not s.shows(*b.DRAWER_BUTTON)

        # The figures are the backend's, for this business and role. Wide,
        # the administrator's staff count is not among the cards.
        stats = b.dashboard_stats(s, b.access_token_of(s, *b.OWNER))
        assert stats["business_currency"] == "NGN", stats
        for title, key in (("Active Orders", "active_orders"), ("Inventory Items", "inventory_count"),
                           ("Pending Quotes", "pending_quotes")):
            s.wait_for(*card(title, stats[key]))
        sales = b.wait_for_prefix(s, "push button", "Today's Sales: ")
        assert "₦" in sales.name and money_digits(sales.name) == f"{stats['todays_sales']:.2f}".replace(".", ""), \
            (sales.name, stats["todays_sales"])
        assert not b.named_like(s, "push button", "Active Staff: ")

        # Narrow: no rail and no name beside the avatar; the drawer button,
        # and the staff card.
        b.resize(s, 450)
        s.wait_for(*b.DRAWER_BUTTON)
        s.wait_for(*card("Active Staff", stats["active_staff"]))
        wait_until("the rail to go", lambda: not b.rail_tabs(s), timeout=20)
        assert not s.shows("label", b.OWNER_NAME), "the name beside the avatar is shown at 450 px"

        # The drawer lists the tabs with the name and role; an entry closes
        # it and opens its tab.
        s.click(s.wait_for(*b.DRAWER_BUTTON))
        s.wait_for(None, "Return to Tradvale Marketplace")
        s.wait_for("label", b.OWNER_NAME)
        s.wait_for("label", "Admin")
        for tab in b.ADMIN_TABS[:6]:
            s.wait_for(None, tab)
        s.click(s.wait_for(None, "Quotes"))
        s.wait_gone(None, "Return to Tradvale Marketplace", timeout=20)
        s.wait_gone(*card("Active Staff", stats["active_staff"]), timeout=20)

        # The cashier's business: its five tabs, its name and the role.
        b.resize(s, 1200, 1000)
        b.wait_for_rail(s, b.ADMIN_TABS)
        choose_business = b.GREENLEAF[1]
        b.choose_in_avatar_menu(s, choose_business)
        s.wait_for("label", b.GREENLEAF[1])
        b.wait_for_rail(s, b.CASHIER_TABS)
        s.wait_for("label", "Cashier")
        # Its own figures: the sample data has today's sales there.
        stats = b.dashboard_stats(s, b.access_token_of(s, *b.OWNER))
        assert stats["todays_sales"] > 0, stats
        s.wait_for(*card("Active Orders", stats["active_orders"]))
        sales = b.wait_for_prefix(s, "push button", "Today's Sales: ")
        assert money_digits(sales.name) == f"{stats['todays_sales']:.2f}".replace(".", ""), \
            (sales.name, stats["todays_sales"])
        prefs = s.read_preferences()
        assert prefs.get("businessId") == b.GREENLEAF[0] and prefs.get("userRole") == "CASHIER", prefs
        switches = b.logged_requests(s, "POST", "/api/business/switch")
        assert [e["status"] for e in switches] == [200], switches

        # Sign-out: the marketplace home at once, the logout recorded.
        b.choose_in_avatar_menu(s, "Logout")
        s.wait_for_marketplace_home()
        s.wait_for("push button", "Sign In")
        wait_until("the owner's logout at the sandbox", lambda: b.OWNER[0] in b.logouts(s), timeout=30)
        prefs = s.read_preferences()
        assert "businessId" not in prefs and "userRole" not in prefs, prefs


if __name__ == "__main__":
    run([owner_signs_in_switches_and_signs_out])
