/*
 * Turns a sub-order record into texts and rows for display. Amounts are read through SubOrder,
 * gathered by components() as signed minor units, and become text only in componentRow(). A plain
 * map is first converted with SubOrder::from, so both components() overloads share one set of
 * rules, and feeRows() builds on that same list. No state is kept between calls.
 */
#include "orders/OrderFormat.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"

#include <QLocale>

namespace OrderFormat {

QString text(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const QVariant value = map.value(key);
    // A key holding null counts as absent, but an empty string is a value and comes back as it is,
    // not as the fallback.
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

std::optional<QDateTime> time(const QVariant &value)
{
    // Only text is parsed, so a numeric timestamp yields nothing.
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return syncutil::parseServerTime(value.toString());
}

QString localTime(const QVariant &value, const QString &pattern, const QString &fallback)
{
    const auto parsed = time(value);
    if (!parsed)
        return fallback;
    // The fixed locale keeps month and day names in English whatever the system's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(parsed->toLocalTime(), pattern);
}

qint64 minorUnits(const QVariantMap &map, const QString &key) { return SubOrder::amount(map.value(key)).minor(); }

QList<Component> components(const SubOrder &sub)
{
    const QVariantMap &record = sub.record();
    QList<Component> out;
    out.append({QStringLiteral("subtotal"), QStringLiteral("Subtotal"), sub.subtotal().minor()});
    const qint64 discount = sub.discount().minor();
    if (discount > 0) {
        QString code = text(record, QStringLiteral("applied_voucher")).trimmed();
        if (code.isEmpty())
            code = text(record, QStringLiteral("voucher_code")).trimmed();
        // Stored negated so that the list can be summed: subtotal 10000, discount 500 and service
        // fee 200 become 10000, -500 and 200, adding up to 9700.
        out.append({QStringLiteral("discount"),
                    code.isEmpty() ? QStringLiteral("Voucher") : QStringLiteral("Voucher (%1)").arg(code), -discount});
    }
    struct Fee
    {
        const char *key;
        const char *label;
        Money amount;
    };
    const Fee fees[] = {{"business_vat", "Business VAT", sub.businessVat()},
                        {"service_fee", "Service Fee", sub.serviceFee()},
                        {"payment_gateway_fee", "Payment Gateway Fee", sub.gatewayFee()},
                        {"service_vat", "Service VAT", sub.serviceVat()}};
    for (const Fee &fee : fees) {
        if (fee.amount.isPositive())
            out.append({QString::fromLatin1(fee.key), QString::fromLatin1(fee.label), fee.amount.minor()});
    }
    return out;
}

QList<Component> components(const QVariantMap &record) { return components(SubOrder::from(record)); }

QVariantMap componentRow(const Component &component, const QString &currency, const QString &label)
{
    // The sign is removed before formatting and put in front of the finished text, while "minor"
    // keeps it.
    const QString amount = Money(component.minor < 0 ? -component.minor : component.minor, currency).grouped();
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("amountText"), component.minor < 0 ? QStringLiteral("-") + amount : amount},
                       {QStringLiteral("minor"), component.minor}};
}

QVariantList feeRows(const SubOrder &subOrder, const QString &currency)
{
    QVariantList rows;
    for (const Component &component : components(subOrder)) {
        // Discounts and fees enter the list only when above 0, so this test in effect drops a
        // subtotal that is 0 or negative.
        if (component.minor == 0 || (component.key == QLatin1String("subtotal") && component.minor < 0))
            continue;
        const QString label = component.key == QLatin1String("subtotal") ? QStringLiteral("Items Subtotal")
                                                                         : component.label;
        rows.append(componentRow(component, currency, label + QLatin1Char(':')));
    }
    return rows;
}

} // namespace OrderFormat
