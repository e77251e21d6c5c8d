#include "business/ChangeQueueFlush.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "storage/SyncQueueTable.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"

#include <QDebug>
#include <QJSEngine>

ChangeQueueFlush &ChangeQueueFlush::instance()
{
    static auto *flush = new ChangeQueueFlush;
    return *flush;
}

ChangeQueueFlush *ChangeQueueFlush::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::Task<int> ChangeQueueFlush::sendAndCount()
{
    auto *engine = Services::find<SyncEngineService>();
    if (!engine || !SessionManager::isLoggedIn())
        co_return 0;
    ++m_sending;
    if (m_sending == 1)
        Q_EMIT sendingChanged();
    try {
        co_await engine->processSyncQueue();
    } catch (const std::exception &e) {
        // Whatever the push did not send is counted below all the same.
        qDebug().noquote() << "Sending queued changes failed:" << e.what();
    }
    int unsent = 0;
    try {
        unsent = co_await countOwnRows();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Counting queued changes failed:" << e.what();
    }
    --m_sending;
    if (m_sending == 0)
        Q_EMIT sendingChanged();
    co_return unsent;
}

QCoro::Task<int> ChangeQueueFlush::countOwnRows()
{
    auto *engine = Services::find<SyncEngineService>();
    if (!engine || !engine->database())
        co_return 0;
    AppDatabase *db = engine->database();
    // Who counts as the owner is read once, before the awaits: the caller is
    // about to change the session and asks about the one it is leaving.
    const QString businessId = SessionManager::getBusinessId();
    const QString userId = SessionManager::getUserId();
    co_await SyncQueueOwners::ensureTable(*db);
    const QList<LocalSyncQueueItem> rows = co_await db->get(db->syncQueue().inQueueOrder());
    const QHash<qint64, SyncQueueOwners::Owner> owners = co_await SyncQueueOwners::all(*db);
    int count = 0;
    for (const LocalSyncQueueItem &row : rows) {
        const auto owner = owners.find(row.id);
        if (owner != owners.end()) {
            if (owner->setAsideReason)
                continue;
            if (owner->businessId && *owner->businessId != businessId)
                continue;
            if (owner->userId && *owner->userId != userId)
                continue;
        }
        ++count;
    }
    co_return count;
}
