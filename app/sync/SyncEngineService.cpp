#include "sync/SyncEngineService.h"

#include "core/Async.h"
#include "net/SessionManager.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

SyncEngineService::SyncEngineService(AppDatabase *database, PreferencesStore *preferences, QObject *parent)
    : SyncStatusSource(parent)
    , m_database(database)
    , m_preferences(preferences)
    , m_push(new SyncPush(database, this))
    , m_pull(new SyncPull(database, preferences, this))
{
    // The counts the status shows follow every change of the queue.
    if (m_database) {
        connect(m_database, &AppDatabase::tablesChanged, this, [this](const QStringList &tables) {
            if (tables.contains(QStringLiteral("sync_queue")) || tables.contains(SyncQueueOwners::tableName))
                refreshQueueState();
        });
    }
    connect(m_push, &SyncPush::rowSettled, this, &SyncEngineService::rowSettled);
    connect(m_push, &SyncPush::rowSetAside, this, &SyncEngineService::rowSetAside);
    connect(m_push, &SyncPush::failuresChanged, this, &SyncEngineService::failuresChanged);
    connect(m_push, &SyncPush::lastPushFailedChanged, this, &SyncEngineService::queueStateChanged);
    connect(m_push, &SyncPush::passEnded, this, &SyncEngineService::refreshQueueState);
    connect(m_push, &SyncPush::passFinished, this, &SyncEngineService::pushPassFinished);
    // What the status shows of a pull is the pull's own.
    connect(m_pull, &SyncStatusSource::isSyncingChanged, this, [this] { setSyncing(m_pull->isSyncing()); });
    connect(m_pull, &SyncStatusSource::progressChanged, this, [this] { setProgress(m_pull->progress()); });
    connect(m_pull, &SyncStatusSource::messageChanged, this, [this] { setMessage(m_pull->message()); });
    connect(m_pull, &SyncPull::pullFinished, this, &SyncEngineService::pullFinished);
}

void SyncEngineService::initializeConnectivityListener()
{
    m_automaticPushes = true;
    m_push->setAutomaticRetries(true);
    // A sign-in (or a switch of business) sends what its owner left queued;
    // the counts follow the session too.
    // Queued: a sign-in announces its access token before its refresh token
    // is stored, and until then nobody counts as signed in.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this] {
        refreshQueueState();
        if (!SessionManager::isLoggedIn())
            return;
        m_push->start();
    }, Qt::QueuedConnection);
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, this, [this] {
        m_push->forgetSession();
        refreshQueueState();
    });
    refreshQueueState();
    auto *connectivity = Platform::find<Connectivity>();
    if (!connectivity)
        return;
    const auto onKinds = [this](const QList<ConnectionKind> &kinds) {
        if (!Connectivity::isOnline(kinds))
            return;
        qDebug() << "Network online detected. Triggering queue processing and remote sync...";
        m_push->start();
        runDetached([](QPointer<SyncEngineService> self) -> QCoro::Task<> {
            if (self)
                co_await self->syncFromRemote();
        }(this), QStringLiteral("Failed to sync from remote"));
    };
    connect(connectivity, &Connectivity::changed, this, onKinds);

    // The current state, once, from the event loop: the caller finishes its
    // start-up first.
    QTimer::singleShot(0, this, [onKinds, connectivity = QPointer<Connectivity>(connectivity)] {
        if (connectivity)
            onKinds(connectivity->current());
    });
}

QCoro::Task<bool> SyncEngineService::processSyncQueue() { return m_push->run(); }

std::chrono::milliseconds SyncEngineService::retryDelay(int failedPasses) { return SyncPush::retryDelay(failedPasses); }

Payload SyncEngineService::cleanForSend(const QString &targetTable, const QString &action, const Payload &stored)
{
    return SyncPush::cleanForSend(targetTable, action, stored);
}

bool SyncEngineService::withdrawQueuedRows(const QList<qint64> &ids) { return m_push->withdrawQueuedRows(ids); }

QCoro::Task<bool> SyncEngineService::syncFromRemote(bool force) { return m_pull->syncFromRemote(force); }

QCoro::Task<bool> SyncEngineService::syncFromRemoteAfterChange() { return m_pull->syncFromRemoteAfterChange(); }

QString SyncEngineService::cursorKey(const QString &businessId, const QString &entityPath)
{
    return SyncPull::cursorKey(businessId, entityPath);
}

QCoro::Task<> SyncEngineService::applyDeltaList(QString entityPath, QJsonArray list, QString businessId)
{
    return m_pull->applyDeltaList(std::move(entityPath), std::move(list), std::move(businessId));
}

void SyncEngineService::forgetCursorsOfAnotherStore(const QString &businessId, const QStringList &entities)
{
    m_pull->forgetCursorsOfAnotherStore(businessId, entities);
}

QCoro::Task<SyncEngineService::QueueCounts> SyncEngineService::countQueue(AppDatabase *database, QString businessId,
                                                                          QString userId)
{
    QueueCounts counts;
    if (!database)
        co_return counts;
    // A count runs on its own and may outlive the store it was asked of.
    const QPointer<AppDatabase> store(database);
    const QList<LocalSyncQueueItem> rows = co_await database->get(database->syncQueue().inQueueOrder());
    if (!store)
        co_return counts;
    const QHash<qint64, SyncQueueOwners::Owner> owners = co_await SyncQueueOwners::all(*database);
    for (const LocalSyncQueueItem &row : rows) {
        const auto owner = owners.find(row.id);
        if (owner != owners.end()) {
            if (owner->businessId && *owner->businessId != businessId)
                continue;
            if (owner->userId && *owner->userId != userId)
                continue;
            if (owner->isSetAside()) {
                ++counts.needAttention;
                continue;
            }
        }
        ++counts.unsent;
    }
    co_return counts;
}

void SyncEngineService::refreshQueueState()
{
    // Counted only for an engine that runs on its own (the application's):
    // one made for a single task has no status to show.
    if (!m_automaticPushes)
        return;
    if (m_recountRunning) {
        m_recountAgain = true;
        return;
    }
    runDetached(recountQueue(), QStringLiteral("Failed to count the change queue"));
}

QCoro::Task<> SyncEngineService::recountQueue()
{
    auto alive = guard(this);
    m_recountRunning = true;
    do {
        m_recountAgain = false;
        QueueCounts counts;
        if (SessionManager::isLoggedIn()) {
            try {
                counts = co_await countQueue(m_database, SessionManager::getBusinessId(), SessionManager::getUserId());
            } catch (...) {
                // An engine gone meanwhile has no counts to show: its store
                // closed with it, which is no failure to report.
                if (!alive)
                    co_return;
                m_recountRunning = false;
                throw;
            }
        }
        if (!alive)
            co_return;
        if (counts.unsent != m_queueCounts.unsent || counts.needAttention != m_queueCounts.needAttention) {
            m_queueCounts = counts;
            Q_EMIT queueStateChanged();
        }
    } while (m_recountAgain);
    m_recountRunning = false;
}
