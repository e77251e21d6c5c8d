"""Starts with a stored session of a sample account: the merchant's opens the
business home, and keeps doing so after a restart (the tokens are then read
from the keyring); a buyer's or a cashier's opens the marketplace."""

from harness import Session, run, wait_until

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
BUYER = ("buyer@tradvale.test", "Buyer#2024")
CASHIER = ("cashier@tradvale.test", "Cashier#2024")


def merchant_session_opens_the_business_home():
    with Session("merchant-session") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        assert not s.shows_marketplace_home()

        # The session store moved the tokens out of the preferences into the
        # keyring; the role's copy stays a preference.
        prefs = s.read_preferences()
        assert "auth" not in prefs and "refreshToken" not in prefs, sorted(prefs)
        assert prefs.get("userRole") == "merchant"

        # The live socket connected with the merchant's token.
        wait_until("the merchant's socket handshake", lambda: any(
            e.get("kind") == "socket" and e.get("event") == "connect" and e.get("user_id") == "usr-merchant-0001"
            for e in s.sandbox.requests()), timeout=30)
        assert s.quit_app() == 0

        # A restart finds the session where the first run left it.
        s.launch()
        s.wait_for_business_home()
        assert s.quit_app() == 0


def other_sessions_open_the_marketplace():
    # At launch only the "merchant" role opens the business home; staff
    # reach it by signing in.
    for account in (BUYER, CASHIER):
        with Session("session-" + account[0].split("@")[0]) as s:
            s.store_signed_in_session(s.sandbox.login(*account))
            s.launch()
            s.wait_for_marketplace_home()
            assert not s.shows_business_home(), account[0]


if __name__ == "__main__":
    run([merchant_session_opens_the_business_home, other_sessions_open_the_marketplace])
