#include "sync/MediaSyncService.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"

using namespace std::chrono_literals;

MediaSyncService::MediaSyncService(AppDatabase *database, QObject *parent)
    : SyncStatusSource(parent), m_database(database)
{
}

void MediaSyncService::onInit()
{
    if (auto *connectivity = Platform::find<Connectivity>()) {
        connect(connectivity, &Connectivity::changed, this, [this](const QList<ConnectionKind> &kinds) {
            // Repeated equal states are dropped.
            const bool online = Connectivity::isOnline(kinds);
            if (m_seenState && online == m_lastOnline)
                return;
            m_seenState = true;
            m_lastOnline = online;
            if (online)
                runDetached(_syncMedia(), QStringLiteral("Media sync failed"));
        });
    }
    runDetached([](QPointer<MediaSyncService> self) -> QCoro::Task<> {
        co_await Clock::instance().sleep(5s);
        if (self)
            co_await self->_syncMedia();
    }(this), QStringLiteral("Media sync failed"));
}

QCoro::Task<> MediaSyncService::_syncMedia()
{
    co_return;
}
