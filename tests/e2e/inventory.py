"""The merchant's catalogue against the sandbox: the Inventory tab shows the
sample business's listings and finds one by search; an adjustment of -2 from
its editor reaches the sandbox's ledger and stock; a price edited in the
editor changes the listing's row in place, and the moderators' rejection of
the edited listing shows as its "Rejected" badge with the reason; a category
and a subcategory are created; a stock recalculation is asked for; the
Suppliers tab adds a supplier, restocks 10 from it (the history lists the
restock, the sandbox's stock grows) and clears its e-mail address, all
reaching the sandbox through the push. A new product with a picture picked in the file dialog, a package
and stock on both branches reaches the sandbox with its uploaded picture. As
Greenleaf's sales representative, the catalogue lists only the
listings that pay a commission, "Copy Link" puts the exact referral link on
the clipboard, and the QR dialog shows the image the sandbox drew for it."""

import os
import struct
import subprocess
import time
import urllib.parse
import urllib.request
import zlib

from harness import Session, run, wait_until

import business_support as b

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
SALES_REP = ("salesrep@tradvale.test", "SalesRep#2024")
GREENLEAF = "biz-greenleaf-0001"


def open_tab(s, label):
    entries = wait_until(f'the "{label}" navigation entry', lambda: [
        n for n in s.find_all(None, label) if n.getRoleName() in ("push button", "list item", "page tab", "menu item")])
    # Pressed as a screen reader does: in a window a little shorter than
    # the rail's entries, the last one lies partly under the rail's footer,
    # and a click at its middle landed on "Back to Marketplace" there.
    s.press(entries[0])


def sandbox_rows(s, collection):
    status, reply = s.sandbox.call("GET", f"/__sandbox/rows/{collection}?business_id={GREENLEAF}")
    assert status == 200, reply
    return reply["data"] if isinstance(reply, dict) else reply


def click_named(s, name):
    """The clickable control of that name (a card, a row or a button)."""
    s.click(wait_until(f'a control named "{name}"', lambda: next(
        (n for n in s.find_all(None, name) if n.getRoleName() in ("push button", "list item")), None)))


def listing_row(s, listing_id):
    return next(r for r in sandbox_rows(s, "listings") if r["id"] == listing_id)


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
        # It took the units from the primary branch, the dialog's default.
        primary = next(r["id"] for r in sandbox_rows(s, "locations") if r.get("is_primary"))
        adjustment = next(r for r in sandbox_rows(s, "inventory_ledger")
                          if r.get("listing_id") == listing["id"] and r.get("type") == "ADJUSTMENT"
                          and r.get("quantity_delta") == -2)
        assert adjustment.get("location_id") == primary, adjustment
        stock_before = {e["location_id"]: e["quantity"] for e in listing["store_stocks"]}
        adjusted = {e["location_id"]: e["quantity"] for e in listing_row(s, listing["id"])["store_stocks"]}
        assert adjusted == {**stock_before, primary: stock_before[primary] - 2}, (stock_before, adjusted)

        # The price edited in the editor: the sandbox holds it in minor units
        # and the list's row shows it without being rebuilt.
        price = s.scroll_to("text", "Selling Price (e.g. 50.00)", within=s.wait_for("text", "Listing Name *"))
        s.type_into(price, "1250.75")
        s.click(s.wait_for("push button", "Save Listing"))
        wait_until("the new price at the sandbox", lambda: listing_row(s, listing["id"]).get("selling_price") == 125075,
                   timeout=60)
        # A price edit sends no stock per branch: the adjusted figure stays.
        assert {e["location_id"]: e["quantity"] for e in listing_row(s, listing["id"])["store_stocks"]} == adjusted
        s.wait_for("push button", "Recalculate Stock")
        wait_until("the row's new price", lambda: any("1,250.75" in (n.name or "") for n in s.find_all("label")), timeout=30)

        # The edit sent the listing back to review, and the marketplace's
        # moderators reject it: after a sync its card carries the "Rejected"
        # badge, which opens the reason.
        assert listing_row(s, listing["id"])["approval_status"] == "PENDING"
        reason = "The photos show another product."
        status, reply = s.sandbox.call("POST", f"/__sandbox/listings/{listing['id']}/review",
                                       {"status": "REJECTED", "reason": reason})
        assert status == 200, reply
        open_tab(s, "Settings")
        s.click(s.wait_for("push button", "Sync Now"))
        open_tab(s, "Inventory")
        search = s.wait_for("text", "Search listings")
        if s.text_of(search) != "Roma Tomatoes":
            s.type_into(search, "Roma Tomatoes")
        # The search leaves this one card: the other rejected listings of the
        # sample business are filtered out.
        s.click(wait_until('the "Rejected" badge', lambda: next(iter(s.find_all("push button", "Rejected")), None),
                           timeout=60))
        s.wait_for("dialog", "Listing Rejected")
        wait_until("the reason in the dialog", lambda: any(
            n.name and n.name.startswith("Reason: " + reason) for n in s.find_all("label")), timeout=30)
        s.click(s.wait_for("push button", "OK"))
        s.wait_gone("dialog", "Listing Rejected")

        s.click(s.wait_for("push button", "Recalculate Stock"))
        wait_until("the recalculation at the sandbox", lambda: any(
            e.get("method") == "POST" and e.get("path") == "/api/inventory/recalculate" and e.get("status") == 200
            for e in s.sandbox.requests()), timeout=30)

        # A category of the business's own, then a subcategory under it.
        s.click(s.wait_for("page tab", "Categories"))
        s.click(s.wait_for("push button", "Add Category"))
        s.type_into(s.wait_for("text", "Category Name *"), "Spices")
        s.click(s.wait_for("push button", "Create"))
        wait_until("the category at the sandbox", lambda: any(
            r.get("name") == "Spices" for r in sandbox_rows(s, "categories")), timeout=60)
        spices = next(r for r in sandbox_rows(s, "categories") if r.get("name") == "Spices")
        s.click(s.wait_for("page tab", "Subcategories"))
        s.click(s.wait_for("push button", "Add Subcategory"))
        b.pick(s, "Parent Category *", "Spi", "Spices")
        s.type_into(s.wait_for("text", "Subcategory Name *"), "Peppers")
        s.click(s.wait_for("push button", "Create"))
        wait_until("the subcategory at the sandbox", lambda: any(
            r.get("name") == "Peppers" and r.get("category_id") == spices["id"]
            for r in sandbox_rows(s, "subcategories")), timeout=60)

        open_tab(s, "Suppliers")
        s.click(s.wait_for("push button", "Add Supplier"))
        s.type_into(s.wait_for("text", "Supplier Name *"), "Harmattan Farms")
        s.type_into(s.wait_for("text", "Email (Optional)"), "orders@harmattan.test")
        s.click(s.wait_for("push button", "Save"))
        wait_until("the new supplier at the sandbox", lambda: any(
            r.get("name") == "Harmattan Farms" and r.get("email") == "orders@harmattan.test" and r.get("phone") is None
            for r in sandbox_rows(s, "suppliers")), timeout=60)

        # Restocked with 10 from the supplier.
        bought = listing_row(s, listing["id"])["total_quantity_bought"]
        click_named(s, "Harmattan Farms")
        s.click(s.wait_for("push button", "Restock from Supplier"))
        b.pick(s, "Item to Restock *", "Roma", "Roma Tomatoes (1 kg)")
        b.pick(s, "Receiving Store Branch *", "Lek", "Lekki")
        s.type_into(s.wait_for("text", "Quantity Received *"), "10")
        s.type_into(s.wait_for("text", "Unit Cost Price *"), "450")
        s.click(s.wait_for("push button", "Confirm Restock"))
        wait_until("the restock in the sandbox's ledger", lambda: any(
            r.get("listing_id") == listing["id"] and r.get("quantity_delta") == 10 and r.get("type") != "ADJUSTMENT"
            for r in sandbox_rows(s, "inventory_ledger")), timeout=60)
        wait_until("the sandbox's stock", lambda: listing_row(s, listing["id"])["total_quantity_bought"] == bought + 10,
                   timeout=30)
        s.click(s.wait_for("push button", "View Restock History"))
        s.wait_for("label", "Roma Tomatoes (1 kg)")
        s.click(s.wait_for("push button", "Back"))

        # The supplier's e-mail address cleared: cleared at the sandbox too.
        if not s.shows("push button", "Edit Supplier"):
            click_named(s, "Harmattan Farms")
        s.click(s.wait_for("push button", "Edit Supplier"))
        s.type_into(s.wait_for("text", "Email (Optional)"), "")
        s.click(s.wait_for("push button", "Save Changes"))
        wait_until("the cleared e-mail at the sandbox", lambda: any(
            r.get("name") == "Harmattan Farms" and not r.get("email") for r in sandbox_rows(s, "suppliers")), timeout=60)
        assert s.quit_app() == 0


def clipboard(s):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=s.env, capture_output=True, text=True,
                          timeout=20).stdout


def sales_rep_catalogue():
    with Session("inventory-rep") as s:
        s.store_signed_in_session(s.sandbox.login(*SALES_REP))
        s.launch()
        s.wait_for_marketplace_home()
        b.switch_from_marketplace(s, b.GREENLEAF[1])
        s.wait_for_business_home()
        open_tab(s, "Listings")
        s.wait_for("label", "Affiliate Products Marketplace")

        # Only the public listings that pay a commission.
        listings = [r for r in sandbox_rows(s, "listings") if r.get("is_public") and not r.get("deleted_at")]
        paying = next(r for r in listings if (r.get("affiliate_price") or 0) > 0)
        unpaid = next(r for r in listings if not r.get("affiliate_price"))
        search = s.wait_for("text", "Search affiliate products")
        s.type_into(search, paying["name"])
        s.wait_for("push button", f"Copy Link {paying['name']}")
        s.type_into(search, unpaid["name"])
        s.wait_for("label", "No affiliate products available for promotion yet.")
        assert not s.shows("push button", f"Copy Link {unpaid['name']}")
        s.type_into(search, paying["name"])

        # The exact link: the store's own address, the listing, the code.
        authority = urllib.parse.urlsplit(s.sandbox.origin).netloc
        link = f"https://greenleaf.{authority}/p/{paying['id']}?ref=REP-GREENLEAF"
        s.click(s.wait_for("push button", f"Copy Link {paying['name']}"))
        wait_until("the link on the clipboard", lambda: clipboard(s) == link, timeout=30)

        # The promotion sheet is dragged up to the QR button, whose dialog
        # shows the sandbox's image of that link.
        s.click(s.wait_for("push button", f"Promote {paying['name']}"))
        s.click(drag_up_to(s, "push button", "QR Code", s.wait_for("label", "Your Sales Earnings Potential")))
        s.wait_for(None, f"QR Code: {paying['name']}")
        wait_until("the QR image from the sandbox", lambda: any(
            e.get("path") == "/v1/create-qr-code/" and e.get("status") == 200
            and urllib.parse.parse_qs(e.get("query", "")).get("data") == [link] for e in s.sandbox.requests()),
            timeout=30)
        assert s.quit_app() == 0


def drag_up_to(s, role, name, within):
    """Drags the content under `within` upwards, as a finger or a held mouse
    button does, until the wanted control comes into the window."""
    x, y, width, height = s._extents(within)
    x += width // 2

    def shown_or_drag():
        found = s.find_all(role, name)
        if not found:
            for step in (["mousemove", "--sync", str(x), str(y + 120)], ["mousedown", "1"],
                         ["mousemove", "--sync", str(x), str(y + 60)], ["mousemove", "--sync", str(x), str(y)],
                         ["mouseup", "1"]):
                subprocess.run(["xdotool", *step], env=s.env, check=True, timeout=20)
        return (found or [None])[0]

    return wait_until(f'{role} "{name}" to come into view', shown_or_drag, timeout=60, interval=0.6)


def write_png(path, width=48, height=32, rgb=(0x2E, 0x7D, 0x32)):
    """A small solid picture, written without any imaging library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def a_new_product_with_picture_package_and_two_branches():
    with Session("inventory-new") as s:
        picture = os.path.join(s.root, "crate.png")
        write_png(picture)
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        open_tab(s, "Inventory")
        s.click(s.wait_for("push button", "Add Listing"))

        form = s.wait_for("text", "Listing Name *")

        def scroll_to(role, name):
            # The wheel turns over whichever field of the form is on screen.
            return s.scroll_to(role, name, within=s.find_all("text")[-1])

        b.pick(s, "Global Category *", "Groc", "Groceries")
        b.pick(s, "Global Subcategory *", "Fresh", "Fresh Produce")
        s.type_into(form, "Harvest Crate")
        # The packages model starts with one package to fill.
        b.pick(s, "Pricing Model", "Pack", "Packages / Tiers")
        s.type_into(scroll_to("text", "Package Name"), "Family Crate")
        s.type_into(scroll_to("text", "Package Price"), "4500")

        # Stock on both of Greenleaf's branches (the first is ticked already).
        for branch, quantity in (("Lekki", "7"), ("Ikeja", "5")):
            box = scroll_to("check box", f"Stock at {branch}")
            import pyatspi  # only once the session's accessibility bus runs
            if not box.getState().contains(pyatspi.STATE_CHECKED):
                s.click(box)
            s.type_into(scroll_to("text", f"Stock quantity at {branch}"), quantity)

        # The picture comes from the file dialog.
        s.click(scroll_to("push button", "Add Media (Max 5 images, 1 video)"))
        s.wait_for(None, "Choose a picture")
        s.type_into(s.wait_for("text", "File name:"), picture)
        subprocess.run(["xdotool", "key", "Return"], env=s.env, check=True, timeout=20)
        s.wait_gone("dialog", "Choose a picture")
        # The picture is copied into the program's own folder under a new name;
        # its chip sits above the "Is Public" switch.
        s.scroll_to("label", "Is Public", within=s.wait_for("push button", "Add Media (Max 5 images, 1 video)"))
        wait_until("the picture's chip", lambda: any(
            n.name.startswith("Remove ") and n.name.endswith(".png") for n in s.find_all("push button")), timeout=60)

        s.click(s.wait_for("push button", "Save Listing"))

        def arrived():
            return next((r for r in sandbox_rows(s, "listings")
                         if r.get("name") == "Harvest Crate" and (r.get("media_urls") or [])), None)
        row = wait_until("the new product at the sandbox with its picture", arrived, timeout=90)
        assert row["pricing_model"] == "PACKAGES_TIER", row
        assert [(p.get("name"), p.get("price")) for p in row["packages"]] == [("Family Crate", 450000)], row["packages"]
        assert all(u.startswith("http") and "/media/uploads/" in u for u in row["media_urls"]), row["media_urls"]
        branches = {l["id"]: l["name"] for l in sandbox_rows(s, "locations")}
        stock = sorted((branches.get(e.get("location_id"), "?"), e.get("quantity")) for e in row["store_stocks"])
        assert [q for _, q in stock] in ([5, 7], [7, 5]) and all(n != "?" for n, _ in stock), stock
        picture_path = urllib.parse.urlsplit(row["media_urls"][0]).path
        with urllib.request.urlopen(s.sandbox.origin + picture_path, timeout=10) as reply:
            assert reply.status == 200 and reply.read().startswith(b"\x89PNG")
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([catalogue_and_suppliers, a_new_product_with_picture_package_and_two_branches, sales_rep_catalogue])
