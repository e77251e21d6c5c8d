#pragma once

#include "core/Clock.h"

#include <QList>

#include <memory>

// Virtual time for tests: installs itself as the process clock for its life.
// sleep() completes only when advance() moves the time past its deadline.
class FakeClock : public Clock
{
    Q_OBJECT
public:
    static constexpr qint64 defaultStartMs = 1'700'000'000'000;

    explicit FakeClock(qint64 startMs = defaultStartMs);
    ~FakeClock() override;

    qint64 nowMs() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    ClockAlarm *startAlarm(std::chrono::milliseconds after, QObject *owner) override;

    void setNow(qint64 ms) { m_now = ms; }
    // Moves time forward in order, waking each sleeper at its own deadline
    // (so a sleeper that sleeps again within the span wakes again).
    void advance(qint64 ms);
    // Sleeps and alarms still waiting for their time.
    int sleepers() const;

private:
    struct Sleeper;
    class Alarm;
    qint64 m_now;
    QList<std::shared_ptr<Sleeper>> m_sleepers;
};
