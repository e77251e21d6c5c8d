"""The sandbox refuses to renew a stored session (its access token has
expired and its refresh tokens were revoked): the program's first
authenticated request signs the user out and opens the guest home."""

from harness import Session, run, wait_until

ACCESS_TTL = 2


def refused_renewal_returns_to_the_guest_home():
    with Session("refused-renewal", access_ttl=ACCESS_TTL) as s:
        signed_in = s.sandbox.login("merchant@tradvale.test", "Merchant#2024")
        s.store_signed_in_session(signed_in)
        status, reply = s.sandbox.call("POST", "/__sandbox/users/merchant@tradvale.test/revoke-refresh-tokens")
        assert status == 200 and reply["data"]["revoked"] == 1, reply
        access = signed_in["access_token"]
        wait_until("the access token to expire at the sandbox",
                   lambda: s.sandbox.call("GET", "/api/auth/profile", token=access)[0] == 401, timeout=30)

        s.launch()
        # The refresh token has not expired by its own clock, so the launch
        # still counts the merchant as signed in and opens the business home,
        # whose first request meets the refused renewal.
        s.wait_for_marketplace_home()

        renewals = [e for e in s.sandbox.requests() if e.get("path") == "/api/auth/token/refresh"]
        assert len(renewals) == 1 and renewals[0]["status"] == 401, renewals
        prefs = s.read_preferences()
        assert "userRole" not in prefs and "businessId" not in prefs, sorted(prefs)
        assert s.quit_app() == 0

        # Signed out for good: the next launch is a guest's.
        s.launch()
        s.wait_for_marketplace_home()
        assert not s.shows_business_home()


if __name__ == "__main__":
    run([refused_renewal_returns_to_the_guest_home])
