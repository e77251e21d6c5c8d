#include "orders/OrderFormat.h"

#include "sync/SyncSupport.h"
#include "ui/CurrencyFormatter.h"

#include <QLocale>

namespace OrderFormat {

QString text(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

double minor(const QVariantMap &map, const QString &key)
{
    bool ok = false;
    const double value = map.value(key).toDouble(&ok);
    return ok ? value : 0;
}

QString money(const QString &currency, double minorUnits)
{
    return CurrencyFormatter::formatPrice(currency, minorUnits / 100.0);
}

std::optional<QDateTime> time(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return syncutil::parseServerTime(value.toString());
}

QString localTime(const QVariant &value, const QString &pattern, const QString &fallback)
{
    const auto parsed = time(value);
    if (!parsed)
        return fallback;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(parsed->toLocalTime(), pattern);
}

QVariantList feeRows(const QVariantMap &subOrder, const QString &currency)
{
    const std::pair<const char *, const char *> fees[] = {{"Items Subtotal:", "subtotal"},
                                                          {"Business VAT:", "business_vat"},
                                                          {"Service Fee:", "service_fee"},
                                                          {"Payment Gateway Fee:", "payment_gateway_fee"}};
    QVariantList rows;
    for (const auto &[label, name] : fees) {
        const double amount = minor(subOrder, QString::fromLatin1(name));
        if (amount > 0)
            rows.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                                    {QStringLiteral("amountText"), money(currency, amount)}});
    }
    return rows;
}

} // namespace OrderFormat
