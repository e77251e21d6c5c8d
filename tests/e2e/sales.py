"""Customers, sales representatives and the sales dashboard as Greenleaf's
owner: the customers tab lists the sample customers once the sandbox has the
sync and adds a registered user; a representative is paid from the business
wallet with the mailed code, another in cash with the permit code they
generated; the default range shows the sandbox's totals and a range of today
the local ones. As the representative, the dashboard shows only their own
sales."""

import datetime
import re

from harness import Session, run, wait_until

import business_support as b

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
SALES_REP = ("salesrep@tradvale.test", "SalesRep#2024")
GREENLEAF = "biz-greenleaf-0001"
REP_STAFF_ID = "stf-greenleaf-salesrep"


def sign_in(s, account):
    s.store_onboarding_done()
    s.launch()
    s.wait_for_marketplace_home()
    s.click(s.wait_for("push button", "Sign In"))
    s.type_into(s.wait_for("text", "E-mail/Username"), account[0])
    s.type_into(s.wait_for("password text", None), account[1], hidden=True)
    s.click(s.wait_for("push button", "Login"))
    s.wait_for_business_home()


def money(minor):
    return "₦{:,.2f}".format(minor / 100)


def sandbox_token(s, account):
    session = s.sandbox.login(*account)
    status, reply = s.sandbox.call("POST", "/api/business/switch", {"business_id": GREENLEAF},
                                   token=session["access_token"])
    assert status == 200, reply
    return reply["access_token"]


def sandbox_metrics(s, account, start, end):
    token = sandbox_token(s, account)
    query = "start_date={}&end_date={}".format(start.strftime("%Y-%m-%dT%H:%M:%SZ"), end.strftime("%Y-%m-%dT%H:%M:%SZ"))
    status, reply = s.sandbox.call("GET", "/api/business-orders/sales?page=1&limit=10&" + query, token=token)
    assert status == 200, reply
    return reply["data"]["metrics"]


def requested(s, path):
    return [r for r in s.sandbox.requests() if str(r.get("path", "")).startswith(path)]


def customers():
    with Session("sales-customers") as s:
        sign_in(s, MERCHANT)
        s.click(s.wait_for("push button", "Customers"))
        wait_until("the customer sync", lambda: requested(s, "/api/business-customers/sync"), timeout=60)
        s.wait_for(None, "Halima Bello")
        s.wait_for(None, "Ada Okafor")

        s.click(s.wait_for("push button", "Add Customer"))
        s.type_into(s.wait_for("text", "Search by phone or email"), "tola@")
        s.click(s.wait_for("push button", "Search users"))
        s.click(s.wait_for("push button", "Add Tola Bankole"))
        s.wait_for("label", "Customer added successfully")
        s.wait_for(None, "Tola Bankole")


def permit_pin_from_the_representative(s):
    """The representative signs in, takes a payout permit PIN on the Revenue
    tab and signs out again: the PIN as the screen shows it."""
    sign_in(s, SALES_REP)
    s.click(s.wait_for("push button", "Revenue"))
    s.click(s.wait_for("push button", "Generate Payout Permit PIN"))
    shown = wait_until("the permit PIN", lambda: next(
        (n.name for n in s.find_all(None) if re.fullmatch(r"Permit PIN \d{6}", n.name or "")), None), timeout=60)
    wait_until("its countdown", lambda: any(
        re.fullmatch(r"Expires in 1[45]:\d\d", n.name or "") for n in s.find_all("label")), timeout=30)
    pin = shown.split()[-1]
    b.choose_in_avatar_menu(s, "Logout")
    s.wait_for_marketplace_home()
    return pin


def payouts():
    with Session("sales-payouts") as s:
        pin = permit_pin_from_the_representative(s)

        s.click(s.wait_for("push button", "Sign In"))
        s.type_into(s.wait_for("text", "E-mail/Username"), MERCHANT[0])
        s.type_into(s.wait_for("password text", None), MERCHANT[1], hidden=True)
        s.click(s.wait_for("push button", "Login"))
        s.wait_for_business_home()
        s.click(s.wait_for("push button", "Sales Rep"))

        # Wallet: the code the sandbox mailed to the administrator.
        s.click(s.wait_for("push button", "Pay Bisi Adeyemi"))
        s.click(s.wait_for("push button", "Pay via Business Wallet"))
        field = s.wait_for("text", "OTP Code")

        def mailed():
            mail = s.sandbox.call("GET", "/__sandbox/mail")[1]["data"]
            found = [re.search(r"(\d{6})", m["link"]) for m in mail if "Payout" in m["subject"]]
            return found[-1].group(1) if found else None
        s.type_into(field, wait_until("the mailed payout code", mailed, timeout=30))
        s.click(s.wait_for("push button", "Confirm"))
        s.wait_gone("push button", "Pay Bisi Adeyemi", timeout=60)

        # Cash: the PIN the representative took in the app.
        s.click(s.wait_for("push button", "Pay Kwame Mensah"))
        s.click(s.wait_for("push button", "Pay Manually (Cash)"))
        s.type_into(s.wait_for("text", "OTP Code"), pin)
        s.click(s.wait_for("push button", "Confirm"))
        s.wait_gone("push button", "Pay Kwame Mensah", timeout=60)
        methods = [p["method"] for p in s.sandbox.call("GET", f"/__sandbox/rows/staff_payouts?business_id={GREENLEAF}")[1]["data"]]
        assert methods == ["wallet", "manual"], methods


def dashboard():
    with Session("sales-dashboard") as s:
        sign_in(s, MERCHANT)
        # The local tables hold today's sales once the pull has run.
        wait_until("the sales pull", lambda: requested(s, "/api/business-orders/sales"), timeout=90)
        now = datetime.datetime.now(datetime.timezone.utc)
        s.click(s.wait_for("push button", "Sales"))
        s.wait_for("label", "Sales Dashboard")
        metrics = sandbox_metrics(s, MERCHANT, now - datetime.timedelta(days=30), now + datetime.timedelta(minutes=5))
        s.wait_for("label", "Total Revenue " + money(metrics["total_sales"]), timeout=60)
        s.wait_for("label", "Total Orders {}".format(metrics["order_count"]))

        # Today alone: the local tables. The sandbox's three sales of today.
        today = datetime.datetime.now()
        pill = [n for n in s.find_all("push button") if n.name.startswith("Date range ")][0]
        s.click(pill)
        cell = s.wait_for("push button", today.strftime("%B ") + str(today.day) + today.strftime(", %Y"))
        s.click(cell)
        s.click(cell)
        s.click(s.wait_for("push button", "Save"))
        s.wait_for("push button", "Date range " + today.strftime("%b %d - %b %d"))
        midnight = datetime.datetime(today.year, today.month, today.day).astimezone(datetime.timezone.utc)
        local = sandbox_metrics(s, MERCHANT, midnight, midnight + datetime.timedelta(days=1))
        s.wait_for("label", "Total Orders {}".format(local["order_count"]), timeout=60)
        s.wait_for("label", "Total Revenue " + money(local["total_sales"]))


def representative():
    with Session("sales-representative") as s:
        sign_in(s, SALES_REP)
        now = datetime.datetime.now(datetime.timezone.utc)
        s.click(s.wait_for("push button", "Sales"))
        s.wait_for("label", "My Referral Sales & Earnings")
        metrics = sandbox_metrics(s, SALES_REP, now - datetime.timedelta(days=30), now + datetime.timedelta(minutes=5))
        s.wait_for("label", "Referral Orders {}".format(metrics["order_count"]), timeout=60)
        s.wait_for("label", "Referral Sales " + money(metrics["total_sales"]))


if __name__ == "__main__":
    run([customers, payouts, dashboard, representative])
