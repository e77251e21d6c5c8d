/*
 * Turns fields of a sub-order record into display text and deadlines, and reports how order
 * actions ended. Absent, null or unreadable times give empty text or no value instead of an error.
 * deadlineCard() builds on fundReleaseTarget(), and the date readers share timeOf(). outcome()
 * stands apart: it awaits an action and turns a raised or returned failure into one notice.
 */
#include "finance/BusinessOrderText.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"
#include "ui/ToastHelper.h"

#include <QLocale>

namespace BusinessOrderText {

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Only text is parsed; a number or null gives nothing and is not turned into text first.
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

QString money(const SubOrder &subOrder, const Money &amount)
{
    return amount.in(currencyOf(subOrder.record())).grouped();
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
    // A release time that is present but unreadable ends the search; the other dates are not tried
    // in its place.
    if (present(record, QStringLiteral("auto_complete_at")))
        return timeOf(record.value(QStringLiteral("auto_complete_at")));
    for (const char *key : {"delivered_at", "updated_at", "created_at"}) {
        const QString name = QString::fromLatin1(key);
        if (!present(record, name))
            continue;
        // The first field present decides, even if it is unreadable. With delivery on Monday 10:00
        // UTC, the target is 259200 seconds later, Thursday 10:00 UTC.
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
        // A delivered order does not fall through to the protection deadline, whatever
        // "auto_confirm_at" holds.
        return std::nullopt;
    }
    if ((status == QLatin1String("PAID") || status == QLatin1String("SHIPPED"))
        && present(record, QStringLiteral("auto_confirm_at"))) {
        if (const auto target = timeOf(record.value(QStringLiteral("auto_confirm_at"))))
            return DeadlineCard{QStringLiteral("Delivery Protection Deadline"), *target};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> outcome(QCoro::Task<ApiResult<QString>> action, QString refused, QString raised)
{
    ApiResult<QString> result = ApiResult<QString>::failure({});
    // A QCoro task stores its exception and rethrows it at the await, so the try must enclose the
    // co_await, not the call that made the task.
    try {
        result = co_await std::move(action);
    } catch (const std::exception &) {
        // Not sent: the failure below speaks with `raised`.
        result = ApiResult<QString>::failure({});
    }
    if (result.ok())
        co_return result.value();
    ToastHelper::showError(result.messageOr(result.refused() ? refused : raised));
    co_return std::nullopt;
}

} // namespace BusinessOrderText
