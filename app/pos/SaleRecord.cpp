/*
 * Turns a sale from the sales service into a typed SaleRecord. Texts go through textOf(), amounts
 * through a ReplyReader that checks them, and the VAT rate through rateOf(). Missing amounts of
 * the sale itself stay unset or become zero, depending on the field.
 */
#include "pos/SaleRecord.h"

#include "net/ReplyDecoder.h"

#include <QVariant>

#include <cmath>

namespace {

// A text of the sale: a missing or null value is empty, anything else its text.
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isNull() ? QString() : value.toString();
}

// Keeps "not given" apart from zero, which lets amount() fall back from the total to the subtotal.
std::optional<Money> minorOf(const ReplyReader &reader, const QString &key)
{
    if (!reader.has(key))
        return std::nullopt;
    return Money::fromStoredMinor(reader.number(key));
}

std::optional<double> rateOf(const QVariantMap &sale)
{
    // An unusable first key does not end the search: "vat_percentage" of -1 with "vat_rate" of 7.5
    // gives 7.5. A rate of 0 is accepted.
    for (const char *key : {"vat_percentage", "vat_rate"}) {
        const QVariant value = sale.value(QLatin1String(key));
        bool ok = false;
        const double rate = value.toDouble(&ok);
        if (!value.isNull() && ok && std::isfinite(rate) && rate >= 0)
            return rate;
    }
    return std::nullopt;
}

} // namespace

Money SaleRecord::itemsTotal() const
{
    // Adds plain minor units, so the result has no currency and is zero for a sale without lines.
    qint64 sum = 0;
    for (const SaleLine &line : items)
        sum += line.totalPrice.minor();
    return Money(sum);
}

SaleRecord SaleRecord::fromService(const QVariantMap &sale)
{
    const ReplyReader reader(sale, QStringLiteral("sale"));
    SaleRecord record;
    record.id = textOf(sale, QStringLiteral("id"));
    record.orderNum = textOf(sale, QStringLiteral("order_num"));
    record.status = textOf(sale, QStringLiteral("status"));
    record.createdAt = textOf(sale, QStringLiteral("created_at"));
    record.customerName = textOf(sale, QStringLiteral("customer_name"));
    record.appliedVoucher = textOf(sale, QStringLiteral("applied_voucher"));
    record.affiliateCode = textOf(sale, QStringLiteral("affiliate_code"));
    record.subtotal = minorOf(reader, QStringLiteral("subtotal"));
    record.totalAmount = minorOf(reader, QStringLiteral("total_amount"));
    record.affiliateCommission = minorOf(reader, QStringLiteral("affiliate_commission")).value_or(Money());
    record.vatRate = rateOf(sale);
    // A sale without this key is valid and keeps an empty list.
    if (reader.has(QStringLiteral("items"))) {
        for (const QVariantMap &item : reader.objects(QStringLiteral("items"))) {
            const ReplyReader itemReader(item, QStringLiteral("item"));
            // costPrice is not read from the item and keeps its default.
            SaleLine line;
            line.id = textOf(item, QStringLiteral("id"));
            line.name = item.value(QStringLiteral("package_name")).toString();
            // A missing or non-numeric quantity becomes 0.
            line.quantity = item.value(QStringLiteral("quantity")).toLongLong();
            line.unitPrice = minorOf(itemReader, QStringLiteral("unit_price")).value_or(Money());
            line.totalPrice = minorOf(itemReader, QStringLiteral("total_price")).value_or(Money());
            record.items.append(line);
        }
    }
    return record;
}
