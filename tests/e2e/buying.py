"""Buying against the sandbox. A new buyer adds items of two stores, applies
a store voucher at checkout, cancels on the hosted payment page, pays the
same order with "Pay for this order", and reaches the success dialog, the
order detail and a sub-order; the sandbox holds one paid order for the
buyer. The sample buyer then confirms receipt of a shipped sub-order, asks
for three more days on a paid one and reviews a delivered item."""


from harness import Session, run, wait_until

import business_support as b

SHOPPER = ("shopper@tradvale.test", "Shopper#2024")
BUYER = ("buyer@tradvale.test", "Buyer#2024")
SEARCH = ("text", "What are you looking for?")
CHECKOUT_ROWS = ("Subtotal", "Business VAT", "Service Fee", "Payment Gateway Fee", "Service VAT")
ORDER_ROWS = ("Items Subtotal:", "Business VAT:", "Service Fee:", "Payment Gateway Fee:", "Service VAT:")


# --- what the sandbox holds ---------------------------------------------------

def orders_of(s, account):
    token = s.sandbox.login(*account)["access_token"]
    status, reply = s.sandbox.call("GET", "/api/marketplace/my-sub-orders?page=1&limit=100", token=token)
    assert status == 200, reply
    return reply["data"]["items"]


def sub_order(s, account, number):
    return next(x for x in orders_of(s, account) if x["order_num"] == number)


# --- the screen ------------------------------------------------------------------

def inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def minor_units(text):
    """"₦31,519.40" is 3151940 and "-₦3,200.00" is -320000: the digits of
    the shown amount, never a float."""
    digits = "".join(c for c in text if c.isdigit())
    return (-1 if text.lstrip().startswith("-") else 1) * int(digits)


def shown_amounts(s, names, total):
    """The amounts of the rows (labels named "<row> <amount>") and of the
    totals (named "<total> <amount>") on the screen."""
    rows, totals = [], []
    for node in s.find_all("label"):
        name = node.name or ""
        head, _, amount = name.rpartition(" ")
        if not amount or not any(c.isdigit() for c in amount) or "₦" not in amount:
            continue
        if head == total:
            totals.append(minor_units(amount))
        elif head in names or head.startswith("Voucher"):
            rows.append(minor_units(amount))
    return rows, totals


def assert_rows_add_up(s, names, total):
    """Every breakdown shows each amount that makes up its total. Only the
    stores whose cards the list has made are in the tree: each whole, with
    its rows and its total."""
    def read():
        rows, totals = shown_amounts(s, names, total)
        return (rows, totals) if totals else None
    rows, totals = wait_until("a breakdown", read, timeout=30)
    assert sum(rows) == sum(totals), (rows, totals)
    return rows, totals


def add_from_search(s, term, listing, lines):
    """Searches, then presses the add-to-cart control of the listing's card;
    the cart icon then counts `lines` lines."""
    s.type_into(s.wait_for(*SEARCH), term)
    s.wait_for("push button", listing, timeout=30)

    def control():
        # Found afresh each time: the results are redrawn as they arrive.
        for card in s.find_all("push button", listing):
            for b in s.find_all("push button", "Add to cart"):
                if inside(s._extents(card), s._extents(b)):
                    return b
        return None
    button = wait_until(f"the add-to-cart control of {listing}", control)
    s.click(button)
    s.wait_for("push button", f"Cart, {lines} items")


def press_on_hosted_page(s, button, visits):
    """Presses "Pay" or "Cancel" on the hosted payment page of the `visits`-th
    visit: Tab reaches "Pay", a second Tab "Cancel"."""
    wait_until("the hosted page to load", lambda: len([
        e for e in s.sandbox.requests() if e.get("method") == "GET" and e.get("path", "").startswith("/pay/hosted/")]) >= visits,
        timeout=60)
    wait_until("the checkout to be covered", lambda: not s.shows("push button", "Place Order (Checkout)")
               and not s.shows("push button", "Pay for this order"), timeout=30)
    s.press_on_web_page(tabs=1 if button == "Pay" else 2, loads=visits)


def open_card(s, tab, card_name):
    s.click(s.wait_for("page tab", tab) if s.shows("page tab", tab) else
            wait_until(f"the {tab} tab", lambda: next((n for n in s.find_all("page tab") if (n.name or "").startswith(tab + " ")), None)))
    s.click(s.scroll_to("push button", card_name, within=s.wait_for("label", "View Details & Timeline", timeout=30)))


def scroll_click(s, name):
    """Scrolls the sub-order page until the button shows, then presses it."""
    s.click(s.scroll_to("push button", name, within=s.wait_for("label", "Sub-order Total:", timeout=30)))


def back(s):
    s.click(s.wait_for("push button", "Back"))


# --- the paths ---------------------------------------------------------------

def new_buyer_cancels_then_pays_the_same_order():
    with Session("buying-new-buyer") as s:
        s.store_signed_in_session(s.sandbox.login(*SHOPPER))
        s.launch()
        s.wait_for_marketplace_home()

        add_from_search(s, "Roma", "Roma Tomatoes (1 kg)", 1)
        add_from_search(s, "Hammer", "Claw Hammer", 2)
        s.click(s.wait_for("push button", "Cart, 2 items"))
        s.click(s.wait_for("push button", "Proceed to Checkout"))

        # A store voucher, priced by the sandbox.
        s.type_into(s.wait_for("text", "Voucher code for Greenleaf Grocers"), "green10")
        s.click(s.wait_for("push button", "Apply voucher for Greenleaf Grocers"))
        s.wait_for("label", "Voucher: GREEN10")
        place = s.wait_for("push button", "Place Order (Checkout)")
        wait_until("the priced total", lambda: [n for n in s.find_all("label") if (n.name or "").startswith("Grand Total ₦")])
        wait_until("the voucher row", lambda: [n for n in s.find_all("label") if (n.name or "").startswith("Voucher (GREEN10) -₦")])
        assert_rows_add_up(s, CHECKOUT_ROWS, "Total for this Store")
        s.click(place)

        # The hosted page: cancel first.
        press_on_hosted_page(s, "Cancel", 1)
        pay_again = s.wait_for("push button", "Pay for this order")
        placed = [x for x in orders_of(s, SHOPPER)]
        assert len(placed) == 2 and all(x["status"] == "PENDING" for x in placed), placed
        assert any(x["applied_voucher"] == "GREEN10" for x in placed), placed

        # The same order, paid.
        s.click(pay_again)
        press_on_hosted_page(s, "Pay", 2)
        s.wait_for("dialog", "Order Successful!", timeout=60)
        # The dialog shows the order as the payment left it.
        statuses = wait_until("the sub-orders' statuses", lambda: [
            n.name for n in s.find_all("label") if (n.name or "").startswith("Status: ")] or None)
        assert statuses == ["Status: PAID", "Status: PAID"], statuses
        checkouts = [e for e in s.sandbox.requests() if e.get("method") == "POST" and e.get("path") == "/api/marketplace/checkout"]
        assert len(checkouts) == 1, checkouts
        paid = orders_of(s, SHOPPER)
        assert len(paid) == 2 and all(x["status"] == "PAID" for x in paid), paid
        assert len({x["order_id"] for x in paid}) == 1, paid

        s.click(s.wait_for("push button", "View Order Details"))
        s.wait_for("label", "Items by Business", timeout=30)
        assert_rows_add_up(s, ORDER_ROWS, "Sub-order Total:")
        s.click(s.wait_for("push button", "View Order Greenleaf Grocers"))
        s.wait_for("label", "Sub Order Details", timeout=30)
        # The timeline lies below the order's actions.
        b.scroll_page_to(s, lambda: (s.find_all("label", "Payment Received") or [None])[0], "the payment on the timeline")


def sample_buyer_confirms_extends_and_reviews():
    with Session("buying-sample-buyer") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        s.launch()
        s.wait_for_marketplace_home()
        s.click(s.wait_for(("page tab", "list item"), "Orders"))

        # Receipt of a shipped sub-order.
        open_card(s, "Shipped", "Kente Corner Sub-Order #ORD-0006-1")
        scroll_click(s, "Confirm Receipt")
        s.click(s.wait_for("push button", "Yes, I received it"))
        wait_until("the receipt at the sandbox", lambda: sub_order(s, BUYER, "ORD-0006-1")["status"] == "DELIVERED", timeout=30)
        back(s)

        # Three more days on a paid one.
        open_card(s, "Paid", "Harbor Hardware Sub-Order #ORD-0015-1")
        scroll_click(s, "Extend Delivery")
        s.type_into(s.wait_for("text", "Days to Extend"), "3")
        s.click(s.wait_for("push button", "Submit Request"))
        wait_until("the extension at the sandbox", lambda: sub_order(s, BUYER, "ORD-0015-1").get("requested_extension_days") == 3,
                   timeout=30)
        back(s)

        # A review of a delivered item.
        open_card(s, "Delivered", "Kente Corner Sub-Order #ORD-0008-1")
        s.click(s.wait_for("push button", "Write Review Leather Tote Bag"))
        s.click(s.wait_for("push button", "4 stars"))
        s.click(s.wait_for("push button", "Submit Review"))
        s.wait_for("label", "Reviewed Leather Tote Bag", timeout=30)
        item = next(i for i in sub_order(s, BUYER, "ORD-0008-1")["items"] if i["listing_id"] == "lst-kente-0006")
        assert item["reviewed"] is True, item


if __name__ == "__main__":
    run([new_buyer_cancels_then_pays_the_same_order, sample_buyer_confirms_extends_and_reviews])
