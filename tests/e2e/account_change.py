"""One machine, two accounts. The owner of Greenleaf Grocers looks at the
business's ad campaigns and orders, puts an item in the cart in the
marketplace, and signs out there; the owner of Harbor Hardware signs in on
the same window. Ad Campaigns, Orders and the cart then show Harbor's owner
only what is theirs: nothing of Greenleaf's balance, campaigns or
sub-orders, asked afresh of the backend, and an empty cart."""

from harness import Session, run, wait_until
from inventory import open_tab

import business_support as b
from buying import add_from_search
from marketplace_home import open_account_menu_entry

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")

# Greenleaf's: its ad credit, the listings of its campaigns, its paid sub-order.
GREENLEAF_BALANCE = "Ad Credit Balance: ₦7,500.00"
GREENLEAF_CAMPAIGNS = ("Red Onions (1 kg)", "Irish Potatoes (2 kg)", "Green Beans (500 g)")
GREENLEAF_PAID = "ORD-0003-1"
# Harbor's: no ad credit, and a paid sub-order of its own.
HARBOR_BALANCE = "Ad Credit Balance: ₦0.00"
HARBOR_PAID = "ORD-0101-1"
IN_CART = "Roma Tomatoes (1 kg)"


def campaign_cards(s):
    return [n.name for n in s.find_all() if any((n.name or "").startswith(name + ", ") for name in GREENLEAF_CAMPAIGNS)]


def order_cards(s):
    return [n.name for n in b.named_like(s, "push button", "View Details, Order #")]


def asked(s, path):
    return len([e for e in s.sandbox.requests() if e.get("method") == "GET" and e.get("path") == path])


def the_next_account_sees_only_its_own():
    with Session("account-change") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        b.resize(s, 1200, 1000)

        # Greenleaf's money and orders, as its owner sees them.
        open_tab(s, "Ad Campaigns")
        s.wait_for(None, GREENLEAF_BALANCE)
        wait_until("Greenleaf's campaigns", lambda: campaign_cards(s), timeout=30)
        open_tab(s, "Orders")
        s.wait_for(None, "Orders Hub")
        s.wait_for("push button", f"View Details, Order #{GREENLEAF_PAID}")

        # An item in the cart, then out from the marketplace's account menu.
        b.choose_in_avatar_menu(s, "Tradvale Marketplace")
        s.wait_for_marketplace_home()
        add_from_search(s, "Roma", IN_CART, 1)
        open_account_menu_entry(s, "Logout")
        s.wait_for_marketplace_home()
        s.wait_for("push button", "Sign In")
        s.wait_for("push button", "Cart")

        # Harbor's owner, on the same window.
        balances_before = asked(s, "/api/ad-campaigns/balance")
        b.sign_in_through_form(s, *b.OWNER)
        s.wait_for_business_home()
        s.wait_for("label", b.HARBOR[1])
        b.wait_for_rail(s, b.ADMIN_TABS)

        open_tab(s, "Ad Campaigns")
        s.wait_for(None, HARBOR_BALANCE)
        assert asked(s, "/api/ad-campaigns/balance") > balances_before, "the balance was not asked for the new account"
        s.wait_still()
        assert not s.shows(None, GREENLEAF_BALANCE), "Greenleaf's ad credit is shown to Harbor's owner"
        assert not campaign_cards(s), campaign_cards(s)

        open_tab(s, "Orders")
        s.wait_for(None, "Orders Hub")
        s.wait_for("push button", f"View Details, Order #{HARBOR_PAID}")
        s.wait_still()
        assert f"View Details, Order #{GREENLEAF_PAID}" not in order_cards(s), order_cards(s)

        b.choose_in_avatar_menu(s, "Tradvale Marketplace")
        s.wait_for_marketplace_home()
        s.click(s.wait_for("push button", "Cart"))
        s.wait_for(None, "Your cart is empty")
        assert not s.shows(None, IN_CART), "the last account's item is in the cart"
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([the_next_account_sees_only_its_own])
