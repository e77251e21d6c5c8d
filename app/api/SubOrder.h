#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The marketplace's order records, read once here: their ids and every
// amount (minor units as a number, or as text holding a decimal number;
// anything else is 0) as Money. What a screen only shows (names, times,
// the dispute, the extension) stays in the record, read by the screen.
//
// The buyer and the business see the same sub-order under different names:
// the buyer's lines carry "listing_name", "unit_price_at_sale" and
// "line_total", the business's "package_name", "unit_price" and
// "total_price"; the business's sub-order adds "transaction_fee".

// One line of a sub-order.
class SubOrderLine
{
public:
    QString listingId() const { return m_listingId; }
    // The line's name as sent; null when absent or null.
    QString name() const { return m_name; }
    // The quantity as a whole number: 1 when absent, null or not a number.
    qint64 quantity() const { return m_quantity; }
    Money unitPrice() const { return m_unitPrice; }
    Money lineTotal() const { return m_lineTotal; }
    const QVariantMap &record() const { return m_record; }

private:
    friend class SubOrder;
    QVariantMap m_record;
    QString m_listingId;
    QString m_name;
    qint64 m_quantity = 1;
    Money m_unitPrice;
    Money m_lineTotal;
};

class SubOrder
{
public:
    enum class Side { Buyer, Business };

    SubOrder() = default;
    // A record that is not a map is an empty sub-order (no id, no lines).
    static SubOrder from(const QVariant &record, Side side = Side::Buyer);

    // "id" as text (a number gives its digits); empty when absent or null.
    // Only "id" names a sub-order: a record's "sub_order_id" names another's.
    QString id() const { return m_id; }
    QString orderId() const { return m_orderId; }
    // "business_currency" as sent; null when absent, null or not text. The
    // amounts below carry it: a screen with its own fallback applies it with
    // Money::in.
    QString currency() const { return m_currency; }

    Money total() const { return m_total; }
    Money subtotal() const { return m_subtotal; }
    Money discount() const { return m_discount; }
    Money businessVat() const { return m_businessVat; }
    Money serviceFee() const { return m_serviceFee; }
    Money gatewayFee() const { return m_gatewayFee; }
    Money serviceVat() const { return m_serviceVat; }
    Money transactionFee() const { return m_transactionFee; }

    // The lines; entries that are not objects are left out.
    const QList<SubOrderLine> &lines() const { return m_lines; }
    const QVariantMap &record() const { return m_record; }
    bool isEmpty() const { return m_record.isEmpty(); }

    // One amount of a record by the rule above, in the given currency.
    static Money amount(const QVariant &value, const QString &currency = {});

private:
    QVariantMap m_record;
    QString m_id;
    QString m_orderId;
    QString m_currency;
    Money m_total;
    Money m_subtotal;
    Money m_discount;
    Money m_businessVat;
    Money m_serviceFee;
    Money m_gatewayFee;
    Money m_serviceVat;
    Money m_transactionFee;
    QList<SubOrderLine> m_lines;
};

// A page of the buyer's sub-orders.
struct SubOrderPage
{
    QList<SubOrder> items;
    // The counts per status the backend sent with the page, as sent (a map);
    // empty when there were none.
    QVariantMap statusCounts;
    bool hasCounts = false;
};

// A page of the business's sub-orders.
struct BusinessOrderPage
{
    QList<SubOrder> items;
};

// The buyer's order: one checkout, split by business into sub-orders.
class Order
{
public:
    Order() = default;
    static Order from(const QVariant &record);

    QString id() const { return m_id; }
    // "checkout_currency" as sent; null when absent, null or not text.
    QString checkoutCurrency() const { return m_checkoutCurrency; }
    Money total() const { return m_total; }
    const QList<SubOrder> &subOrders() const { return m_subOrders; }
    // The sub-order of this id, or an empty one.
    SubOrder subOrder(const QString &id) const;
    const QVariantMap &record() const { return m_record; }

private:
    QVariantMap m_record;
    QString m_id;
    QString m_checkoutCurrency;
    Money m_total;
    QList<SubOrder> m_subOrders;
};
