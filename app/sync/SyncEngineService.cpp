#include "sync/SyncEngineService.h"

#include "core/Async.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"

#include <QDebug>

SyncEngineService::SyncEngineService(AppDatabase *database, PreferencesStore *preferences, QObject *parent)
    : SyncStatusSource(parent), m_database(database), m_preferences(preferences)
{
}

void SyncEngineService::initializeConnectivityListener()
{
    auto *connectivity = Platform::find<Connectivity>();
    if (!connectivity)
        return;
    connect(connectivity, &Connectivity::changed, this, [this](const QList<ConnectionKind> &kinds) {
        if (!Connectivity::isOnline(kinds))
            return;
        qDebug() << "Network online detected. Triggering queue processing and remote sync...";
        runDetached(processSyncQueue(), QStringLiteral("Failed to process sync queue"));
        runDetached(syncFromRemote(), QStringLiteral("Failed to sync from remote"));
    });
}

QCoro::Task<> SyncEngineService::processSyncQueue()
{
    co_return;
}

QCoro::Task<> SyncEngineService::syncFromRemote(bool)
{
    co_return;
}
