#pragma once

#include "sync/Payload.h"
#include "sync/SendOutcome.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncStatusSource.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class AppDatabase;
class PreferencesStore;
struct LocalSyncQueueItem;

// A change the backend refused in the last push, or whose sending failed.
struct SyncFailureItem
{
    QString table;
    QString action;
    QString recordId;
    QString error;
    QVariantMap payload;

    QString readableTitle() const;
    QString toString() const { return readableTitle() + QStringLiteral(": ") + error; }
};

// The offline sync engine: pushes the change queue and pulls remote changes.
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
    QList<SyncFailureItem> failures() const { return m_failures; }
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }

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
    QString lastPullError() const { return m_pullError; }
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
    QCoro::Task<std::optional<OrderedJson>> checkoutBody(QString orderId, Payload details = {});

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
    bool lastPushFailed() const { return m_lastPushFailed; }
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
    // A pass or a pull that callers wait for through its future. (Waiting on
    // a signal instead is unsafe in QCoro 0.8 when it fires twice quickly.)
    struct Outcome_
    {
        Outcome_()
        {
            promise.start();
            future = promise.future();
        }
        void finish(bool result)
        {
            done = true;
            promise.addResult(result);
            promise.finish();
        }
        QPromise<bool> promise;
        QFuture<bool> future;
        bool done = false;
    };
    struct PushPass : Outcome_
    {
    };
    struct PullRun : Outcome_
    {
        QString businessId;
    };
    struct HeldRecords;

    // Accepted rows whose removal from the queue is not yet committed: those
    // not yet sent to the store, and the removal on its way there.
    struct UnconfirmedRows
    {
        QList<qint64> ids;
        qint64 sinceMs = 0;
        std::optional<QCoro::Task<int>> removing;
    };
    enum class Confirm { Start, Wait };

    QCoro::Task<> _runPushes();
    QCoro::Task<bool> _pushPass();
    QCoro::Task<bool> _pushRows(const QList<LocalSyncQueueItem> &rows,
                                const QHash<qint64, SyncQueueOwners::Owner> &owners, UnconfirmedRows &unconfirmed);
    QCoro::Task<> _confirmAccepted(UnconfirmedRows &rows, Confirm confirm);
    QCoro::Task<SendOutcome> _send(const LocalSyncQueueItem &row, Payload &cleaned);
    QCoro::Task<bool> _waitsForHeldCreation(const LocalSyncQueueItem &row, const HeldRecords &held);
    void _afterPass(bool incomplete);
    QCoro::Task<> _refreshQueueState();
    QCoro::Task<> _uploadListingMedia(QString listingId, Payload &cleaned);
    // Raises when the session that picked the row being sent is no longer
    // the signed-in one; called right before each of the row's requests.
    void _checkSession() const;
    void addFailure(const SyncFailureItem &item);

    QCoro::Task<bool> _pull(bool force, QString businessId);
    QCoro::Task<bool> syncEntity(QString entityPath, QString businessId);
    QCoro::Task<bool> _pullCustomers(QString businessId);
    QCoro::Task<bool> _pullSales(QString businessId);

    AppDatabase *m_database;
    PreferencesStore *m_preferences;
    QList<SyncFailureItem> m_failures;
    std::optional<QDateTime> m_lastSyncTime;

    bool m_pushRunning = false;
    bool m_passIncomplete = false;
    bool m_lastPushFailed = false;
    bool m_automaticPushes = false;
    int m_failedPasses = 0;
    QPointer<QObject> m_retryAlarm;
    QueueCounts m_queueCounts;
    bool m_recountRunning = false;
    bool m_recountAgain = false;
    // Rows the running pass has sent (or is sending), and rows taken out of
    // it before it reached them.
    QSet<qint64> m_sentRows;
    QSet<qint64> m_withdrawnRows;
    // The session the row being sent was picked under.
    QString m_rowBusinessId;
    QString m_rowUserId;
    std::shared_ptr<PushPass> m_nextPass;
    std::shared_ptr<PullRun> m_currentPull;
    QString m_pullError;
    void notePullError(const QString &error);
};
