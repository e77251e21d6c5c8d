#include "finance/BusinessOrderText.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"

#include <QLocale>
#include <QtNumeric>

namespace BusinessOrderText {

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::optional<QDateTime> timeOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return syncutil::parseServerTime(value.toString());
}

bool present(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    return value.isValid() && !value.isNull();
}

} // namespace

QString currencyOf(const QVariantMap &record)
{
    const QString currency = record.value(QStringLiteral("business_currency")).toString().trimmed();
    return currency.isEmpty() ? QStringLiteral("NGN") : currency;
}

double minorUnits(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && qIsFinite(number) ? number : 0.0;
}

QString money(const QVariantMap &record, const QVariant &minor)
{
    return Money::fromStoredMinor(minorUnits(minor), currencyOf(record)).grouped();
}

QString localDate(const QVariant &serverTime, bool withTime)
{
    const auto time = timeOf(serverTime);
    if (!time)
        return {};
    return english().toString(time->toLocalTime(), withTime ? QStringLiteral("MMM d, yyyy h:mm AP")
                                                            : QStringLiteral("MMM d, yyyy"));
}

std::optional<QDateTime> fundReleaseTarget(const QVariantMap &record)
{
    if (present(record, QStringLiteral("auto_complete_at")))
        return timeOf(record.value(QStringLiteral("auto_complete_at")));
    for (const char *key : {"delivered_at", "updated_at", "created_at"}) {
        const QString name = QString::fromLatin1(key);
        if (!present(record, name))
            continue;
        const auto start = timeOf(record.value(name));
        if (!start)
            return std::nullopt;
        return start->addSecs(kReleaseDelaySeconds);
    }
    return std::nullopt;
}

std::optional<DeadlineCard> deadlineCard(const QVariantMap &record)
{
    const QString status = record.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("DELIVERED")) {
        if (const auto target = fundReleaseTarget(record))
            return DeadlineCard{QStringLiteral("Auto Fund Release Countdown"), *target};
        return std::nullopt;
    }
    if ((status == QLatin1String("PAID") || status == QLatin1String("SHIPPED"))
        && present(record, QStringLiteral("auto_confirm_at"))) {
        if (const auto target = timeOf(record.value(QStringLiteral("auto_confirm_at"))))
            return DeadlineCard{QStringLiteral("Delivery Protection Deadline"), *target};
    }
    return std::nullopt;
}

} // namespace BusinessOrderText
