"""Chat against the sandbox's socket.io, as the sample buyer: the Inbox tab
lists the conversation with Greenleaf Grocers, a message typed in the
conversation is stored by the sandbox with the buyer as its sender (from the
token), and the store's reply arrives in the open window live. The quotes
page from the menu offers a priced quote, and accepting it opens the cart."""

from harness import Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
CONVERSATION = "conv-ada-greenleaf"


def merchant_token(s):
    token = s.sandbox.login(*MERCHANT)["access_token"]
    status, reply = s.sandbox.call("POST", "/api/business/switch", {"business_id": "biz-greenleaf-0001"}, token=token)
    assert status == 200, reply
    return reply["access_token"]


def messages(s, token):
    status, reply = s.sandbox.call("GET", f"/api/chat/conversations/{CONVERSATION}/messages", token=token)
    assert status == 200, reply
    return reply["data"]


def buyer_chats_live_and_accepts_a_quote():
    with Session("chat-buyer") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        seller = merchant_token(s)
        s.launch()
        s.wait_for_marketplace_home()

        s.click(s.wait_for("list item", "Inbox"))
        s.click(s.wait_for("list item", "Greenleaf Grocers"))
        s.wait_for("label", "Yes, fresh this morning.")
        wait_until("the conversation joined", lambda: any(
            e.get("event") == "join" and e.get("conversation_id") == CONVERSATION for e in s.sandbox.requests()))

        s.type_into(s.wait_for("text", "Type a message..."), "Do you have peppers?")
        s.click(s.wait_for("push button", "Send"))
        stored = wait_until("the message at the sandbox", lambda: next(
            (m for m in messages(s, seller) if m["content"] == "Do you have peppers?"), None))
        assert stored["sender_id"] == "usr-buyer-0001", stored
        assert stored["sender_type"] == "USER", stored

        # The store answers; the open conversation shows it without reloading.
        status, reply = s.sandbox.call("POST", f"/api/chat/conversations/{CONVERSATION}/messages",
                                       {"content": "Yes, red and green."}, token=seller)
        assert status == 200 and reply["data"]["sender_type"] == "BUSINESS", reply
        s.wait_for("label", "Yes, red and green.")
        s.click(s.wait_for("push button", "Back"))
        s.wait_for_marketplace_home()

        # A priced quote goes into the cart.
        s.click(s.wait_for("list item", "Quotes"))
        s.wait_for("label", "My Service Quotes")
        s.click(s.scroll_to("push button", "Accept & Add to Cart", within=s.wait_for("label", "My Requirements:")))
        wait_until("the cart", lambda: s.shows("label", "Quoted item added to your cart.") or s.shows("label", "Success"))


if __name__ == "__main__":
    run([buyer_chats_live_and_accepts_a_quote])
