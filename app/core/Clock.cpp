#include "core/Clock.h"

#include <QTimer>

#include <QCoroTimer>

namespace {
Clock *installed = nullptr;
}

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
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}
