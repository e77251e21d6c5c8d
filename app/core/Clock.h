#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <chrono>

// A wake-up at a moment on the clock: `rang` is emitted once, when that moment
// has come. Destroying the alarm (or its owner) cancels it and leaves nothing
// waiting behind: a request's watchdog goes with its reply.
class ClockAlarm : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void rang();
};

// The one source of "now" and of waits that behaviour depends on (splash delay,
// throttles, polling, countdowns, debounce). Tests install a fake and drive
// virtual time instead of sleeping.
class Clock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Clock() override;

    static Clock &instance();
    // Makes clock the process clock (nullptr restores the system clock).
    // The caller keeps ownership.
    static void install(Clock *clock);

    virtual qint64 nowMs() const;
    QDateTime nowUtc() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

    // Completes after the given time has passed on this clock.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration);
    // An alarm that rings after the given time on this clock, owned by `owner`.
    virtual ClockAlarm *startAlarm(std::chrono::milliseconds after, QObject *owner);
};
