"""A refused change no longer stops the counter. Two counter sales made
offline wait in the program's store; when the connection returns the
backend refuses the first (its voucher was spent meanwhile). The header
says "1 needs attention", the second sale reaches the backend all the same,
and the admin opens the list from the header and discards the refused sale:
it leaves the queue for the device's journal and never reaches the backend."""

import sqlite3
import uuid
from decimal import ROUND_HALF_UP, Decimal

from harness import Session, run, wait_until
from sync_store import (BUSINESS, MERCHANT, MERCHANT_ID, _now, add_rule, applied, database_path, queued,
                        wait_for_first_pull)

import business_support as b


def seed_two_sales(s):
    """Two counter sales of one line each, stored and queued as the counter
    does; gives their order ids in queue order."""
    connection = sqlite3.connect(database_path(s), timeout=10)
    try:
        c = connection.cursor()
        listing = c.execute("SELECT id, name, selling_price FROM listings WHERE business_id = ? AND deleted_at IS NULL "
                            "AND approval_status = 'APPROVED' ORDER BY id LIMIT 1", (BUSINESS,)).fetchone()
        rate = c.execute("SELECT vat_percentage FROM business_settings WHERE id = ?", (BUSINESS,)).fetchone()
        assert listing is not None, listing
        percentage = Decimal(str(rate[0] if rate and rate[0] is not None else 0))
        now = _now()
        orders = []
        for number in (1, 2):
            order, sub_order, line = str(uuid.uuid4()), str(uuid.uuid4()), str(uuid.uuid4())
            price = int(listing[2] or 0)
            # The total with the business's VAT, rounded once as the counter does.
            total = price + int((Decimal(price) * percentage / 100).quantize(Decimal(1), rounding=ROUND_HALF_UP))
            num = f"POS-OFFLINE-000{number}"
            c.execute("INSERT INTO orders (id, user_id, order_num, total_amount, status, payment_method, "
                      "payment_status, checkout_currency, created_at) VALUES (?, NULL, ?, ?, 'COMPLETED', 'CASH', "
                      "'PAID', 'NGN', ?)", (order, num, total, now))
            c.execute("INSERT INTO sub_orders (id, order_id, business_id, order_num, status, subtotal, pricing_mode, "
                      "business_customer_id, location_id, applied_voucher, affiliate_code, created_at) "
                      "VALUES (?, ?, ?, ?, 'COMPLETED', ?, 'selling', NULL, NULL, NULL, NULL, ?)",
                      (sub_order, order, BUSINESS, num, price, now))
            c.execute("INSERT INTO order_items (id, order_id, sub_order_id, listing_id, business_id, name, price, "
                      "quantity, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
                      (line, order, sub_order, listing[0], BUSINESS, listing[1], price, now))
            c.execute("INSERT INTO sync_queue (target_table, action, record_id, payload, created_at) "
                      "VALUES ('marketplace_checkout', 'INSERT', ?, '{}', ?)", (order, now))
            c.execute("INSERT INTO sync_queue_owner (queue_id, business_id, user_id) VALUES (?, ?, ?)",
                      (c.lastrowid, BUSINESS, MERCHANT_ID))
            orders.append(order)
        connection.commit()
        return orders
    finally:
        connection.close()


def journal(s):
    with sqlite3.connect(database_path(s), timeout=5) as db:
        return db.execute("SELECT target_table, record_id, message, description FROM sync_queue_journal").fetchall()


def a_refused_sale_is_settled_and_the_other_goes():
    with Session("sync-needs-attention") as s:
        s.store_signed_in_session(s.sandbox.login(*MERCHANT))
        s.launch()
        s.wait_for_business_home()
        wait_for_first_pull(s)
        assert s.quit_app() == 0
        refused, accepted = seed_two_sales(s)

        # The first sale that reaches the backend is refused, once.
        add_rule(s.sandbox, method="POST", path="/marketplace/checkout", action="refuse", status=422,
                 message="Voucher already spent", times=1)
        s.launch()
        s.wait_for_business_home()
        wait_until("the other sale at the backend", lambda: applied(s.sandbox).get(accepted, 0) == 1, timeout=120)
        header = s.wait_for("push button", "1 needs attention", timeout=60)
        assert [row[3] for row in queued(s)] == [refused], queued(s)
        assert refused not in applied(s.sandbox)

        s.click(header)
        discard = b.wait_for_prefix(s, "push button", "Discard Counter sale POS-OFFLINE-0001")
        s.wait_for("label", "Voucher already spent")
        s.click(discard)
        s.click(s.wait_for("push button", "Discard"))
        wait_until("the queue to empty", lambda: queued(s) == [], timeout=30)
        kept = journal(s)
        assert len(kept) == 1 and kept[0][:3] == ("marketplace_checkout", refused, "Voucher already spent"), kept
        assert kept[0][3].startswith("Counter sale POS-OFFLINE-0001, "), kept
        s.wait_for("label", "Nothing needs attention", timeout=30)
        assert refused not in applied(s.sandbox)
        assert applied(s.sandbox).get(accepted) == 1
        assert s.quit_app() == 0


if __name__ == "__main__":
    run([a_refused_sale_is_settled_and_the_other_goes])
