#pragma once

#include "api/ApiResult.h"
#include "api/SubOrder.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// How a business sub-order's amounts, dates and deadlines read on screen:
// shared by the orders hub and the sub-order screen.
namespace BusinessOrderText {

// Three days after delivery, when the backend gives no release time.
inline constexpr qint64 kReleaseDelaySeconds = 259200;

// The record's "business_currency", "NGN" when absent or blank.
QString currencyOf(const QVariantMap &record);

// An amount of the sub-order in its currency (currencyOf), as text ("₦1.50").
QString money(const SubOrder &subOrder, const Money &amount);

// A server time in local time: "MMM d, yyyy", with the time of day when
// asked ("MMM d, yyyy h:mm AM"). Empty when absent or not a time.
QString localDate(const QVariant &serverTime, bool withTime = false);

// When the funds of a delivered sub-order are released: "auto_complete_at",
// else the first of "delivered_at", "updated_at", "created_at" plus three
// days. Nothing when none of them is there (no countdown to a date nobody
// set) or the chosen one is not a time.
std::optional<QDateTime> fundReleaseTarget(const QVariantMap &record);

// The sub-order screen's deadline card: its title and target, or nothing.
struct DeadlineCard
{
    QString title;
    QDateTime target;
};
std::optional<DeadlineCard> deadlineCard(const QVariantMap &record);

// Awaits one of the business's order actions and shows its failure notice:
// a refusal in the backend's words or `refused`, anything else (not sent,
// unreadable) in the reply's words or `raised`. On success, the backend's
// words (empty when it gave none); nothing after a failure.
QCoro::Task<std::optional<QString>> outcome(QCoro::Task<ApiResult<QString>> action, QString refused, QString raised);

} // namespace BusinessOrderText
