"""Chat against the sandbox's socket.io, as the sample buyer: the Inbox tab
lists the conversation with Greenleaf Grocers, a message typed in the
conversation is stored by the sandbox with the buyer as its sender (from the
token), and the store's reply arrives in the open window live. The quotes
page from the menu offers a priced quote, and accepting it opens the cart.

Then two copies of the program, the buyer's and the seller's, each with its
own home and keyring: the buyer starts a chat with Kente Corner from a
delivered sub-order, the owner's business inbox lists it, and each window
shows the other's message live; the sandbox stores both under the senders
of their tokens. The buyer then opens a dispute on that sub-order with a text
and a PDF picked in the file dialog, and the sub-order awaits the seller."""

import os
import subprocess

from harness import Session, run, wait_until

import business_support as b
from buying import open_card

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


# --- two people, two programs -------------------------------------------------

BUYER_ID = "usr-buyer-0001"
KENTE = "biz-kente-0003"
DELIVERED = "Kente Corner Sub-Order #ORD-0008-1"


def write_pdf(path):
    """A one-page PDF with a line of text: what a receipt scan looks like
    to the upload, which takes files by their content."""
    stream = b"BT /F1 12 Tf 72 720 Td (Receipt ORD-0008-1) Tj ET"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as pdf:
        pdf.write(out)


def socket_events(s, event, conversation):
    return [e for e in s.sandbox.requests()
            if e.get("kind") == "socket" and e.get("event") == event and e.get("conversation_id") == conversation]


def stored_messages(s, conversation):
    return [m for m in b.rows(s, "chat_messages") if m.get("conversation_id") == conversation]


def buyer_and_seller_chat_then_the_buyer_disputes():
    with Session("chat-two-people") as buyer:
        buyer.store_signed_in_session(buyer.sandbox.login(*BUYER))
        # The owner last worked in Kente Corner: a sign-in opens it.
        owner = buyer.sandbox.login(*b.OWNER)["access_token"]
        status, reply = buyer.sandbox.call("POST", "/api/business/switch", {"business_id": KENTE}, token=owner)
        assert status == 200, reply
        assert not [c for c in b.rows(buyer, "conversations", KENTE) if c.get("user_id") == BUYER_ID]
        seller = buyer.another_program("seller")
        seller.store_onboarding_done()
        buyer.launch()
        seller.launch()

        # The buyer asks the store of a delivered sub-order.
        buyer.wait_for_marketplace_home()
        buyer.click(buyer.wait_for(("page tab", "list item"), "Orders"))
        open_card(buyer, "Delivered", DELIVERED)
        buyer.click(buyer.scroll_to("push button", "Chat", within=buyer.wait_for("label", "Sub-order Total:", timeout=30)))
        buyer.wait_for("text", "Type a message...")
        conversation = wait_until("the new conversation at the sandbox", lambda: next(
            (c["id"] for c in b.rows(buyer, "conversations", KENTE) if c.get("user_id") == BUYER_ID), None))

        # The owner signs in on the other computer; the inbox lists it.
        seller.wait_for_marketplace_home()
        b.sign_in_through_form(seller, *b.OWNER)
        seller.wait_for_business_home()
        seller.click(seller.wait_for("push button", "Inbox"))
        seller.click(seller.wait_for("list item", "Ada Okafor"))
        seller.wait_for("text", "Type a message...")
        wait_until("both in the conversation's room", lambda: {e.get("user_id") for e in socket_events(
            buyer, "join", conversation)} >= {BUYER_ID, b.OWNER_ID})

        # Each sees the other's message live.
        buyer.type_into(buyer.wait_for("text", "Type a message..."), "Is the tote bag real leather?")
        buyer.click(buyer.wait_for("push button", "Send"))
        seller.wait_for("label", "Is the tote bag real leather?", timeout=30)
        seller.type_into(seller.wait_for("text", "Type a message..."), "Yes, full-grain leather.")
        seller.click(seller.wait_for("push button", "Send"))
        buyer.wait_for("label", "Yes, full-grain leather.", timeout=30)

        # Both went over the socket, stored under the senders of the tokens.
        sent = {e.get("user_id") for e in socket_events(buyer, "send_message", conversation)}
        assert sent == {BUYER_ID, b.OWNER_ID}, sent
        stored = {m["content"]: (m["sender_id"], m["sender_type"]) for m in stored_messages(buyer, conversation)}
        assert stored == {"Is the tote bag real leather?": (BUYER_ID, "USER"),
                          "Yes, full-grain leather.": (b.OWNER_ID, "BUSINESS")}, stored

        # The buyer disputes the sub-order with a text and a PDF.
        pdf = os.path.join(buyer.root, "receipt-scan.pdf")
        write_pdf(pdf)
        buyer.click(buyer.wait_for("push button", "Back"))
        buyer.click(buyer.scroll_to("push button", "Dispute", within=buyer.wait_for("label", "Sub-order Total:", timeout=30)))
        buyer.wait_for("label", "Open a Dispute")
        buyer.type_into(buyer.wait_for("text", "Evidence text"), "The strap tore on the first day.")
        buyer.click(buyer.wait_for("push button", "Add Text"))
        buyer.wait_for("label", "The strap tore on the first day.")
        buyer.click(buyer.wait_for("push button", "Add Video/PDF"))
        buyer.wait_for(None, "Add Video/PDF")
        buyer.type_into(buyer.wait_for("text", "File name:"), pdf)
        subprocess.run(["xdotool", "key", "Return"], env=buyer.env, check=True, timeout=20)
        buyer.wait_for("label", "Document selected", timeout=30)
        buyer.click(buyer.wait_for("push button", "Submit Dispute"))
        buyer.scroll_to("label", "Awaiting Seller Response", within=buyer.wait_for("label", "Sub-order Total:", timeout=60))

        dispute = next(d for d in b.rows(buyer, "disputes") if d.get("sub_order_id") == "sub-ord-0008-1")
        assert dispute["current_turn"] == "WAITING_RESPONDENT" and dispute["initiator"] == "BUYER", dispute
        items = dispute["evidence"][0]["items"]
        assert items[0] == {"type": "text", "content": "The strap tore on the first day."}, items
        assert set(items[1]) == {"type", "url"} and items[1]["type"] == "pdf", items
        assert items[1]["url"].startswith(buyer.sandbox.origin + "/media/uploads/"), items
        assert len(items) == 2, items


if __name__ == "__main__":
    run([buyer_chats_live_and_accepts_a_quote, buyer_and_seller_chat_then_the_buyer_disputes])
