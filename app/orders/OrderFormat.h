#pragma once

#include "api/SubOrder.h"
#include "core/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Reading the buyer's order and sub-order records: fallbacks for absent
// keys, money in the record's own currency, server times (no zone means
// UTC) shown in local time.
namespace OrderFormat {

// The value's text, or the fallback when the key is absent or null.
QString text(const QVariantMap &map, const QString &key, const QString &fallback = {});
// A server time; nothing when absent or unreadable.
std::optional<QDateTime> time(const QVariant &value);
// Local time in the pattern (Qt's pattern letters), or the fallback.
QString localTime(const QVariant &value, const QString &pattern, const QString &fallback);

// An amount of the record in minor units, read as the order records are
// (SubOrder::amount): 0 when absent or not a number.
qint64 minorUnits(const QVariantMap &map, const QString &key);

// One amount that makes up a sub-order's (or a store breakdown's) total.
struct Component
{
    QString key;   // the record's key: "subtotal", "discount", "business_vat", ...
    QString label; // "Subtotal", "Voucher (GREEN10)", "Business VAT", ...
    qint64 minor;  // signed: the voucher's discount counts against the total
};

// The amounts that make up the record's "total_amount", in the order shown:
// the items' subtotal, the voucher's discount (as a negative amount, named by
// "applied_voucher" or "voucher_code"), business VAT, service fee, gateway fee
// and service VAT. Each is there when its amount is above 0; the subtotal
// always is. Rows that leave one of them out never add up to the total.
QList<Component> components(const SubOrder &record);
// The same for a record the checkout's calculation sends per store.
QList<Component> components(const QVariantMap &record);

// The row of a component ("label", "amountText", "minor"); a discount shows
// with a minus sign.
QVariantMap componentRow(const Component &component, const QString &currency, const QString &label);

// A sub-order's fee rows ("label", "amountText", "minor") on the order and
// sub-order pages: "Items Subtotal:", "Voucher (CODE):", "Business VAT:",
// "Service Fee:", "Payment Gateway Fee:", "Service VAT:", each left out when
// 0, negative or absent.
QVariantList feeRows(const SubOrder &subOrder, const QString &currency);

} // namespace OrderFormat
