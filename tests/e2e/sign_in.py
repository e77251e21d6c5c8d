"""Signing in through the form, as a guest who has been through onboarding:
a wrong password is refused with the backend's words; the buyer comes back
to the marketplace signed in and signs out from the account menu (the
backend hears of it); the two-factor user passes the code dialog; the
merchant reaches the business home."""

import base64
import hmac
import struct
import time

from harness import Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
TWO_FACTOR = ("twofactor@tradvale.test", "TwoFactor#2024")
TWO_FACTOR_SECRET = "KVKFKRCPNZQUYMLXOVYDSQKJKZDTSRLD"

SIGN_IN = ("push button", "Sign In")
ACCOUNT_MENU = ("push button", "Account menu")
EMAIL = ("text", "E-mail/Username")
# A password field reads out no name; it is the only one on the form.
PASSWORD = ("password text", None)
LOGIN = ("push button", "Login")
CODE = ("text", "000000")


def totp(secret, at, step=30, digits=6):
    """An authenticator's code (RFC 6238 with HMAC-SHA1)."""
    key = base64.b32decode(secret + "=" * (-len(secret) % 8))
    digest = hmac.new(key, struct.pack(">Q", int(at) // step), "sha1").digest()
    offset = digest[-1] & 0x0F
    number = struct.unpack(">I", digest[offset:offset + 4])[0] & 0x7FFFFFFF
    return str(number % 10 ** digits).zfill(digits)


def fresh_code(secret):
    """A code with a few seconds of its window left, so it is still good when
    the sandbox checks it."""
    wait_until("a fresh authenticator window", lambda: 30 - time.time() % 30 > 8, timeout=10)
    return totp(secret, time.time())


def fill_in_form(s, email, password):
    s.type_into(s.wait_for(*EMAIL), email)
    s.type_into(s.wait_for(*PASSWORD), password, hidden=True)
    s.click(s.wait_for(*LOGIN))


def shows_text(s, text):
    """A label with the text, or an alert that carries it as its description
    (the notice's title is its name)."""
    if s.find_all("label", text):
        return True
    return any(node.description == text for node in s.find_all("alert"))


def sign_out(s):
    s.click(s.wait_for(*ACCOUNT_MENU))
    s.click(s.wait_for("menu item", "Logout"))
    s.wait_for(*SIGN_IN)
    s.wait_for_marketplace_home()


def logouts(s):
    return [entry["email"] for entry in s.sandbox.call("GET", "/__sandbox/logouts")[1]["data"]]


def signing_in_through_the_form():
    with Session("sign-in") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()
        assert not s.shows(*ACCOUNT_MENU), "a guest has an account menu"

        # A wrong password: the sandbox's reply text, and the form stays.
        s.click(s.wait_for(*SIGN_IN))
        fill_in_form(s, BUYER[0], "Wrong#2024")
        wait_until("the refusal", lambda: shows_text(s, "Invalid email or password"), timeout=30)
        assert s.shows(*LOGIN) and not s.shows(*ACCOUNT_MENU)

        # The buyer comes back to the marketplace signed in.
        fill_in_form(s, *BUYER)
        s.wait_for(*ACCOUNT_MENU)
        s.wait_for_marketplace_home()
        assert not s.shows(*SIGN_IN)

        # Logout from the account menu: the guest home, and the backend
        # recorded the sign-out.
        sign_out(s)
        wait_until("the buyer's sign-out at the sandbox", lambda: BUYER[0] in logouts(s), timeout=30)

        # The two-factor user passes the code dialog.
        s.click(s.wait_for(*SIGN_IN))
        fill_in_form(s, *TWO_FACTOR)
        code_field = s.wait_for(*CODE)
        s.type_into(code_field, fresh_code(TWO_FACTOR_SECRET))
        s.click(s.wait_for("push button", "Verify and Login"))
        s.wait_for(*ACCOUNT_MENU)
        s.wait_for_marketplace_home()
        codes = [e for e in s.sandbox.requests() if e.get("path") == "/api/auth/login"]
        assert codes and codes[-1].get("status") == 200, codes[-2:]
        sign_out(s)
        wait_until("the two-factor user's sign-out", lambda: TWO_FACTOR[0] in logouts(s), timeout=30)

        # The merchant reaches the business home.
        s.click(s.wait_for(*SIGN_IN))
        fill_in_form(s, *MERCHANT)
        s.wait_for_business_home()
        assert s.read_preferences().get("userRole") == "merchant"


if __name__ == "__main__":
    run([signing_in_through_the_form])
