"""The owner of Harbor Hardware works through the business's incoming
sub-orders: a paid one goes in transit, a wrong delivery PIN is refused and
the buyer's PIN (read from the sandbox) moves it to Delivered with its
release countdown; a pending extension is accepted from the sub-order screen
and its timeline shows it; the buyer's dispute is answered with text
evidence and goes to the automated review; a pending quote is priced and the
sandbox holds the minor units."""

import os

from harness import Session, run, wait_until

import business_support as b

PAID = "ORD-0101-1"
EXTENSION = "ORD-0103-1"
QUOTE = ("quo-0101", "Fence and gate installation")
DISPUTE = ("ORD-0011-1", "dsp-0001")


def sub_order(s, order_num):
    for order in b.rows(s, "buyer_orders"):
        for sub in order.get("sub_orders", []):
            if sub.get("order_num") == order_num:
                return sub
    raise AssertionError(f"no sub-order {order_num} in the sandbox")


def open_orders_hub(s):
    s.store_onboarding_done()
    s.launch()
    s.wait_for_marketplace_home()
    b.sign_in_through_form(s, *b.OWNER)
    s.wait_for_business_home()
    b.resize(s, 1200, 1000)
    b.wait_for_rail(s, b.ADMIN_TABS)
    s.click(s.wait_for("push button", "Orders"))
    s.wait_for(None, "Orders Hub")


def open_detail(s, order_num):
    s.click(s.wait_for("push button", f"View Details, Order #{order_num}"))
    s.wait_for("label", f"Order #{order_num}")


def owner_ships_and_delivers():
    with Session("business-orders-ship") as s:
        open_orders_hub(s)
        # Packaging is the paid tab: the sample's paid sub-order is listed.
        s.click(s.wait_for("push button", f"Mark as In-Transit, Order #{PAID}"))
        s.click(s.wait_for("push button", "Yes, Mark In-Transit"))
        assert b.notice(s, "Success")
        s.wait_gone("push button", f"Mark as In-Transit, Order #{PAID}")
        assert sub_order(s, PAID)["status"] == "SHIPPED"

        s.click(s.wait_for("push button", "In-Transit"))
        deliver = s.wait_for("push button", f"Mark as Delivered, Order #{PAID}")
        pin = sub_order(s, PAID)["delivery_pin"]
        wrong = "0000" if pin != "0000" else "1111"
        s.click(deliver)
        s.type_into(s.wait_for("text", "Delivery PIN"), wrong)
        s.click(s.wait_for("push button", "Verify & Deliver"))
        assert "Invalid delivery PIN" in b.notice(s, "Error")
        assert sub_order(s, PAID)["status"] == "SHIPPED"

        s.click(s.wait_for("push button", f"Mark as Delivered, Order #{PAID}"))
        s.type_into(s.wait_for("text", "Delivery PIN"), pin)
        s.click(s.wait_for("push button", "Verify & Deliver"))
        wait_until("the sub-order to be delivered", lambda: sub_order(s, PAID)["status"] == "DELIVERED", timeout=30)
        s.wait_gone("push button", f"Mark as Delivered, Order #{PAID}")

        s.click(s.wait_for("push button", "Delivered"))
        s.wait_for("push button", f"View Details, Order #{PAID}")
        s.wait_for("label", "Wallet disbursement in:")


def owner_accepts_an_extension():
    with Session("business-orders-answer") as s:
        open_orders_hub(s)
        s.click(s.wait_for("push button", "In-Transit"))
        open_detail(s, EXTENSION)
        s.wait_for("label", "Delivery Extension Requested (5 Days)")
        s.click(s.wait_for("push button", "Accept"))
        wait_until("the extension to be granted",
                   lambda: sub_order(s, EXTENSION).get("extension_status") == "ACCEPTED", timeout=30)
        b.scroll_page_to(s, lambda: (s.find_all("label", "Delivery Extension Granted") or [None])[0],
                         "the granted extension on the timeline")


def owner_answers_the_buyers_dispute():
    evidence = "The hose was measured at 20 m before it was packed."
    # The automated review waits long enough for the banner and the sandbox
    # to be read while the dispute is still under review.
    previous = os.environ.get("SANDBOX_DISPUTE_DECISION_MS")
    os.environ["SANDBOX_DISPUTE_DECISION_MS"] = "120000"
    try:
        with Session("business-orders-dispute") as s:
            open_orders_hub(s)
            s.click(s.wait_for("push button", "Disputed"))
            open_detail(s, DISPUTE[0])
            s.wait_for("label", "Response Required")
            s.click(b.scroll_page_to(s, lambda: (s.find_all("push button", "Submit Evidence") or [None])[0],
                                     "the dispute banner's Submit Evidence"))
            s.type_into(s.wait_for("text", "Evidence text"), evidence)
            s.click(s.wait_for("push button", "Add Text"))
            s.wait_for("label", evidence)
            s.click(s.wait_for("push button", "Submit Evidence"))
            b.scroll_page_to(s, lambda: (s.find_all("label", "AI Reviewing Case") or [None])[0], "the dispute under review")

            dispute = next(d for d in b.rows(s, "disputes") if d["id"] == DISPUTE[1])
            assert dispute["current_turn"] == "AI_ANALYSIS", dispute
            answer = dispute["evidence"][-1]
            assert (answer["party"], answer["items"]) == ("SELLER", [{"type": "text", "content": evidence}]), dispute
            assert sub_order(s, DISPUTE[0])["active_dispute"]["current_turn"] == "AI_ANALYSIS"
    finally:
        if previous is None:
            os.environ.pop("SANDBOX_DISPUTE_DECISION_MS", None)
        else:
            os.environ["SANDBOX_DISPUTE_DECISION_MS"] = previous


def owner_prices_a_quote():
    with Session("business-orders-quote") as s:
        open_orders_hub(s)
        s.click(s.wait_for("push button", "Quotes"))
        s.wait_for(None, "Quotes & Bookings")
        s.click(s.wait_for("push button", f"Submit Price, {QUOTE[1]}"))
        s.type_into(s.wait_for("text", "Price (Total Amount)"), "19.99")
        s.type_into(s.wait_for("text", "Reply Message (Optional)"), "Materials included")
        s.click(s.wait_for("push button", "Send Quote"))
        assert b.notice(s, "Success") == "Reply sent successfully"
        quote = next(q for q in b.rows(s, "quotes") if q["id"] == QUOTE[0])
        assert (quote["status"], quote["quoted_price"], quote["seller_reply"]) == ("REPLIED", 1999, "Materials included"), quote


if __name__ == "__main__":
    run([owner_ships_and_delivers, owner_accepts_an_extension, owner_answers_the_buyers_dispute, owner_prices_a_quote])
