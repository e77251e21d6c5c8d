#pragma once

#include "sync/Payload.h"
#include "sync/SyncPull.h"
#include "sync/SyncPush.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncStatusSource.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>

#include <QCoroTask>

#include <chrono>
#include <optional>

class AppDatabase;
class PreferencesStore;

// The offline sync engine: it starts the push of the change queue (SyncPush)
// and the pull of remote changes (SyncPull) when they are due, and shows their
// combined state: the pull's progress and the open session's queue counts.
//
// Pushes run one pass at a time; asking during a pass gives exactly one more
// pass after it, and a caller that waits gets the result of a pass that began
// after its call (so it reflects what it had queued). Pulls run one at a time
// too; a caller that asks while one runs for the same business waits for it
// and gets its outcome.
class SyncEngineService : public SyncStatusSource
{
    Q_OBJECT
public:
    SyncEngineService(AppDatabase *database, PreferencesStore *preferences, QObject *parent = nullptr);

    AppDatabase *database() const { return m_database; }
    PreferencesStore *preferences() const { return m_preferences; }
    QList<SyncFailureItem> failures() const { return m_push->failures(); }
    std::optional<QDateTime> lastSyncTime() const { return m_pull->lastSyncTime(); }

    // Pushes and pulls whenever connectivity comes back, and once for the
    // state at subscription (the monitor stays silent while nothing changes,
    // so what the last run left queued would otherwise wait for a change).
    // From then on the engine also pushes at every sign-in, for the rows of
    // the signed-in business and user, and tries a pass that could not send
    // everything again after a growing wait.
    void initializeConnectivityListener();

    // True when nobody is signed in, or every row of the signed-in business
    // and user reached the backend; false when one was refused or failed.
    QCoro::Task<bool> processSyncQueue();
    // True when every step reached the backend and was applied.
    QCoro::Task<bool> syncFromRemote(bool force = false);
    // Why the last pull did not get everything, in the words of its first
    // failure; empty after a pull that did.
    QString lastPullError() const { return m_pull->lastPullError(); }
    // A forced pull that starts after this call, for a caller that has just
    // changed something at the backend and wants it stored here: one that
    // already runs is waited for first, since it may have read too early.
    QCoro::Task<bool> syncFromRemoteAfterChange();

    // Where an entity's pull cursor is kept: per business.
    static QString cursorKey(const QString &businessId, const QString &entityPath);
    // The payload a row is sent with: texts trimmed; an INSERT drops nulls
    // and blanks, an UPDATE sends every key its writer set (a cleared one as
    // null). Business settings and branches send a blank text as "".
    static Payload cleanForSend(const QString &targetTable, const QString &action, const Payload &stored);
    // Applies one entity's changed rows in one transaction under the
    // last-writer rule (the store step of the pull).
    // Rows of another business than businessId (when given) are not stored.
    QCoro::Task<> applyDeltaList(QString entityPath, QJsonArray list, QString businessId = {});
    // Drops the business's pull cursors when they were stored under another
    // store file than the one open now.
    void forgetCursorsOfAnotherStore(const QString &businessId, const QStringList &entities);
    // Takes queued rows out of the running push before their change is
    // rewritten or dropped locally: true when none of them has been sent by
    // it (they are then skipped until the next pass reads them again); false
    // when one has, and the change must go the usual way.
    bool withdrawQueuedRows(const QList<qint64> &ids);

    // The counter-sale request, rebuilt from the stored order rows; nothing
    // when the order is not on this device.
    QCoro::Task<std::optional<OrderedJson>> checkoutBody(QString orderId, Payload details = {})
    {
        return m_push->checkoutBody(std::move(orderId), std::move(details));
    }

    // The signed-in business's and user's queued rows: those still to go out,
    // and those set aside until a person settles them.
    struct QueueCounts
    {
        int unsent = 0;
        int needAttention = 0;
    };
    static QCoro::Task<QueueCounts> countQueue(AppDatabase *database, QString businessId, QString userId);
    // The counts of the open session, kept up to date with the queue.
    QueueCounts queueCounts() const { return m_queueCounts; }
    // True when the last pass left rows it could not send (not sent, timed
    // out, a server in trouble); a pass that sends everything clears it.
    bool lastPushFailed() const { return m_push->lastPushFailed(); }
    // Recounts the open session's rows (after a change the engine did not
    // make itself, such as a retry or a discard).
    void refreshQueueState();
    // The wait before the next automatic pass after a pass that could not
    // send everything: 5 s, doubling up to 5 minutes; a pass that sends
    // everything starts again from 5 s.
    static std::chrono::milliseconds retryDelay(int failedPasses);

Q_SIGNALS:
    void queueStateChanged();
    // A row that reached its end in a way worth telling once (an invitation
    // resend that was no longer needed).
    void rowSettled(const QString &note);
    // A row the backend refused (or that can never be sent as it is) was set
    // aside for a person: what it was, and why.
    void rowSetAside(const QString &what, const QString &reason);
    void failuresChanged();
    void pushPassFinished();
    void pullFinished();

private:
    QCoro::Task<> recountQueue();

    AppDatabase *m_database;
    PreferencesStore *m_preferences;
    SyncPush *m_push;
    SyncPull *m_pull;
    bool m_automaticPushes = false;
    QueueCounts m_queueCounts;
    bool m_recountRunning = false;
    bool m_recountAgain = false;
};
