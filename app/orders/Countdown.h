#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How a sub-order deadline reads on screen. Pure functions of the time left,
// so that every boundary is checked without a clock.
namespace Countdown {

// The delivery card's urgency, chosen by whole hours left.
struct DeliveryLook
{
    QString key;   // "expired", "soon", "under48", "active"
    QString badge; // "Expired", "Expiring Soon", "Under 48 Hours", "Active"
    QColor main;
    QColor background;
    QColor border;
};

DeliveryLook deliveryLook(qint64 remainingMs);

// The pill's text: "Expired", "2d 0h 5m 3s", "3h 0m 12s", "0m 59s".
QString formatDuration(qint64 remainingMs);

// Target minus now, never negative.
qint64 remainingMs(const QDateTime &target, qint64 nowMs);

} // namespace Countdown

// The ticking state behind DeliveryCountdownCard.qml and
// DisputeCountdownWidget.qml: recomputes the time left against the Clock
// service at once when the target changes and then every second, until the
// item goes. Reaching zero only changes what is shown.
class CountdownState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY remainingChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY remainingChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY remainingChanged)
    Q_PROPERTY(QColor mainColor READ mainColor NOTIFY remainingChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY remainingChanged)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY remainingChanged)
    // The card's four boxes, each padded to two digits.
    Q_PROPERTY(QString days READ days NOTIFY remainingChanged)
    Q_PROPERTY(QString hours READ hours NOTIFY remainingChanged)
    Q_PROPERTY(QString minutes READ minutes NOTIFY remainingChanged)
    Q_PROPERTY(QString seconds READ seconds NOTIFY remainingChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY remainingChanged)
    // "Target: " and the target in local time, "EEE, MMM d, yyyy • h:mm a".
    Q_PROPERTY(QString targetText READ targetText NOTIFY targetChanged)

public:
    explicit CountdownState(QObject *parent = nullptr);

    QDateTime target() const { return m_target; }
    void setTarget(const QDateTime &target);

    qint64 remainingMs() const { return m_remaining; }
    bool expired() const { return m_remaining <= 0; }
    QString badge() const { return Countdown::deliveryLook(m_remaining).badge; }
    QColor mainColor() const { return Countdown::deliveryLook(m_remaining).main; }
    QColor backgroundColor() const { return Countdown::deliveryLook(m_remaining).background; }
    QColor borderColor() const { return Countdown::deliveryLook(m_remaining).border; }
    QString days() const;
    QString hours() const;
    QString minutes() const;
    QString seconds() const;
    QString pillText() const { return Countdown::formatDuration(m_remaining); }
    QString targetText() const;

    // The pill's colours, running or expired.
    Q_INVOKABLE static QColor pillColor(bool expired, const QString &part);
    // The card's number boxes: white, or the dark surface in dark mode.
    Q_INVOKABLE static QColor boxColor(bool dark);

    // Recomputes now (also what each tick does).
    void recalculate();

Q_SIGNALS:
    void targetChanged();
    void remainingChanged();

private:
    void startTicking();

    QDateTime m_target;
    qint64 m_remaining = 0;
    bool m_ticking = false;
};
