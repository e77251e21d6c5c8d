/*
 * Turns the backend's order records into typed objects, tolerating missing or odd fields by
 * falling back to empty text, zero amounts or a quantity of one. Order::from reads the order and
 * passes each map in "sub_orders" to SubOrder::from, which reads the sub-order and its lines. Each
 * object also keeps its source map for fields not read here.
 */
#include "api/SubOrder.h"

#include <cmath>

namespace {

bool present(const QVariant &value) { return value.isValid() && !value.isNull(); }

// An id or a name: text as it is, a number as its digits, anything else none.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return {};
    }
}

QString codeOf(const QVariant &value) { return value.typeId() == QMetaType::QString ? value.toString() : QString(); }

// Numbers and text take the same route through text: " 3 " gives 3, "2.9" gives 2 and "-2.5" gives
// -2, while "abc" or a boolean leaves ok false and gives 1. Zero is kept. The 1e15 bound keeps the
// cast within qint64's range.
qint64 quantityOf(const QVariant &value)
{
    if (!present(value))
        return 1;
    bool ok = false;
    const double number = value.typeId() == QMetaType::Bool ? 0 : value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > 1e15)
        return 1;
    return qint64(std::trunc(number));
}

QVariant field(const QVariantMap &record, const char *name) { return record.value(QString::fromLatin1(name)); }

} // namespace

Money SubOrder::amount(const QVariant &value, const QString &currency)
{
    // A boolean is not an amount, though QVariant would read true as 1.
    if (value.typeId() == QMetaType::Bool)
        return Money(0, currency);
    return Money::fromMinorValue(value, currency);
}

SubOrder SubOrder::from(const QVariant &record, Side side)
{
    SubOrder sub;
    if (record.typeId() != QMetaType::QVariantMap)
        return sub;
    sub.m_record = record.toMap();
    const QVariantMap &map = sub.m_record;
    sub.m_id = textOf(field(map, "id"));
    sub.m_orderId = textOf(field(map, "order_id"));
    // The currency has to be read before the amounts, because each Money below, those of the lines
    // included, is built with it.
    sub.m_currency = codeOf(field(map, "business_currency"));
    const QString &currency = sub.m_currency;
    sub.m_total = amount(field(map, "total_amount"), currency);
    sub.m_subtotal = amount(field(map, "subtotal"), currency);
    sub.m_discount = amount(field(map, "discount"), currency);
    sub.m_businessVat = amount(field(map, "business_vat"), currency);
    sub.m_serviceFee = amount(field(map, "service_fee"), currency);
    sub.m_gatewayFee = amount(field(map, "payment_gateway_fee"), currency);
    sub.m_serviceVat = amount(field(map, "service_vat"), currency);
    sub.m_transactionFee = amount(field(map, "transaction_fee"), currency);

    const bool buyer = side == Side::Buyer;
    for (const QVariant &entry : field(map, "items").toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        SubOrderLine line;
        line.m_record = entry.toMap();
        line.m_listingId = textOf(field(line.m_record, "listing_id"));
        // The side decides which keys are read, so a business record read as Buyer would find no
        // "listing_name" and leave the line's name null.
        const QVariant name = field(line.m_record, buyer ? "listing_name" : "package_name");
        line.m_name = present(name) ? name.toString() : QString();
        line.m_quantity = quantityOf(field(line.m_record, "quantity"));
        line.m_unitPrice = amount(field(line.m_record, buyer ? "unit_price_at_sale" : "unit_price"), currency);
        line.m_lineTotal = amount(field(line.m_record, buyer ? "line_total" : "total_price"), currency);
        sub.m_lines.append(line);
    }
    return sub;
}

Order Order::from(const QVariant &record)
{
    Order order;
    if (record.typeId() != QMetaType::QVariantMap)
        return order;
    order.m_record = record.toMap();
    order.m_id = textOf(field(order.m_record, "id"));
    order.m_checkoutCurrency = codeOf(field(order.m_record, "checkout_currency"));
    // The order's total is in the checkout currency, while each sub-order's amounts carry its own
    // business currency, so the two may not be directly comparable.
    order.m_total = SubOrder::amount(field(order.m_record, "total_amount"), order.m_checkoutCurrency);
    for (const QVariant &entry : field(order.m_record, "sub_orders").toList()) {
        // No side is passed, so the lines are read under the buyer's names.
        if (entry.typeId() == QMetaType::QVariantMap)
            order.m_subOrders.append(SubOrder::from(entry));
    }
    return order;
}

SubOrder Order::subOrder(const QString &id) const
{
    for (const SubOrder &sub : m_subOrders) {
        // Sub-orders without an id hold an empty one, so without the isEmpty test an empty
        // argument would match the first of them. With duplicate ids the first wins.
        if (!id.isEmpty() && sub.id() == id)
            return sub;
    }
    return {};
}
