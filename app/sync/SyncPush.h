#pragma once

#include "sync/Payload.h"
#include "sync/PushRequest.h"
#include "sync/SendOutcome.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncRun.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class AppDatabase;
class PushAnswers;
struct LocalSyncQueueItem;
namespace PushQueue {
struct HeldRecords;
}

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

// Sends the change queue to the backend, row by row, under the session that
// queued each row.
//
// Passes run one at a time; asking during a pass gives exactly one more pass
// after it, and a caller that waits gets the result of a pass that began after
// its call (so it reflects what it had queued). With automatic retries on, a
// pass that could not send everything is tried again after a growing wait.
class SyncPush : public QObject
{
    Q_OBJECT
public:
    explicit SyncPush(AppDatabase *database, QObject *parent = nullptr);

    // True when nobody is signed in, or every row of the signed-in business
    // and user reached the backend; false when one was refused or failed.
    QCoro::Task<bool> run();
    // The same, for a caller that does not wait.
    void start();
    void setAutomaticRetries(bool on) { m_automaticRetries = on; }
    // The signed-in session ended: its pending retry and failed state go.
    void forgetSession();

    QList<SyncFailureItem> failures() const { return m_failures; }
    bool lastPushFailed() const { return m_lastPushFailed; }

    // See SyncEngineService.
    bool withdrawQueuedRows(const QList<qint64> &ids);
    QCoro::Task<std::optional<OrderedJson>> checkoutBody(QString orderId, Payload details = {});
    static Payload cleanForSend(const QString &targetTable, const QString &action, const Payload &stored);
    static std::chrono::milliseconds retryDelay(int failedPasses);

Q_SIGNALS:
    void rowSettled(const QString &note);
    void rowSetAside(const QString &what, const QString &reason);
    void failuresChanged();
    void lastPushFailedChanged();
    // A pass has ended and its rows are settled; its waiters are told next.
    void passEnded();
    void passFinished();

private:
    QCoro::Task<> runPasses();
    QCoro::Task<bool> onePass();
    QCoro::Task<bool> pushRows(const QList<LocalSyncQueueItem> &rows,
                               const QHash<qint64, SyncQueueOwners::Owner> &owners, PushAnswers &answers);
    QCoro::Task<bool> waitsForHeldCreation(const LocalSyncQueueItem &row, const PushQueue::HeldRecords &held);
    void afterPass(bool incomplete);
    void addFailure(const SyncFailureItem &item);

    AppDatabase *m_database;
    PushRequest m_request;
    QList<SyncFailureItem> m_failures;
    bool m_running = false;
    bool m_passIncomplete = false;
    bool m_lastPushFailed = false;
    bool m_automaticRetries = false;
    int m_failedPasses = 0;
    QPointer<QObject> m_retryAlarm;
    // Rows the running pass has sent (or is sending), and rows taken out of
    // it before it reached them.
    QSet<qint64> m_sentRows;
    QSet<qint64> m_withdrawnRows;
    std::shared_ptr<SyncRun> m_nextPass;
};
