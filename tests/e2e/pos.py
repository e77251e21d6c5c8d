"""A counter sale as the sample cashier: a barcode typed at scanner speed
adds its line while the same code typed by hand does not; a search adds a
second item; a customer and her voucher code, typed at a person's speed and
sent with Return, apply; "Submit Checkout" sends the receipt to the stored
printer through `lp` (a stand-in first on PATH that keeps what it is given),
and when the printer refuses it the receipt is offered as a PDF, the sale
standing when that is declined; the sandbox records one counter sale with
the shown total and the voucher; a second sale for her finds the voucher
spent, prints its receipt (read back with pdftotext and pdfinfo) and reaches
the sandbox too."""

import json
import os
import re
import subprocess
import time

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


# The receipt printer the counter has stored, as the printer list gives it.
PRINTER_QUEUE = "Counter_Receipts"
PRINTER_URL = "ipp://localhost/printers/" + PRINTER_QUEUE

LP = """#!/usr/bin/python3
# Stands in for lp: keeps each job's arguments and a copy of its file, and
# refuses the job while the refusal file exists.
import json, os, shutil, sys
jobs = {jobs!r}
n = len([f for f in os.listdir(jobs) if f.endswith(".json")]) + 1
with open(os.path.join(jobs, "job-%d.json" % n), "w") as out:
    json.dump(sys.argv[1:], out)
if sys.argv[1:] and os.path.isfile(sys.argv[-1]):
    shutil.copyfile(sys.argv[-1], os.path.join(jobs, "job-%d.pdf" % n))
sys.exit(1 if os.path.exists({refuse!r}) else 0)
"""


class StandInPrinter:
    """A stored default printer whose `lp` is a stand-in placed first on
    PATH: `jobs()` gives each job's arguments and the path of its kept PDF."""

    def __init__(self, s):
        self.folder = os.path.join(s.root, "printer-jobs")
        self.refusal = os.path.join(s.root, "printer-refuses")
        os.makedirs(self.folder)
        bin_folder = os.path.join(s.root, "lp-bin")
        os.makedirs(bin_folder)
        lp = os.path.join(bin_folder, "lp")
        with open(lp, "w") as script:
            script.write(LP.format(jobs=self.folder, refuse=self.refusal))
        os.chmod(lp, 0o755)
        s.env["PATH"] = bin_folder + os.pathsep + s.env.get("PATH", "")
        with open(s.preferences_path(), "a") as ini:
            ini.write(f"default_pos_printer_url={PRINTER_URL}\ndefault_pos_printer_name=\"Counter Receipts\"\n")

    def refuse(self, on):
        if on:
            open(self.refusal, "w").close()
        elif os.path.exists(self.refusal):
            os.remove(self.refusal)

    def jobs(self):
        found = []
        n = 1
        while os.path.exists(os.path.join(self.folder, f"job-{n}.json")):
            with open(os.path.join(self.folder, f"job-{n}.json")) as args:
                found.append((json.load(args), os.path.join(self.folder, f"job-{n}.pdf")))
            n += 1
        return found


def assert_lp_arguments(arguments):
    # The job's name, the stored printer's queue on the local server, and
    # the file after "--": never through a shell.
    assert arguments[:5] == ["-t", "Document", "-d", PRINTER_QUEUE, "--"], arguments
    assert len(arguments) == 6 and re.fullmatch(r".*/tradvale-print-[^/]+\.pdf", arguments[5]), arguments


def type_like_a_person(s, field, text):
    """Types into the field one key at a time with a person's uneven pauses
    (well over a scanner's 50 ms), then Return after a look at the screen."""
    s.click(field)
    xdotool(s, "key", "--clearmodifiers", "ctrl+a")
    xdotool(s, "key", "--clearmodifiers", "BackSpace")
    pauses = (0.14, 0.21, 0.11, 0.26, 0.17, 0.35, 0.12, 0.19)
    for i, ch in enumerate(text):
        xdotool(s, "type", "--delay", "0", ch)
        time.sleep(pauses[i % len(pauses)])
    wait_until("the field to hold what was typed", lambda: s.text_of(field) == text, timeout=10)
    time.sleep(0.4)
    xdotool(s, "key", "Return")


def sign_in_as_cashier(s, before_launch=None):
    # The wedge's key gaps go to the program's log, for a failing run.
    s.env["QT_LOGGING_RULES"] = "tradvale.wedge.debug=true"
    s.store_onboarding_done()
    if before_launch:
        before_launch()
    s.launch()
    s.wait_for_marketplace_home()
    s.click(s.wait_for(*SIGN_IN))
    s.type_into(s.wait_for(*EMAIL), CASHIER[0])
    s.type_into(s.wait_for(*PASSWORD), CASHIER[1], hidden=True)
    s.click(s.wait_for(*LOGIN))
    s.wait_for_business_home()


def counter_sale():
    with Session("pos") as s:
        printer = None

        def store_printer():
            nonlocal printer
            printer = StandInPrinter(s)

        sign_in_as_cashier(s, store_printer)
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
        assert "scanned" not in log_since(s, heard), "a hand-typed code was taken for a scan"
        assert not in_cart(s, ONIONS), "a hand-typed code was taken for a scan"

        # A search adds the second item.
        s.type_into(search, "Onions")
        s.click(s.wait_for("push button", "Add " + ONIONS))
        wait_until("the searched line", lambda: in_cart(s, ONIONS), timeout=30)

        # The customer and her voucher: 1,200 + 900 = 2,100.00, VAT 7.5 %
        # 157.50, the voucher pays at most half of 2,257.50 and holds 500.00.
        # The code is typed as a person types it and sent with Return: the
        # field applies it, and the scanner, listening on the same keys, takes
        # none of it for a barcode.
        s.type_into(s.wait_for("text", "Search by phone or name..."), "Halima")
        s.click(s.wait_for(None, "Halima Bello"))
        heard = log_size(s)
        type_like_a_person(s, s.wait_for("text", "Voucher Code"), "GLV-HALIMA")
        s.wait_for("label", "Voucher Discount:")
        s.wait_for("label", "₦1757.50")
        assert "scanned" not in log_since(s, heard), "the typed voucher code was taken for a scan"
        assert not s.shows("label", "Product Not Found"), "the typed voucher code was looked up as a barcode"

        # The stored printer refuses the job: the receipt is offered as a PDF
        # file, and declining it keeps the sale.
        printer.refuse(True)
        s.click(s.wait_for("push button", "Submit Checkout"))
        s.wait_for("push button", "Save PDF")
        s.click(s.wait_for("push button", "Cancel"))
        s.wait_for("label", "Cart is empty")
        jobs = printer.jobs()
        assert len(jobs) == 1, jobs
        assert_lp_arguments(jobs[0][0])
        printer.refuse(False)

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

        # This time the printer takes the receipt: no offer to save it, and
        # lp was given the 80 mm receipt of this sale.
        s.click(s.wait_for("push button", "Submit Checkout"))
        s.wait_for("label", "Cart is empty")
        jobs = wait_until("the second print job", lambda: len(printer.jobs()) == 2 and printer.jobs(), timeout=30)
        assert not s.shows("push button", "Save PDF"), "a printed receipt was offered as a file too"
        arguments, pdf = jobs[1]
        assert_lp_arguments(arguments)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
        assert size and abs(float(size.group(1)) - 226.77) < 0.5, info
        assert re.search(r"Pages:\s+1\n", info), info
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        lines = [line.strip() for line in text.splitlines() if line.strip()]
        assert lines[0] == "Greenleaf Grocers" and lines[1] == "Sales Receipt", lines
        branches = {"Lekki": "12 Admiralty Way, Lekki, Lagos", "Ikeja": "4 Allen Avenue, Ikeja, Lagos",
                    "Ajah": "Ajah roundabout, Lagos"}
        branch = re.fullmatch(r"Branch: (\w+)", lines[2])
        assert branch and lines[3] == branches.get(branch.group(1)), lines
        assert any(re.fullmatch(r"Red Onions \(1 kg\)\s+1\s+₦900\.00", line) for line in lines), lines
        assert any(re.fullmatch(r"VAT \(7\.5%\)\s+₦67\.50", line) for line in lines), lines
        assert any(re.fullmatch(r"TOTAL\s+₦967\.50", line) for line in lines), lines

        sales = wait_until("both sales at the sandbox", lambda: len(recorded()) == 2 and recorded(), timeout=60)
        totals = sorted(r["order"]["total_amount"] for r in sales)
        assert totals == [96750, 175750], totals


if __name__ == "__main__":
    run([counter_sale])
