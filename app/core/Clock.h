#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <chrono>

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
};
