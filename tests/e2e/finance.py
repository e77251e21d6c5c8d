"""The seller's money against the sandbox: a campaign launched for a
published listing and ad credit funded with the e-mailed code; the wholesale
hub opened from the inventory, its terms saved and its price list saved as a
PDF that lists the wholesale listings."""

import glob
import os
import subprocess

from harness import Session, run, wait_until

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
GREENLEAF = "biz-greenleaf-0001"


def open_tab(s, label):
    entries = wait_until(f'the "{label}" navigation entry', lambda: [
        n for n in s.find_all(None, label) if n.getRoleName() in ("push button", "list item", "page tab", "menu item")])
    s.click(entries[0])


def rows(s, collection):
    status, reply = s.sandbox.call("GET", f"/__sandbox/rows/{collection}")
    assert status == 200, reply
    return reply["data"] if isinstance(reply, dict) else reply


def credit(s):
    return s.sandbox.call("GET", "/__sandbox/ad-funding")[1]["data"]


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
        assert s.quit_app() == 0


def wholesale_price_list():
    with Session("finance-wholesale") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        open_tab(s, "Inventory")
        s.click(s.wait_for("push button", "Wholesale Price List & Link"))
        s.wait_for("label", "UNIQUE WHOLESALE LINK")

        terms = s.wait_for("text", "Wholesale Terms & Conditions")
        s.type_into(terms, "Cash on delivery.")
        s.click(s.wait_for("push button", "Save Settings"))
        wait_until("the saved terms at the sandbox", lambda: any(
            r.get("id") == GREENLEAF and r.get("wholesale_terms") == "Cash on delivery."
            for r in rows(s, "business_settings")), timeout=30)

        # No share sheet here: the list is offered to be saved.
        s.click(s.wait_for("push button", "Save PDF"))
        s.click(s.wait_for("push button", "Save", timeout=60))
        saved = wait_until("the saved price list", lambda: glob.glob(
            os.path.join(s.home, "**", "greenleaf_wholesale_pricelist.pdf"), recursive=True), timeout=60)
        text = subprocess.run(["pdftotext", saved[0], "-"], capture_output=True, text=True, check=True).stdout
        assert "OFFICIAL WHOLESALE PRICE LIST" in text, text[:400]
        assert "Roma Tomatoes (1 kg)" in text, text[:400]
        assert "Terms & Conditions: Cash on delivery." in text, text[:400]
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([campaigns_and_credit, wholesale_price_list])
