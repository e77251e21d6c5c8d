"""The listing page and the browsing screens against the sandbox, as the
sample buyer: a packaged product opened from the feed goes into the cart at
its second package; a quote goes to a quote-based service with its notes
trimmed; Message opens the conversation the sandbox made; Visit Store and a
category chip narrow a store's listings; a heart set on the store shows the
listing under Favorites, where removing it reaches the sandbox; the category
screen from the strip sends the subcategory after a chip; See All filters the
categories."""

import urllib.parse

from harness import Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
SEARCH = ("text", "What are you looking for?")


def requests_to(s, method, path):
    return [e for e in s.sandbox.requests() if e.get("method") == method and e.get("path") == path]


def feed_queries(s):
    return [dict(urllib.parse.parse_qsl(e.get("query", ""), keep_blank_values=True))
            for e in requests_to(s, "GET", "/api/marketplace/feed")]


def favourites(s):
    token = s.sandbox.login(*BUYER)["access_token"]
    status, reply = s.sandbox.call("GET", "/api/marketplace/favorites", token=token)
    assert status == 200, reply
    return [row["id"] for row in reply["data"]]


def cards(s):
    """The names of the listing cards shown (push buttons that carry a price
    line are not told apart here: the caller knows which names to expect)."""
    return {n.name for n in s.find_all("push button") if n.name}


def open_listing_from_search(s, text, name):
    s.type_into(s.wait_for(*SEARCH), text)
    s.click(s.wait_for("push button", name))
    s.wait_for("push button", "Share")


def back(s):
    s.click(s.wait_for("push button", "Back"))


def buyer_buys_asks_and_messages():
    with Session("listing-detail-buyer") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        s.launch()
        s.wait_for_marketplace_home()

        # A packaged product: its second package goes into the cart.
        open_listing_from_search(s, "PVC", "PVC Pipe (6 m)")
        s.click(s.scroll_to("push button", "6 m length", within=s.wait_for("push button", "Visit Store")))
        s.click(s.wait_for("push button", "Add to Cart"))
        s.wait_for("push button", "Cart, 1 items")
        back(s)

        # A quote-based service offers only "Request Quote"; the notes arrive trimmed.
        open_listing_from_search(s, "Bridal", "Bridal Make-up")
        assert not s.shows("push button", "Book Service")
        s.click(s.wait_for("push button", "Request Quote"))
        s.type_into(s.wait_for("text", "Service requirements"), "   Bride and four bridesmaids, 8 am   ")
        s.click(s.wait_for("push button", "Submit Quote Request"))
        sent = wait_until("the quote at the sandbox", lambda: requests_to(s, "POST", "/api/quotes"), timeout=30)
        assert sent[-1].get("status") in (200, 201), sent[-1]
        status, quotes = s.sandbox.call("GET", "/__sandbox/rows/quotes")
        assert status == 200, quotes
        notes = [q.get("customer_notes") for q in quotes.get("data", []) if q.get("listing_id") == "lst-bloom-0006"]
        assert "Bride and four bridesmaids, 8 am" in notes, notes

        # Message: the conversation the sandbox made opens. The quote sheet
        # closes once its reply is read; a click before that lands on the
        # sheet's shade. The notice's strip then lifts the footer over the
        # seller's card for a few seconds: the button is clicked once it is
        # whole again.
        wait_until("the quote sheet to close", lambda: not s.shows("push button", "Submit Quote Request"), timeout=30)
        s.wait_for("label", "Quote Submitted")
        wait_until("the notice to pass", lambda: not s.shows("label", "Quote Submitted"), timeout=30)
        s.click(s.wait_for("push button", "Message"))
        made = wait_until("the conversation at the sandbox", lambda: [
            e for e in requests_to(s, "POST", "/api/chat/initiate") if e.get("status") in (200, 201)], timeout=30)
        assert made
        wait_until("the conversation screen", lambda: not s.shows("push button", "Share"), timeout=30)


def buyer_browses_a_store_and_saves_a_favourite():
    with Session("listing-detail-store") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        assert favourites(s) == []
        s.launch()
        s.wait_for_marketplace_home()

        open_listing_from_search(s, "Roma", "Roma Tomatoes (1 kg)")
        s.click(s.wait_for("push button", "Visit Store"))
        s.wait_for("label", "Subdomain: greenleaf")
        s.wait_for("push button", "Roma Tomatoes (1 kg)")
        s.click(s.wait_for("push button", "Pantry"))
        s.wait_for("push button", "Local Rice (5 kg)")
        wait_until("the produce gone", lambda: not s.shows("push button", "Roma Tomatoes (1 kg)"), timeout=30)

        heart = wait_until("a heart", lambda: (s.find_all("push button", "Add to favorites") or [None])[0])
        s.click(heart)
        saved = wait_until("the favourite at the sandbox", lambda: favourites(s), timeout=30)
        back(s)
        back(s)
        s.wait_for_marketplace_home()
        s.type_into(s.wait_for(*SEARCH), "")
        s.click(s.wait_for(("push button", "list item", "menu item"), "Favorites"))  # the sidebar entry
        s.wait_for("label", "Saved Favorites")
        s.click(wait_until("the saved card's heart",
                           lambda: (s.find_all("push button", "Remove from favorites") or [None])[0]))
        wait_until("the removal at the sandbox", lambda: saved[0] not in favourites(s), timeout=30)
        s.wait_for("label", "No Saved Favorites Yet")


def guest_browses_categories():
    with Session("listing-detail-categories") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()

        s.click(s.wait_for("push button", "Groceries"))
        s.wait_for("label", "Groceries")
        wait_until("the category's feed", lambda: any(q.get("global_category_id") == "gcat-groceries"
                                                      for q in feed_queries(s)), timeout=30)
        s.click(s.wait_for("push button", "Grains & Staples"))
        query = wait_until("the subcategory's feed", lambda: [q for q in feed_queries(s)
                                                              if q.get("global_subcategory_id") == "gsub-groceries-2"],
                           timeout=30)[-1]
        assert "page" not in query and "limit" not in query, query
        staples = ["Local Rice (5 kg)", "Parboiled Rice (10 kg)", "Brown Beans (2 kg)", "Garri (5 kg)"]
        wait_until("a staple", lambda: any(s.shows("push button", name) for name in staples), timeout=30)
        wait_until("the produce gone", lambda: not s.shows("push button", "Roma Tomatoes (1 kg)"), timeout=30)
        back(s)
        s.wait_for_marketplace_home()

        s.click(wait_until("See All", lambda: next((n for n in s.find_all("push button")
                                                    if (n.name or "").startswith("See All")), None)))
        s.wait_for("label", "All Categories")
        s.wait_for("push button", "Logistics")
        s.type_into(s.wait_for("text", "Search categories or subcategories..."), "garden")
        s.wait_for("push button", "Home & Garden")
        wait_until("the others filtered out", lambda: not s.shows("push button", "Logistics"), timeout=30)


if __name__ == "__main__":
    run([buyer_buys_asks_and_messages, buyer_browses_a_store_and_saves_a_favourite, guest_browses_categories])
