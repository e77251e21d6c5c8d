#pragma once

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
// Minor units as a number, 0 when absent or not a number.
double minor(const QVariantMap &map, const QString &key);
// Minor units shown through CurrencyFormatter in the currency.
QString money(const QString &currency, double minorUnits);
// A server time; nothing when absent or unreadable.
std::optional<QDateTime> time(const QVariant &value);
// Local time in the pattern (Qt's pattern letters), or the fallback.
QString localTime(const QVariant &value, const QString &pattern, const QString &fallback);

// A sub-order's fee rows ("label", "amountText"): items subtotal, business
// VAT, service fee and gateway fee, each left out when 0, negative or absent.
QVariantList feeRows(const QVariantMap &subOrder, const QString &currency);

} // namespace OrderFormat
