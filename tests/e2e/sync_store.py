"""What the sync paths read and write outside the program: its SQLite store
under the private HOME, its pull cursors in the preferences, and the
sandbox's record of what it applied."""

import json
import os
import signal
import sqlite3
import time
import uuid
from decimal import ROUND_HALF_UP, Decimal

from harness import E2EFailure, wait_until

MERCHANT = ("merchant@tradvale.test", "Merchant#2024")
BUSINESS = "biz-greenleaf-0001"
MERCHANT_ID = "usr-merchant-0001"
# What the pull asks for, each with its own cursor.
ENTITIES = ("categories", "subcategories", "listings", "locations", "staff", "suppliers", "inventory/ledger",
            "business/settings/sync")


def database_path(session):
    # Under ~/.local/share, which glob's "**" would not enter.
    found = [os.path.join(folder, "tradvale.db") for folder, _, files in os.walk(session.home) if "tradvale.db" in files]
    if len(found) != 1:
        raise E2EFailure(f"expected one store file under {session.home}, found {found}")
    return found[0]


def query(session, sql, args=()):
    """Rows of the program's store. Safe while the program runs: SQLite
    locks the file between processes, and a busy store is waited for."""
    connection = sqlite3.connect(database_path(session), timeout=10)
    try:
        return connection.execute(sql, args).fetchall()
    finally:
        connection.close()


def preferences(session):
    """The preferences as "group/key" -> value: QSettings writes a key with
    "/" as a key inside an INI section (a second "/" as "\\"), and quotes
    some values."""
    path = session.preferences_path()
    values = {}
    group = ""
    if not os.path.exists(path):
        return values
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("[") and line.endswith("]"):
            group = "" if line == "[General]" else line[1:-1]
        elif "=" in line:
            key, value = line.split("=", 1)
            value = value.strip()
            if len(value) >= 2 and value[0] == value[-1] == '"':
                value = value[1:-1]
            # A key holding "/" inside a section is written with "\".
            key = key.strip().replace("\\", "/")
            values[f"{group}/{key}" if group else key] = value
    return values


def cursors(session, business=BUSINESS):
    prefix = f"last_synced_{business}_"
    return {key[len(prefix):]: value for key, value in preferences(session).items()
            if key.startswith(prefix) and key[len(prefix):] in ENTITIES}


def sandbox_rows(sandbox, collection, business=BUSINESS):
    status, reply = sandbox.call("GET", f"/__sandbox/rows/{collection}?business_id={business}")
    if status != 200:
        raise E2EFailure(f"the sandbox has no rows of {collection}: {status} {reply}")
    return reply["data"]


def applied(sandbox):
    return sandbox.call("GET", "/__sandbox/applied")[1]["data"]


def add_rule(sandbox, **rule):
    status, reply = sandbox.call("POST", "/__sandbox/controls/rules", rule)
    if status != 200:
        raise E2EFailure(f"the sandbox refused the rule {rule}: {status} {reply}")


def held(sandbox):
    return sandbox.call("GET", "/__sandbox/controls/held")[1]["data"]


def clear_controls(sandbox):
    sandbox.call("DELETE", "/__sandbox/controls")


def kill_app(session):
    """Ends the program at once, as a crash or a pulled plug does: no quit
    handlers, nothing flushed."""
    os.killpg(session.app.pid, signal.SIGKILL)
    session.app.wait(timeout=20)
    session.app = None


def wait_for_first_pull(session):
    """Until the business home's first pull has stored its cursors (the
    entities the sample business has rows of) and asked for the sales."""
    wait_until("the first pull's cursors", lambda: {"categories", "listings", "locations", "staff", "suppliers",
                                                     "inventory/ledger"} <= set(cursors(session)), timeout=120)
    wait_until("the sales window request", lambda: any(
        str(e.get("path", "")).startswith("/api/business-orders/sales") for e in session.sandbox.requests()),
        timeout=60)


def queued(session):
    return query(session, "SELECT id, target_table, action, record_id FROM sync_queue ORDER BY id")


def _now():
    return int(time.time())


def seed_offline_changes(session):
    """Writes into the stopped program's store what a day offline leaves, each
    local row with its queue row and owner, as the program writes them: a new
    supplier, a renamed one, a deleted one, two restocks and a counter sale.
    Gives the ids the sandbox will know them by."""
    path = database_path(session)
    connection = sqlite3.connect(path, timeout=10)
    try:
        c = connection.cursor()
        live = [row[0] for row in c.execute(
            "SELECT id FROM suppliers WHERE business_id = ? AND deleted_at IS NULL ORDER BY id", (BUSINESS,))]
        listings = c.execute(
            "SELECT id, name, selling_price FROM listings WHERE business_id = ? AND deleted_at IS NULL "
            "AND approval_status = 'APPROVED' ORDER BY id LIMIT 2", (BUSINESS,)).fetchall()
        location = c.execute("SELECT id FROM locations WHERE business_id = ? AND deleted_at IS NULL ORDER BY id LIMIT 1",
                             (BUSINESS,)).fetchone()
        if len(live) < 2 or len(listings) < 2 or location is None:
            raise E2EFailure(f"the first pull left too little to change: {live} {listings} {location}")
        if not c.execute("SELECT 1 FROM sqlite_master WHERE name = 'sync_queue_owner'").fetchone():
            raise E2EFailure("the store has no table of queue owners after a push")
        location = location[0]
        now = _now()

        def enqueue(table, action, record, payload):
            c.execute("INSERT INTO sync_queue (target_table, action, record_id, payload, created_at) "
                      "VALUES (?, ?, ?, ?, ?)", (table, action, record, json.dumps(payload, separators=(",", ":")), now))
            c.execute("INSERT INTO sync_queue_owner (queue_id, business_id, user_id) VALUES (?, ?, ?)",
                      (c.lastrowid, BUSINESS, MERCHANT_ID))

        new_supplier = str(uuid.uuid4())
        supplier = {"business_id": BUSINESS, "name": "Ikeja Packaging Ltd", "email": "sales@ikeja-pack.test",
                    "phone": "+2348030000999", "address": "Ikeja, Lagos"}
        c.execute("INSERT INTO suppliers (id, business_id, supplier_business_id, name, email, phone, address, "
                  "deleted_at, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?, ?, NULL, ?, ?)",
                  (new_supplier, BUSINESS, supplier["name"], supplier["email"], supplier["phone"], supplier["address"],
                   now, now))
        enqueue("suppliers", "INSERT", new_supplier, supplier)

        renamed, removed = live[0], live[1]
        c.execute("UPDATE suppliers SET name = ?, address = NULL, updated_at = ? WHERE id = ?",
                  ("Ogun Farms (renamed offline)", now, renamed))
        enqueue("suppliers", "UPDATE", renamed, {"name": "Ogun Farms (renamed offline)", "address": None})

        c.execute("UPDATE suppliers SET deleted_at = ? WHERE id = ?", (now, removed))
        enqueue("suppliers", "DELETE", removed, {"deleted_at": time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(now))})

        entries = []
        for listing_id, _, _ in listings:
            entry = str(uuid.uuid4())
            entries.append(entry)
            c.execute("INSERT INTO inventory_ledger (id, business_id, listing_id, supplier_id, staff_id, quantity_delta, "
                      "unit_cost_price, type, reason_code, notes, idempotency_key, created_at) "
                      "VALUES (?, ?, ?, ?, NULL, 12, NULL, 'RESTOCK', NULL, NULL, ?, ?)",
                      (entry, BUSINESS, listing_id, new_supplier, entry, now))
            enqueue("inventory_ledger", "INSERT", entry,
                    {"business_id": BUSINESS, "listing_id": listing_id, "supplier_id": new_supplier,
                     "location_id": location, "quantity": 12, "type": "RESTOCK", "idempotency_key": entry})

        order = str(uuid.uuid4())
        sub_order = str(uuid.uuid4())
        lines = [(str(uuid.uuid4()), listing_id, name, int(price or 0), quantity)
                 for (listing_id, name, price), quantity in zip(listings, (2, 1))]
        items = sum(price * quantity for _, _, _, price, quantity in lines)
        # A counter sale's total is its items plus the business's VAT, rounded
        # once as the counter rounds (halves away from zero); the backend
        # checks it against its own copy of the rate.
        rate = c.execute("SELECT vat_percentage FROM business_settings WHERE id = ?", (BUSINESS,)).fetchone()
        vat = (Decimal(items) * Decimal(str(rate[0] if rate and rate[0] is not None else 0)) / 100).quantize(
            Decimal(1), rounding=ROUND_HALF_UP)
        total = items + int(vat)
        c.execute("INSERT INTO orders (id, user_id, order_num, total_amount, status, payment_method, payment_status, "
                  "checkout_currency, created_at) VALUES (?, NULL, ?, ?, 'COMPLETED', 'CASH', 'PAID', 'NGN', ?)",
                  (order, "POS-OFFLINE-0001", total, now))
        c.execute("INSERT INTO sub_orders (id, order_id, business_id, order_num, status, subtotal, pricing_mode, "
                  "business_customer_id, location_id, applied_voucher, affiliate_code, created_at) "
                  "VALUES (?, ?, ?, ?, 'COMPLETED', ?, 'selling', NULL, ?, NULL, NULL, ?)",
                  (sub_order, order, BUSINESS, "POS-OFFLINE-0001", items, location, now))
        for line_id, listing_id, name, price, quantity in lines:
            c.execute("INSERT INTO order_items (id, order_id, sub_order_id, listing_id, business_id, name, price, "
                      "quantity, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      (line_id, order, sub_order, listing_id, BUSINESS, name, price, quantity, now))
        enqueue("marketplace_checkout", "INSERT", order, {})
        connection.commit()
    finally:
        connection.close()
    return {"new_supplier": new_supplier, "renamed": renamed, "removed": removed, "entries": entries, "order": order,
            "listings": [row[0] for row in listings]}


def ids_of(seeded):
    """Every id the sandbox counts an application of, one per queued row."""
    return [seeded["new_supplier"], seeded["renamed"], seeded["removed"], *seeded["entries"], seeded["order"]]


def check_applied_once(sandbox, seeded):
    """Each queued change is on the backend exactly once, and as it was made."""
    counts = applied(sandbox)
    wrong = {key: counts.get(key, 0) for key in ids_of(seeded) if counts.get(key, 0) != 1}
    if wrong:
        raise E2EFailure(f"changes not applied exactly once: {wrong}")
    suppliers = sandbox_rows(sandbox, "suppliers")
    by_id = {}
    for row in suppliers:
        by_id.setdefault(row["id"], []).append(row)
    assert len(by_id.get(seeded["new_supplier"], [])) == 1, by_id.get(seeded["new_supplier"])
    assert by_id[seeded["new_supplier"]][0]["name"] == "Ikeja Packaging Ltd"
    assert by_id[seeded["renamed"]][0]["name"] == "Ogun Farms (renamed offline)"
    assert by_id[seeded["renamed"]][0]["address"] is None, by_id[seeded["renamed"]]
    assert by_id[seeded["removed"]][0]["deleted_at"], by_id[seeded["removed"]]
    ledger = sandbox_rows(sandbox, "inventory_ledger")
    for entry in seeded["entries"]:
        copies = [row for row in ledger if row.get("idempotency_key") == entry]
        assert len(copies) == 1 and copies[0]["quantity_delta"] == 12, copies
    sales = [row for row in sandbox_rows(sandbox, "sales") if row.get("order_id") == seeded["order"]]
    assert len(sales) == 1 and len(sales[0]["items"]) == 2, sales
