#include "FakeClock.h"

#include "core/SignalWait.h"

#include <QCoreApplication>

#include <algorithm>

struct FakeClock::Sleeper : QObject
{
    Q_OBJECT
public:
    qint64 deadline = 0;
    // Set when its alarm is destroyed first: it no longer waits.
    bool cancelled = false;
Q_SIGNALS:
    void woken();
};

class FakeClock::Alarm final : public ClockAlarm
{
public:
    Alarm(std::shared_ptr<Sleeper> sleeper, QObject *owner) : ClockAlarm(owner), m_sleeper(std::move(sleeper))
    {
        connect(m_sleeper.get(), &Sleeper::woken, this, &ClockAlarm::rang);
    }
    ~Alarm() override { m_sleeper->cancelled = true; }

private:
    std::shared_ptr<Sleeper> m_sleeper;
};

FakeClock::FakeClock(qint64 startMs) : m_now(startMs)
{
    Clock::install(this);
}

FakeClock::~FakeClock()
{
    Clock::install(nullptr);
}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration)
{
    // Held by the clock alone: a clock that goes takes its sleepers along,
    // and the sleeps still waiting end then (SenderGone).
    m_sleepers.append(std::make_shared<Sleeper>());
    Sleeper *sleeper = m_sleepers.constLast().get();
    sleeper->deadline = m_now + duration.count();
    co_await awaitSignal(sleeper, &Sleeper::woken, Resume::FromEventLoop);
}

ClockAlarm *FakeClock::startAlarm(std::chrono::milliseconds after, QObject *owner)
{
    auto sleeper = std::make_shared<Sleeper>();
    sleeper->deadline = m_now + after.count();
    m_sleepers.append(sleeper);
    return new Alarm(sleeper, owner);
}

int FakeClock::sleepers() const
{
    return int(std::count_if(m_sleepers.cbegin(), m_sleepers.cend(), [](const auto &s) { return !s->cancelled; }));
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    m_sleepers.removeIf([](const auto &s) { return s->cancelled; });
    for (;;) {
        std::shared_ptr<Sleeper> next;
        for (const auto &s : m_sleepers) {
            if (s->deadline <= target && (!next || s->deadline < next->deadline))
                next = s;
        }
        if (!next)
            break;
        m_sleepers.removeOne(next);
        if (next->cancelled)
            continue;
        m_now = std::max(m_now, next->deadline);
        Q_EMIT next->woken();
        // Awaiting a signal resumes through a queued call: deliver it now, so
        // sleepers run in deadline order within one advance().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    m_now = target;
}

#include "FakeClock.moc"
