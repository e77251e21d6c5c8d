#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QJSEngine;
class QQmlEngine;

// Sends the change queue before the session changes hands (a business switch,
// a sign-out) and counts what is still unsent. The push sends only the rows
// of the signed-in business and user, so rows it could not send stay queued
// under their owner and never go out with the next session's token.
class ChangeQueueFlush : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True while a flush waits for the push: screens show that they are sending.
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)

public:
    static ChangeQueueFlush &instance();
    static ChangeQueueFlush *create(QQmlEngine *, QJSEngine *);

    bool isSending() const { return m_sending > 0; }

    // What stays behind: rows still to go out, and rows set aside until a
    // person settles them.
    struct Kept
    {
        int unsent = 0;
        int needAttention = 0;
        int total() const { return unsent + needAttention; }
    };

    // Waits for a push of the queue, then counts the signed-in business's and
    // user's rows still queued. Nothing without a session or a sync engine.
    // Never raises: a failed push leaves its rows counted.
    QCoro::Task<Kept> sendAndCount();

    // The signed-in owner's queued rows, without pushing.
    static QCoro::Task<Kept> countOwnRows();

Q_SIGNALS:
    void sendingChanged();

private:
    explicit ChangeQueueFlush(QObject *parent = nullptr) : QObject(parent) {}

    int m_sending = 0;
};
