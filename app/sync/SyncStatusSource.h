/*
 * Holds the three values a syncing service publishes and announces each with its own signal.
 * Derived classes change them through the protected setters, which store before they emit, so a
 * directly connected slot that calls the getter sees the new value. Setting an equal value emits
 * nothing.
 */
#pragma once

#include <QObject>
#include <QString>

// The observable state every background syncing service shows: a busy flag,
// a progress from 0.0 to 1.0 and a message.
class SyncStatusSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    using QObject::QObject;

    bool isSyncing() const { return m_isSyncing; }
    double progress() const { return m_progress; }
    QString message() const { return m_message; }

protected:
    void setSyncing(bool busy)
    {
        if (m_isSyncing != busy) {
            m_isSyncing = busy;
            Q_EMIT isSyncingChanged();
        }
    }
    void setProgress(double progress)
    {
        // NaN is unequal to itself, so setting NaN again signals again, unlike a repeated ordinary
        // number.
        if (m_progress != progress) {
            m_progress = progress;
            Q_EMIT progressChanged();
        }
    }
    void setMessage(const QString &message)
    {
        if (m_message != message) {
            m_message = message;
            Q_EMIT messageChanged();
        }
    }

Q_SIGNALS:
    void isSyncingChanged();
    void progressChanged();
    void messageChanged();

private:
    bool m_isSyncing = false;
    double m_progress = 0.0;
    QString m_message;
};
