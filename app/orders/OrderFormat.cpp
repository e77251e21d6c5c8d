#include "orders/OrderFormat.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"

#include <QLocale>

#include <cmath>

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
    return Money::fromStoredMinor(minorUnits, currency).grouped();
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

qint64 minorUnits(const QVariantMap &map, const QString &key)
{
    bool ok = false;
    const double value = map.value(key).toDouble(&ok);
    // Wire amounts are whole minor units; anything beyond what a double holds
    // exactly is not an amount.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9e15)
        return 0;
    return qRound64(value);
}

QList<Component> components(const QVariantMap &record)
{
    QList<Component> out;
    out.append({QStringLiteral("subtotal"), QStringLiteral("Subtotal"), minorUnits(record, QStringLiteral("subtotal"))});
    const qint64 discount = minorUnits(record, QStringLiteral("discount"));
    if (discount > 0) {
        QString code = text(record, QStringLiteral("applied_voucher")).trimmed();
        if (code.isEmpty())
            code = text(record, QStringLiteral("voucher_code")).trimmed();
        out.append({QStringLiteral("discount"),
                    code.isEmpty() ? QStringLiteral("Voucher") : QStringLiteral("Voucher (%1)").arg(code), -discount});
    }
    const std::pair<const char *, const char *> fees[] = {{"business_vat", "Business VAT"},
                                                          {"service_fee", "Service Fee"},
                                                          {"payment_gateway_fee", "Payment Gateway Fee"},
                                                          {"service_vat", "Service VAT"}};
    for (const auto &[name, label] : fees) {
        const qint64 amount = minorUnits(record, QString::fromLatin1(name));
        if (amount > 0)
            out.append({QString::fromLatin1(name), QString::fromLatin1(label), amount});
    }
    return out;
}

QVariantMap componentRow(const Component &component, const QString &currency, const QString &label)
{
    const QString amount = money(currency, double(component.minor < 0 ? -component.minor : component.minor));
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("amountText"), component.minor < 0 ? QStringLiteral("-") + amount : amount},
                       {QStringLiteral("minor"), component.minor}};
}

QVariantList feeRows(const QVariantMap &subOrder, const QString &currency)
{
    QVariantList rows;
    for (const Component &component : components(subOrder)) {
        if (component.minor == 0 || (component.key == QLatin1String("subtotal") && component.minor < 0))
            continue;
        const QString label = component.key == QLatin1String("subtotal") ? QStringLiteral("Items Subtotal")
                                                                         : component.label;
        rows.append(componentRow(component, currency, label + QLatin1Char(':')));
    }
    return rows;
}

} // namespace OrderFormat
