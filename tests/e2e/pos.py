"""A counter sale as the sample cashier: a barcode typed at scanner speed
adds its line while the same code typed by hand does not; a search adds a
second item; a customer and her voucher apply; "Submit Checkout" offers the
receipt as a PDF (no printer is configured on this machine), the sale stands
when that is declined, and the sandbox records one counter sale with the
shown total and the voucher; a second sale for her finds the voucher spent
and reaches the sandbox too."""

import os
import subprocess

from harness import E2EFailure, Session, run, wait_until

CASHIER = ("cashier@tradvale.test", "Cashier#2024")
SIGN_IN = ("push button", "Sign In")
EMAIL = ("text", "E-mail/Username")
PASSWORD = ("password text", None)
LOGIN = ("push button", "Login")

SEARCH = ("text", "Search products/services by name, brand, model, or barcode...")
TOMATOES = "Roma Tomatoes (1 kg)"
TOMATOES_CODE = "6150000000013"
ONIONS = "Red Onions (1 kg)"
ONIONS_CODE = "6150000000020"
GREENLEAF = "biz-greenleaf-0001"


def xdotool(s, *args):
    subprocess.run(["xdotool", *args], env=s.env, check=True, timeout=60)


def clear_field(s, field):
    s.click(field)
    xdotool(s, "key", "--clearmodifiers", "ctrl+a")
    xdotool(s, "key", "--clearmodifiers", "BackSpace")


# How the wedge's debug lines name the Return key (Qt::Key_Return).
RETURN_KEY = "key 16777220 at"


def log_size(s):
    return os.path.getsize(s.app_log)


def log_since(s, offset):
    with open(s.app_log, errors="replace") as log:
        log.seek(offset)
        return log.read()


def in_cart(s, name):
    return bool(s.find_all("push button", "Remove " + name))


def sign_in_as_cashier(s):
    # The wedge's key gaps go to the program's log, for a failing run.
    s.env["QT_LOGGING_RULES"] = "tradvale.wedge.debug=true"
    s.store_onboarding_done()
    s.launch()
    s.wait_for_marketplace_home()
    s.click(s.wait_for(*SIGN_IN))
    s.type_into(s.wait_for(*EMAIL), CASHIER[0])
    s.type_into(s.wait_for(*PASSWORD), CASHIER[1], hidden=True)
    s.click(s.wait_for(*LOGIN))
    s.wait_for_business_home()


def counter_sale():
    with Session("pos") as s:
        sign_in_as_cashier(s)
        s.click(s.wait_for("push button", "POS"))
        search = s.wait_for(*SEARCH)

        # The catalogue is on this device once a search finds it.
        s.type_into(search, "Roma")
        s.wait_for("push button", "Add " + TOMATOES, timeout=90)
        clear_field(s, search)

        # A scanner types fast and ends with Return: one line. On a loaded
        # machine xdotool itself may pause longer than a scanner would, so a
        # burst that arrived too slowly is typed again (at most three times).
        for attempt in range(3):
            clear_field(s, search)
            # One xdotool run presses the digits and Return, 5 ms apart: a
            # second run for the Return alone could start later than a
            # scanner's gap.
            xdotool(s, "key", "--delay", "5", *TOMATOES_CODE, "Return")
            try:
                wait_until("the scanned line", lambda: in_cart(s, TOMATOES), timeout=10)
                break
            except E2EFailure:
                if attempt == 2:
                    raise

        # The same kind of code typed by hand is no scan.
        clear_field(s, search)
        heard = log_size(s)
        xdotool(s, "key", "--delay", "150", *ONIONS_CODE, "Return")
        # The wedge decides at the Return whether the keys were a scan.
        wait_until("the program to hear the Return", lambda: RETURN_KEY in log_since(s, heard), timeout=30)
        assert "scanned " + ONIONS_CODE not in log_since(s, heard), "a hand-typed code was taken for a scan"
        assert not in_cart(s, ONIONS), "a hand-typed code was taken for a scan"

        # A search adds the second item.
        s.type_into(search, "Onions")
        s.click(s.wait_for("push button", "Add " + ONIONS))
        wait_until("the searched line", lambda: in_cart(s, ONIONS), timeout=30)

        # The customer and her voucher: 1,200 + 900 = 2,100.00, VAT 7.5 %
        # 157.50, the voucher pays at most half of 2,257.50 and holds 500.00.
        s.type_into(s.wait_for("text", "Search by phone or name..."), "Halima")
        s.click(s.wait_for(None, "Halima Bello"))
        s.type_into(s.wait_for("text", "Voucher Code"), "GLV-HALIMA")
        s.click(s.wait_for("push button", "Apply"))
        s.wait_for("label", "Voucher Discount:")
        s.wait_for("label", "₦1757.50")

        # No printer on this machine: the receipt is offered as a PDF file
        # (its 80 mm page is checked with pdfinfo by the receipt's own tests);
        # declining it keeps the sale.
        s.click(s.wait_for("push button", "Submit Checkout"))
        s.wait_for("push button", "Save PDF")
        s.click(s.wait_for("push button", "Cancel"))
        s.wait_for("label", "Cart is empty")

        # The sandbox has the sale once, as a counter sale with the total shown
        # and the voucher.
        def recorded():
            rows = s.sandbox.call("GET", f"/__sandbox/rows/sales?business_id={GREENLEAF}")[1]["data"]
            return [r for r in rows if r.get("order", {}).get("is_pos")]
        sales = wait_until("the pushed sale", recorded, timeout=60)
        assert len(sales) == 1, sales
        assert sales[0]["order"]["total_amount"] == 175750, sales[0]["order"]
        assert sales[0]["applied_voucher"] == "GLV-HALIMA", sales[0]

        # The sale spent her whole voucher on this device: the next sale, for
        # the same customer (chosen again: each sale starts clean), finds
        # nothing left on it and goes through at its full 967.50, which the
        # backend takes as well.
        s.type_into(search, "Onions")
        s.click(s.wait_for("push button", "Add " + ONIONS))
        wait_until("the searched line", lambda: in_cart(s, ONIONS), timeout=30)
        s.type_into(s.wait_for("text", "Search by phone or name..."), "Halima")
        s.click(s.wait_for(None, "Halima Bello"))
        s.type_into(s.wait_for("text", "Voucher Code"), "GLV-HALIMA")
        s.click(s.wait_for("push button", "Apply"))
        s.wait_for("label", "Voucher balance is zero.")
        s.wait_for("label", "₦967.50")
        s.click(s.wait_for("push button", "Submit Checkout"))
        s.wait_for("push button", "Save PDF")
        s.click(s.wait_for("push button", "Cancel"))
        s.wait_for("label", "Cart is empty")
        sales = wait_until("both sales at the sandbox", lambda: len(recorded()) == 2 and recorded(), timeout=60)
        totals = sorted(r["order"]["total_amount"] for r in sales)
        assert totals == [96750, 175750], totals


if __name__ == "__main__":
    run([counter_sale])
