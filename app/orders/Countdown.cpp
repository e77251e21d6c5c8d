#include "orders/Countdown.h"

#include "core/Async.h"
#include "core/Clock.h"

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

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

DeliveryLook deliveryLook(qint64 remainingMs)
{
    if (remainingMs <= 0)
        return {QStringLiteral("expired"), QStringLiteral("Expired"), rgb(0xFF616161), rgb(0xFFF5F5F5), rgb(0xFFE0E0E0)};
    const qint64 wholeHours = remainingMs / hourMs;
    if (wholeHours < 12)
        return {QStringLiteral("soon"), QStringLiteral("Expiring Soon"), rgb(0xFFD32F2F), rgb(0xFFFFEBEE), rgb(0xFFEF9A9A)};
    if (wholeHours < 48)
        return {QStringLiteral("under48"), QStringLiteral("Under 48 Hours"), rgb(0xFFEF6C00), rgb(0xFFFFF3E0),
                rgb(0xFFFFCC80)};
    return {QStringLiteral("active"), QStringLiteral("Active"), rgb(0xFF0D9488), rgb(0xFFF0FDFA), rgb(0xFF99F6E4)};
}

QString formatDuration(qint64 remainingMs)
{
    if (remainingMs <= 0)
        return QStringLiteral("Expired");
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
    if (!target.isValid())
        return 0;
    return std::max<qint64>(0, target.toMSecsSinceEpoch() - nowMs);
}

} // namespace Countdown

CountdownState::CountdownState(QObject *parent) : QObject(parent) {}

void CountdownState::setTarget(const QDateTime &target)
{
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
    if (remaining == m_remaining)
        return;
    m_remaining = remaining;
    Q_EMIT remainingChanged();
}

void CountdownState::startTicking()
{
    if (m_ticking)
        return;
    m_ticking = true;
    runDetached(
        [](QPointer<CountdownState> self) -> QCoro::Task<> {
            while (self) {
                co_await Clock::instance().sleep(1s);
                if (!self)
                    co_return;
                self->recalculate();
            }
        }(QPointer<CountdownState>(this)),
        QStringLiteral("Countdown tick failed"));
}

namespace {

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
    return QStringLiteral("Target: ")
        + QLocale(QLocale::English, QLocale::UnitedStates)
              .toString(m_target.toLocalTime(), QStringLiteral("ddd, MMM d, yyyy • h:mm AP"));
}

QColor CountdownState::pillColor(bool expired, const QString &part)
{
    // part: "background", "border", "icon", "label", "time".
    if (expired) {
        if (part == QLatin1String("background"))
            return QColor::fromRgba(0xFFFFEBEE);
        if (part == QLatin1String("border"))
            return QColor::fromRgba(0xFFEF9A9A);
        if (part == QLatin1String("icon"))
            return QColor::fromRgba(0xFFD32F2F);
        if (part == QLatin1String("label"))
            return QColor::fromRgba(0xFFB71C1C);
        return QColor::fromRgba(0xFFC62828);
    }
    if (part == QLatin1String("background"))
        return QColor::fromRgba(0xFFFFF8E1);
    if (part == QLatin1String("border"))
        return QColor::fromRgba(0xFFFFD54F);
    if (part == QLatin1String("icon"))
        return QColor::fromRgba(0xFFFF8F00);
    return QColor::fromRgba(0xFFFF6F00);
}

QColor CountdownState::boxColor(bool dark)
{
    return dark ? QColor::fromRgba(0xFF1A1D2E) : QColor(Qt::white);
}
