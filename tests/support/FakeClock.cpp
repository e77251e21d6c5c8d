#include "FakeClock.h"

#include <QCoreApplication>

#include <QCoroSignal>

struct FakeClock::Sleeper : QObject
{
    Q_OBJECT
public:
    qint64 deadline = 0;
Q_SIGNALS:
    void woken();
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
    auto sleeper = std::make_shared<Sleeper>();
    sleeper->deadline = m_now + duration.count();
    m_sleepers.append(sleeper);
    co_await qCoro(sleeper.get(), &Sleeper::woken);
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        std::shared_ptr<Sleeper> next;
        for (const auto &s : m_sleepers) {
            if (s->deadline <= target && (!next || s->deadline < next->deadline))
                next = s;
        }
        if (!next)
            break;
        m_sleepers.removeOne(next);
        m_now = std::max(m_now, next->deadline);
        Q_EMIT next->woken();
        // Awaiting a signal resumes through a queued call: deliver it now, so
        // sleepers run in deadline order within one advance().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    m_now = target;
}

#include "FakeClock.moc"
