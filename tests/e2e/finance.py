"""The seller's money against the sandbox: a campaign launched for a
published listing and ad credit funded with the e-mailed code and on the
hosted payment page; the wholesale hub opened as a sheet over the inventory,
scrolled by the mouse wheel, its terms saved and its price list saved as a PDF
that lists the wholesale listings (one of their photos too slow to wait for),
then closed back to the inventory; an NG payout bank added and
verified with its code, and a withdrawal that the sandbox debits with its
fee, once however quickly "Submit Request" is pressed twice."""

import glob
import os
import subprocess

from harness import Session, run, wait_until
from inventory import open_tab

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
GREENLEAF = "biz-greenleaf-0001"


def in_sheet(s, role, name, within, down=True, margin=24):
    """The mouse wheel turned over `within` until the control lies wholly in
    the sheet's scrolling part: below the sheet's subtitle and above its
    bottom edge. A control scrolled under the sheet's title, or past its top
    over the page beneath, still has its middle inside the window, where a
    click would land on something else."""
    top_label = s.wait_for("label", "Secret Wholesale Link & PDF Price List")
    x, y, width, height = s._extents(within)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2)],
                   env=s.env, check=True, timeout=20)

    def inside_or_scroll():
        top = sum(s._extents(top_label)[1::2])
        _, fy, _, fh = s._frame_extents(s._application())
        for node in s.find_all(role, name):
            _, ny, _, nh = s._extents(node)
            if ny >= top and ny + nh <= fy + fh - margin:
                return node
        subprocess.run(["xdotool", "click", "5" if down else "4"], env=s.env, check=True, timeout=20)
        return None
    return wait_until(f'{role} "{name}" to scroll into the sheet', inside_or_scroll, interval=0.4)


def rows(s, collection):
    status, reply = s.sandbox.call("GET", f"/__sandbox/rows/{collection}")
    assert status == 200, reply
    return reply["data"] if isinstance(reply, dict) else reply


def credit(s):
    return s.sandbox.call("GET", "/__sandbox/ad-funding")[1]["data"]


def pay_on_hosted_page(s):
    """Presses "Pay" on the sandbox's payment page: Tab reaches it."""
    s.wait_for(None, "Complete Payment", timeout=60)
    wait_until("the payment page to load", lambda: not s.shows(None, "Loading payment page"), timeout=60)
    s.press_on_web_page(tabs=1)


def campaigns_and_credit():
    with Session("finance-ads") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        open_tab(s, "Ad Campaigns")
        s.wait_for(None, "Ad Credit Balance: ₦7,500.00")

        # The defaults launch for the first published listing.
        s.click(s.wait_for("push button", "New Campaign"))
        s.click(s.wait_for("push button", "Launch Campaign"))
        launched = wait_until("the launched campaign at the sandbox", lambda: [
            c for c in s.sandbox.call("GET", "/__sandbox/campaigns")[1]["data"]
            if c.get("business_id") == GREENLEAF and c.get("daily_budget") == 1000 and c.get("bid_amount") == 10],
            timeout=30)
        assert len(launched) == 1, launched

        # Wallet funding: 25.00, then the code from the "e-mail".
        s.click(s.wait_for("push button", "Fund"))
        s.type_into(s.wait_for("text", "Amount (NGN)"), "25.00")
        s.click(s.wait_for("push button", "Continue"))
        code = wait_until("the e-mailed code", lambda: next(
            (f["code"] for f in credit(s) if f.get("kind") == "wallet" and f.get("state") == "PENDING"), None))
        s.type_into(s.wait_for("text", "OTP"), code)
        s.click(s.wait_for("push button", "Verify & Fund"))
        s.wait_for(None, "Ad Credit Balance: ₦7,525.00", timeout=30)

        # Gateway funding: 40.00 paid on the hosted payment page.
        s.click(s.wait_for("push button", "Fund"))
        s.click(s.wait_for("radio button", "Gateway"))
        s.type_into(s.wait_for("text", "Amount (NGN)"), "40.00")
        s.click(s.wait_for("push button", "Continue"))
        pay_on_hosted_page(s)
        s.wait_for(None, "Ad Credit Balance: ₦7,565.00", timeout=60)
        paid = [f for f in credit(s) if f.get("kind") == "gateway"]
        assert [(f["amount_cents"], f["state"]) for f in paid] == [(4000, "DONE")], paid
        token = s.sandbox.login(*MERCHANT)["access_token"]
        balance = s.sandbox.call("GET", "/api/ad-campaigns/balance", token=token)[1]["data"]["balance_cents"]
        assert balance == 756500, balance
        assert s.quit_app() == 0


def wholesale_price_list():
    with Session("finance-wholesale") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        open_tab(s, "Inventory")
        opener = s.wait_for("push button", "Wholesale Price List & Link")
        s.click(opener)
        # A sheet over the inventory, which stays beneath it.
        s.wait_for("label", "UNIQUE WHOLESALE LINK")
        s.wait_for("push button", "Close")
        assert s.shows("push button", "Recalculate Stock"), s.dump_tree()

        # The wheel scrolls the sheet's content.
        print_button = s.wait_for("push button", "Print")
        before = s._extents(print_button)[1]
        terms = in_sheet(s, "text", "Wholesale Terms & Conditions", print_button)
        assert s._extents(print_button)[1] < before, (before, s._extents(print_button))
        s.type_into(terms, "Cash on delivery.")
        s.click(in_sheet(s, "push button", "Save Settings", terms))
        wait_until("the saved terms at the sandbox", lambda: any(
            r.get("id") == GREENLEAF and r.get("wholesale_terms") == "Cash on delivery."
            for r in rows(s, "business_settings")), timeout=30)

        # No print server runs here: "Print" says so and prints nothing.
        s.click(in_sheet(s, "push button", "Print", terms, down=False))
        s.wait_for(None, "No printer is available to print the price list.", timeout=30)

        # No share sheet here: the list is offered to be saved, in the
        # documents folder.
        os.makedirs(os.path.join(s.home, "Documents"), exist_ok=True)
        s.click(in_sheet(s, "push button", "Save PDF", terms, down=False))
        # The save dialog takes the keyboard: the full path, then Enter.
        s.wait_for("push button", "Save", timeout=60)
        target = os.path.join(s.home, "Documents", "greenleaf_wholesale_pricelist.pdf")
        wait_until("the save dialog's window", lambda: subprocess.run(
            ["xdotool", "search", "--name", "Save PDF", "windowactivate", "--sync"], env=s.env,
            capture_output=True, timeout=20).returncode == 0, timeout=30)
        for step in (["key", "--clearmodifiers", "ctrl+a"], ["type", "--delay", "20", target], ["key", "Return"]):
            subprocess.run(["xdotool", *step], env=s.env, check=True, timeout=60)
        saved = wait_until("the saved price list", lambda: glob.glob(
            os.path.join(s.home, "**", "greenleaf_wholesale_pricelist.pdf"), recursive=True), timeout=60)
        text = subprocess.run(["pdftotext", saved[0], "-"], capture_output=True, text=True, check=True).stdout
        assert "OFFICIAL WHOLESALE PRICE LIST" in text, text[:400]
        assert "Roma Tomatoes (1 kg)" in text, text[:400]
        assert "Terms & Conditions: Cash on delivery." in text, text[:400]
        # Only what buyers can order is offered: not a pending or rejected
        # listing, nor a private one.
        for name in ("Red Palm Oil (1 L)", "Orange Juice (1 L)", "Table Water (12 x 75 cl)", "Smoothie Bottle"):
            assert name not in text, name
        # The camera-sized photos are in, shrunk; the one that came too late
        # left its row with the "No img" box.
        for name in ("Pineapple", "Watermelon", "Pawpaw"):
            assert name in text, name
        photos = {e["path"] for e in s.sandbox.requests() if e.get("path", "").startswith("/media/photos/lst-gl-")}
        assert len(photos) == 4, photos
        assert text.count("No img") == 1, text.count("No img")

        # Closed, the sheet leaves the inventory as it was.
        s.click(s.wait_for("push button", "Close"))
        s.wait_gone("label", "UNIQUE WHOLESALE LINK")
        assert s.shows("push button", "Recalculate Stock"), s.dump_tree()
        assert s.quit_app() == 0


def revenue(s):
    return s.sandbox.call("GET", "/__sandbox/revenue")[1]["data"]


def payout_bank_and_withdrawal():
    with Session("finance-revenue") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        open_tab(s, "Revenue")
        s.wait_for(None, "Available Balance ₦125,000.00", timeout=60)

        # An NG account: the bank from the list, the holder's name looked up.
        s.click(s.wait_for("push button", "+ Add Bank Account Now"))
        s.click(wait_until("the bank list", lambda: [
            n for n in s.find_all(None, "Bank Name") if n.getRoleName() == "combo box"], timeout=60)[0])
        s.click(s.wait_for(None, "GTBank"))
        s.type_into(s.wait_for("text", "Account Number / IBAN"), "0123456789")
        wait_until("the looked-up holder", lambda: s.text_of(s.wait_for("text", "Account Holder Name")) == "ADAEZE OKAFOR",
                   timeout=30)
        s.click(s.wait_for("push button", "Send Email OTP Code"))
        code = wait_until("the bank's code", lambda: next(
            (b["otp"] for b in (revenue(s) or {}).get("banks", []) if b.get("otp")), None), timeout=30)
        s.type_into(s.wait_for("text", "Verification OTP", timeout=30), code)
        s.click(s.wait_for("push button", "Verify Account"))
        s.wait_for(None, "Verified Single Account", timeout=30)

        # 500.00 with its fee of 15.00: the sandbox debits 515.00.
        before = next(w for w in revenue(s)["wallets"] if w["currency"] == "NGN")["balance_cents"]
        s.click(s.wait_for("push button", "Withdraw"))
        s.type_into(s.wait_for("text", "Amount (NGN)"), "500.00")
        s.wait_for(None, "NGN 15.00", timeout=30)
        s.click(s.wait_for("push button", "Submit Request"))
        # A second press at once, while the first is on its way: still one
        # withdrawal and one debit.
        subprocess.run(["xdotool", "click", "1"], env=s.env, check=True, timeout=20)
        wait_until("the debit at the sandbox", lambda: next(
            w for w in revenue(s)["wallets"] if w["currency"] == "NGN")["balance_cents"] == before - 51500, timeout=30)
        # The sheet closes when the first press's work is done; a second
        # request would have gone out by then.
        wait_until("the withdrawal sheet to close", lambda: not s.shows("push button", "Submit Request"), timeout=30)
        assert len([e for e in s.sandbox.requests() if e.get("method") == "POST" and "withdraw" in e.get("path", "")]) == 1
        assert len(revenue(s)["withdrawals"]) == 1
        assert next(w for w in revenue(s)["wallets"] if w["currency"] == "NGN")["balance_cents"] == before - 51500
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([campaigns_and_credit, wholesale_price_list, payout_bank_and_withdrawal])
