"""The program used without a mouse: the sign-in form and a counter sale
driven by the keyboard alone (Tab, typing, arrows, Enter, Escape), and the
buyer's sign-in and sign-out pressed through the accessibility action, as a
screen reader or a switch presses a control."""


from harness import E2EFailure, Session, run, wait_until

BUYER = ("buyer@tradvale.test", "Buyer#2024")
CASHIER = ("cashier@tradvale.test", "Cashier#2024")

SIGN_IN = ("push button", "Sign In")
ACCOUNT_MENU = ("push button", "Account menu")
EMAIL = ("text", "E-mail/Username")
PASSWORD = ("password text", None)
LOGIN = ("push button", "Login")
SEARCH = ("text", "Search products/services by name, brand, model, or barcode...")
CUSTOMER_SEARCH = ("text", "Search by phone or name...")
TOMATOES = "Roma Tomatoes (1 kg)"


def sign_in_by_keyboard(s, email, password):
    """From the marketplace home: Tab to "Sign In", Enter; the e-mail field
    has the focus; Tab to the password; Enter sends the form."""
    s.tab_to(s.wait_for(*SIGN_IN))
    s.keys("Return")
    email_field = s.wait_for(*EMAIL)
    wait_until("the e-mail field's first focus", lambda: s._focused(email_field), timeout=20)
    s.type_keys(email)
    s.keys("Tab")
    password_field = s.wait_for(*PASSWORD)
    wait_until("the password field's focus", lambda: s._focused(password_field), timeout=20)
    s.type_keys(password)
    s.keys("Return")


def focused_menu_item(s):
    return next((item.name for item in s.find_all("menu item") if s._focused(item)), None)


def arrow_to_menu_item(s, name, limit=12):
    """Down through an open menu until the named item holds the focus; each
    press waits for the focus to move before the next."""
    wanted = s.wait_for("menu item", name)
    for _ in range(limit):
        if s._focused(wanted):
            return
        before = focused_menu_item(s)
        s.keys("Down")
        wait_until("the focus to move down the menu", lambda: focused_menu_item(s) not in (None, before), timeout=20)
    raise E2EFailure(f'"{name}" never took the focus by the arrows')


def signing_in_by_keyboard():
    with Session("keyboard-sign-in") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()
        sign_in_by_keyboard(s, *BUYER)
        s.wait_for(*ACCOUNT_MENU)
        s.wait_for_marketplace_home()
        # The account menu opens by Enter; the arrows reach "Settings"; the
        # settings page is read through the accessibility tree; Escape leaves
        # it like its Back button.
        s.tab_to(s.wait_for(*ACCOUNT_MENU))
        s.keys("Return")
        arrow_to_menu_item(s, "Settings")
        s.keys("Return")
        s.wait_for("push button", "Change Password")
        s.keys("Escape")
        s.wait_for_marketplace_home()


def counter_sale_by_keyboard():
    with Session("keyboard-pos") as s:
        s.env["QT_LOGGING_RULES"] = "tradvale.wedge.debug=true"
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()
        sign_in_by_keyboard(s, *CASHIER)
        s.wait_for_business_home()

        # The counter's tab, by Tab and Enter.
        pos_entry = s.wait_for(None, "POS")
        s.tab_to(pos_entry)
        s.keys("Return")
        search = s.wait_for(*SEARCH)
        s.tab_to(search)

        # A search, Down into the hits, Enter adds the one the arrows are on.
        s.type_keys("Roma")
        s.wait_for("push button", "Add " + TOMATOES, timeout=90)
        s.keys("Down", "Return")
        s.wait_for("push button", "Remove " + TOMATOES, timeout=30)

        # The customer search: Enter picks the only customer found.
        s.tab_to(s.wait_for(*CUSTOMER_SEARCH))
        s.type_keys("Halima")
        s.wait_for(None, "Halima Bello", timeout=30)
        s.keys("Return")
        wait_until("the chosen customer", lambda: s.find_all("label", "Customer: Halima Bello"), timeout=30)

        # Submit by Enter; no printer here: the PDF offer closes by Escape
        # and the sale stands.
        s.tab_to(s.wait_for("push button", "Submit Checkout"))
        s.keys("Return")
        s.wait_for("push button", "Save PDF")
        s.keys("Escape")
        s.wait_for("label", "Cart is empty")


def pressing_through_the_accessibility_action():
    with Session("accessibility-press") as s:
        s.store_onboarding_done()
        s.launch()
        s.wait_for_marketplace_home()
        s.press(s.wait_for(*SIGN_IN))
        email_field = s.wait_for(*EMAIL)
        wait_until("the e-mail field's first focus", lambda: s._focused(email_field), timeout=20)
        s.type_keys(BUYER[0])
        s.keys("Tab")
        s.type_keys(BUYER[1])
        s.press(s.wait_for(*LOGIN))
        s.wait_for_marketplace_home()
        s.press(s.wait_for(*ACCOUNT_MENU))
        s.press(s.wait_for("menu item", "Logout"))
        s.wait_for(*SIGN_IN)


if __name__ == "__main__":
    run([signing_in_by_keyboard, counter_sale_by_keyboard, pressing_through_the_accessibility_action])
