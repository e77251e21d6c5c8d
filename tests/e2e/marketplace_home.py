"""The marketplace home against the sandbox: as a guest the carousel, the
categories and the feed show, scrolling asks for the next page of 12, a
search shows stores and listings, and Apply in the location filter sends one
feed request with the place and the radius. As the sample buyer a heart
reaches the backend, profile and settings open from the account menu,
logout returns to the guest home, and the switcher opens the business home
of the business the buyer works for."""

import urllib.parse

from harness import Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
BUYER_BUSINESS = "Harbor Hardware"
SEARCH = ("text", "What are you looking for?")
ACCOUNT_MENU = ("push button", "Account menu")
SIGN_IN = ("push button", "Sign In")


# --- what the sandbox heard -------------------------------------------------

def feed_requests(s):
    """The program's feed pages (not the sponsored items), oldest first, each
    as its query's values."""
    return [dict(urllib.parse.parse_qsl(e.get("query", ""), keep_blank_values=True))
            for e in s.sandbox.requests()
            if e.get("method") == "GET" and e.get("path") == "/api/marketplace/feed"]


def page_names(s, query):
    """The names the sandbox gives for one of the program's own feed queries."""
    path = "/api/marketplace/feed?" + urllib.parse.urlencode(query)
    status, reply = s.sandbox.call("GET", path)
    assert status == 200, reply
    return [row["name"] for row in reply["data"]]


def favourites(s, email, password):
    token = s.sandbox.login(email, password)["access_token"]
    status, reply = s.sandbox.call("GET", "/api/marketplace/favorites", token=token)
    assert status == 200, reply
    return reply["data"]


# --- the screen --------------------------------------------------------------

def find_prefixed(s, role, prefix):
    """The first control of the role whose name starts with the prefix."""
    return next((n for n in s.find_all(role) if (n.name or "").startswith(prefix)), None)


def pick_place(s, field, place):
    """Picks a place the way a screen reader user does: the picker is named
    after its field (pressable once its list has come), its list
    names each place in words with its code, and the box then tells the
    choice."""
    import pyatspi  # only once the session's accessibility bus runs

    def box():
        return next((n for n in s.find_all(None, field) if n.getRoleName() != "label"), None)

    def ready():
        found = box()
        return found if found is not None and found.getState().contains(pyatspi.STATE_ENABLED) else None
    s.click(wait_until(f"the {field} picker with its places", ready))
    row = wait_until(f"{place} in the list", lambda: next(
        (n for n in s.find_all("list item") if n.name == place or (n.name or "").startswith(place + ", ")), None))
    s.click(row)
    wait_until(f"{place} chosen", lambda: box() is not None and box().description == place)


def in_the_feed(s, nodes):
    """Those of the nodes that are wholly inside the window below the app bar:
    the scroll area clips cards that the accessibility tree still calls
    showing."""
    frame = s._frame_extents(s._application())
    inside = []
    for node in nodes:
        x, y, w, h = s._extents(node)
        if frame is None or (y >= frame[1] + 90 and y + h <= frame[1] + frame[3] - 10):
            inside.append(node)
    return inside


def open_account_menu_entry(s, entry):
    s.click(s.wait_for(*ACCOUNT_MENU))
    s.click(s.wait_for("menu item", entry))


def go_back(s):
    s.click(s.wait_for("push button", "Back"))
    s.wait_for_marketplace_home()


# --- the paths ---------------------------------------------------------------

def guest_browses_searches_and_filters():
    with Session("marketplace-guest") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()

        # Carousel, categories and the first page of the feed.
        s.wait_for("label", "FEATURED AD")
        s.wait_for("push button", "Shop Now")
        s.wait_for("push button", "Groceries")
        # The place found from the IP address reloads the first page once it
        # is known; the feed shown is that page.
        s.wait_for("push button", "Location filter: Lagos")
        first = wait_until("the first feed page near the place", lambda: [
            q for q in feed_requests(s) if q.get("page") == "1" and "lat" in q], timeout=30)[-1]
        assert first.get("limit") == "12", first
        assert all(q.get("page") == "1" for q in feed_requests(s)), "a next page before scrolling"
        names = page_names(s, first)
        assert len(names) == 12, names
        s.wait_for("push button", names[0])

        # Scrolling to the end of the first page asks for the second.
        s.scroll_to("push button", names[-1], within=s.wait_for("push button", names[0]))
        second = wait_until("the second feed page", lambda: [q for q in feed_requests(s) if q.get("page") == "2"],
                            timeout=30)
        assert len(second) == 1 and second[0].get("limit") == "12", second
        s.scroll_to("push button", page_names(s, second[0])[0], within=s.wait_for("push button", names[-1]))

        # A search shows the stores and the listings that match.
        s.type_into(s.wait_for(*SEARCH), "greenleaf")
        s.wait_for("push button", "Greenleaf Grocers")
        wait_until("the search's listings", lambda: any(q.get("search") == "greenleaf" for q in feed_requests(s)),
                   timeout=30)
        searched = [q for q in feed_requests(s) if q.get("search") == "greenleaf"][-1]
        found = page_names(s, searched)
        assert found, "the sandbox has no listing of Greenleaf Grocers"
        s.wait_for("push button", found[0])
        s.type_into(s.wait_for(*SEARCH), "")
        s.wait_for("push button", "Groceries")

        # The location filter: a place and a radius, then Apply sends one
        # feed request that carries them.
        s.click(wait_until("the location button", lambda: find_prefixed(s, "push button", "Location filter: ")))
        for field, place in (("Country", "Nigeria"), ("State / Region", "Lagos"), ("City / Municipality", "Ikeja")):
            pick_place(s, field, place)
        slider = wait_until("the radius slider", lambda: find_prefixed(s, "slider", "Distance radius: "))
        s.click(slider)  # the middle of the track
        wait_until("a radius chosen", lambda: not find_prefixed(s, "slider", "Distance radius: Any"))
        before = len(feed_requests(s))
        apply = s.scroll_to("push button", "Apply Location Filters", within=slider)
        s.click(apply)
        wait_until("the filtered feed request", lambda: len(feed_requests(s)) > before, timeout=30)
        # Once the window shows the applied place, anything else the Apply
        # caused has gone out too.
        wait_until("the filtered label", lambda: find_prefixed(s, "push button", "Location filter: Ikeja • "))
        sent = feed_requests(s)[before:]
        assert len(sent) == 1, sent
        query = sent[0]
        assert (query.get("country"), query.get("state"), query.get("city")) == ("Nigeria", "Lagos", "Ikeja"), query
        radius = float(query.get("max_distance_km") or "nan")
        assert 5 <= radius < 100, query
        assert query.get("page") == "1" and query.get("limit") == "12", query


def buyer_hearts_opens_the_menu_and_signs_out():
    with Session("marketplace-buyer") as s:
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        assert favourites(s, *BUYER) == []
        s.launch()
        s.wait_for_marketplace_home()
        s.wait_for(*ACCOUNT_MENU)

        # A heart reaches the sandbox, and the card shows it saved.
        heart = wait_until("a heart in view", lambda: (in_the_feed(s, s.find_all("push button", "Add to favorites"))
                                                       or [None])[0])
        s.click(heart)
        wait_until("the favourite at the sandbox", lambda: favourites(s, *BUYER), timeout=30)
        s.wait_for("push button", "Remove from favorites")

        # Profile and settings from the account menu.
        open_account_menu_entry(s, "Profile")
        s.wait_for("text", "First Name")
        go_back(s)
        open_account_menu_entry(s, "Settings")
        s.wait_for("push button", "Change Password")
        go_back(s)

        # Logout: the guest home at once.
        open_account_menu_entry(s, "Logout")
        s.wait_for(*SIGN_IN)
        s.wait_for_marketplace_home()
        assert not s.shows(*ACCOUNT_MENU)
        assert s.quit_app() == 0

        # Signed in again: the switcher opens the business the buyer works for.
        s.store_signed_in_session(s.sandbox.login(*BUYER))
        s.launch()
        s.wait_for_marketplace_home()
        open_account_menu_entry(s, "Switch Business  ›")
        s.click(s.wait_for("menu item", BUYER_BUSINESS))
        s.wait_for_business_home()
        wait_until("the switch at the sandbox", lambda: any(
            e.get("path", "").startswith("/api/business/switch") and e.get("status") == 200
            for e in s.sandbox.requests()), timeout=30)


if __name__ == "__main__":
    run([guest_browses_searches_and_filters, buyer_hearts_opens_the_menu_and_signs_out])
