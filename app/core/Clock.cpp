#include "core/Clock.h"

#include "core/SignalWait.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
Clock *installed = nullptr;

class SystemAlarm final : public ClockAlarm
{
public:
    SystemAlarm(std::chrono::milliseconds after, QObject *owner) : ClockAlarm(owner)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockAlarm::rang);
        m_timer.start(after);
    }

private:
    QTimer m_timer;
};
} // namespace

Clock::~Clock()
{
    if (installed == this)
        installed = nullptr;
}

Clock &Clock::instance()
{
    static Clock systemClock;
    return installed ? *installed : systemClock;
}

void Clock::install(Clock *clock)
{
    installed = clock;
}

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration)
{
    // The alarm belongs to the application object: a sleep still waiting when
    // that goes (at exit) ends with it instead of staying suspended for ever.
    const ScopedWaitee<ClockAlarm> alarm(startAlarm(duration, QCoreApplication::instance()));
    co_await awaitSignal(alarm.get(), &ClockAlarm::rang);
}

ClockAlarm *Clock::startAlarm(std::chrono::milliseconds after, QObject *owner)
{
    return new SystemAlarm(after, owner);
}
