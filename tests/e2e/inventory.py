"""The merchant's catalogue against the sandbox: the Inventory tab shows the
sample business's listings and finds one by search; an adjustment of -2 from
its editor reaches the sandbox's ledger and stock; a stock recalculation is
asked for; the Suppliers tab adds a supplier that reaches the sandbox through
the push."""

from harness import Session, run, wait_until

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
GREENLEAF = "biz-greenleaf-0001"


def open_tab(s, label):
    entries = wait_until(f'the "{label}" navigation entry', lambda: [
        n for n in s.find_all(None, label) if n.getRoleName() in ("push button", "list item", "page tab", "menu item")])
    s.click(entries[0])


def sandbox_rows(s, collection):
    status, reply = s.sandbox.call("GET", f"/__sandbox/rows/{collection}?business_id={GREENLEAF}")
    assert status == 200, reply
    return reply["data"] if isinstance(reply, dict) else reply


def catalogue_and_suppliers():
    with Session("inventory") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()

        open_tab(s, "Inventory")
        s.wait_for("push button", "Recalculate Stock")
        search = s.wait_for("text", "Search listings")
        s.type_into(search, "Roma Tomatoes")
        s.wait_for("label", "Roma Tomatoes (1 kg)")

        # An adjustment of -2 (the default reason takes stock away) reaches the
        # sandbox's ledger and its stock.
        listing = next(r for r in sandbox_rows(s, "listings") if r.get("name") == "Roma Tomatoes (1 kg)")
        bought = listing["total_quantity_bought"]
        s.click(s.wait_for("push button", "Listing actions for Roma Tomatoes (1 kg)"))
        s.click(s.wait_for("menu item", "Edit"))
        s.click(s.wait_for("push button", "Adjust Stock"))
        s.type_into(s.wait_for("text", "Quantity (e.g. 5)"), "2")
        s.click(s.wait_for("push button", "Apply Adjustment"))
        wait_until("the adjustment in the sandbox's ledger", lambda: any(
            r.get("listing_id") == listing["id"] and r.get("type") == "ADJUSTMENT" and r.get("quantity_delta") == -2
            for r in sandbox_rows(s, "inventory_ledger")), timeout=60)
        assert next(r for r in sandbox_rows(s, "listings") if r["id"] == listing["id"])["total_quantity_bought"] == bought - 2
        s.click(s.wait_for("push button", "Back"))

        s.click(s.wait_for("push button", "Recalculate Stock"))
        wait_until("the recalculation at the sandbox", lambda: any(
            e.get("method") == "POST" and e.get("path") == "/api/inventory/recalculate" and e.get("status") == 200
            for e in s.sandbox.requests()), timeout=30)

        open_tab(s, "Suppliers")
        s.click(s.wait_for("push button", "Add Supplier"))
        s.type_into(s.wait_for("text", "Supplier Name *"), "Harmattan Farms")
        s.click(s.wait_for("push button", "Save"))
        wait_until("the new supplier at the sandbox", lambda: any(
            r.get("name") == "Harmattan Farms" and r.get("phone") is None for r in sandbox_rows(s, "suppliers")), timeout=60)
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([catalogue_and_suppliers])
