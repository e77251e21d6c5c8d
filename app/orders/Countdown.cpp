/*
 * Turns a deadline into the time left, and that into text, a badge and colours. The free functions
 * work on plain milliseconds; CountdownState feeds them m_remaining, which recalculate() derives
 * from m_target and the Clock service. setTarget() stores the target, recalculates at once and
 * starts a single loop that recalculates after each one-second sleep. m_remaining is never
 * negative, so the digit getters can divide it without handling a sign.
 */
#include "orders/Countdown.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "ui/AppColor.h"

#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <chrono>

using namespace std::chrono_literals;

namespace Countdown {

namespace {

constexpr qint64 secondMs = 1000;
constexpr qint64 hourMs = 3600 * secondMs;
constexpr qint64 dayMs = 24 * hourMs;

} // namespace

DeliveryLook deliveryLook(qint64 remainingMs)
{
    auto look = [](const QString &key, const QString &badge) {
        const AppColor::Tone tone = AppColor::deliveryTone(key);
        return DeliveryLook{key, badge, tone.ink, tone.tint, tone.border};
    };
    if (remainingMs <= 0)
        return look(QStringLiteral("expired"), QStringLiteral("Expired"));
    // Division drops the started hour: 11 h 59 min counts as 11 and is "soon", exactly 12 h is
    // "under48", and exactly 48 h is already "active".
    const qint64 wholeHours = remainingMs / hourMs;
    if (wholeHours < 12)
        return look(QStringLiteral("soon"), QStringLiteral("Expiring Soon"));
    if (wholeHours < 48)
        return look(QStringLiteral("under48"), QStringLiteral("Under 48 Hours"));
    return look(QStringLiteral("active"), QStringLiteral("Active"));
}

QString formatDuration(qint64 remainingMs)
{
    // Only zero or less reads as expired; with 500 ms left the text is "0m 0s".
    if (remainingMs <= 0)
        return QStringLiteral("Expired");
    // Each unit is taken from the remainder of the next larger one: 93784000 ms gives 1 day, 2
    // hours, 3 minutes and 4 seconds, or "1d 2h 3m 4s".
    const qint64 days = remainingMs / dayMs;
    const qint64 hours = (remainingMs % dayMs) / hourMs;
    const qint64 minutes = (remainingMs % hourMs) / (60 * secondMs);
    const qint64 seconds = (remainingMs % (60 * secondMs)) / secondMs;
    QStringList parts;
    if (days > 0)
        parts << QStringLiteral("%1d").arg(days);
    if (hours > 0 || days > 0)
        parts << QStringLiteral("%1h").arg(hours);
    parts << QStringLiteral("%1m").arg(minutes) << QStringLiteral("%1s").arg(seconds);
    return parts.join(QLatin1Char(' '));
}

qint64 remainingMs(const QDateTime &target, qint64 nowMs)
{
    // An unset or invalid target counts as no time left, so it shows as expired.
    if (!target.isValid())
        return 0;
    return std::max<qint64>(0, target.toMSecsSinceEpoch() - nowMs);
}

} // namespace Countdown

CountdownState::CountdownState(QObject *parent) : QObject(parent) {}

void CountdownState::setTarget(const QDateTime &target)
{
    // Validity is compared as well as the value, so a change between an invalid and a valid target
    // is always taken up.
    if (target == m_target && target.isValid() == m_target.isValid())
        return;
    m_target = target;
    Q_EMIT targetChanged();
    recalculate();
    startTicking();
}

void CountdownState::recalculate()
{
    const qint64 remaining = Countdown::remainingMs(m_target, Clock::instance().nowMs());
    // Signalling only on a real change keeps the loop quiet once the time has stayed at zero.
    if (remaining == m_remaining)
        return;
    m_remaining = remaining;
    Q_EMIT remainingChanged();
}

void CountdownState::startTicking()
{
    // The flag is never reset: one loop serves the object for life and picks up a later target
    // because recalculate() reads m_target afresh.
    if (m_ticking)
        return;
    m_ticking = true;
    // The pointer is passed as a parameter, not captured, because the coroutine frame keeps its
    // parameters while the temporary lambda and its captures are gone after the call.
    runDetached(
        [](QPointer<CountdownState> self) -> QCoro::Task<> {
            while (self) {
                co_await Clock::instance().sleep(1s);
                // The object may have been destroyed during the sleep; the QPointer is then null
                // and the loop ends.
                if (!self)
                    co_return;
                self->recalculate();
            }
        }(QPointer<CountdownState>(this)),
        QStringLiteral("Countdown tick failed"));
}

namespace {

// Two is a minimum width, not a limit: 7 gives "07" and 123 gives "123".
QString padded(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CountdownState::days() const
{
    return padded(m_remaining / (24 * 3600 * 1000LL));
}

QString CountdownState::hours() const
{
    // Whole days are removed here because days() shows them: 93784000 ms holds 26 hours, which
    // leaves "02" beside "01" day. minutes() and seconds() wrap at 60 in the same way.
    return padded((m_remaining / (3600 * 1000LL)) % 24);
}

QString CountdownState::minutes() const
{
    return padded((m_remaining / 60000) % 60);
}

QString CountdownState::seconds() const
{
    return padded((m_remaining / 1000) % 60);
}

QString CountdownState::targetText() const
{
    if (!m_target.isValid())
        return QString();
    // The fixed locale keeps day and month names in English whatever the system language is.
    return QStringLiteral("Target: ")
        + QLocale(QLocale::English, QLocale::UnitedStates)
              .toString(m_target.toLocalTime(), QStringLiteral("ddd, MMM d, yyyy • h:mm AP"));
}

QColor CountdownState::pillColor(bool expired, const QString &part) { return AppColor::countdownPill(expired, part); }

QColor CountdownState::boxColor(bool dark) { return AppColor::token("surface", dark); }
