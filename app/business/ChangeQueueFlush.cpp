#include "business/ChangeQueueFlush.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"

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

QCoro::Task<ChangeQueueFlush::Kept> ChangeQueueFlush::sendAndCount()
{
    auto *engine = Services::find<SyncEngineService>();
    if (!engine || !SessionManager::isLoggedIn())
        co_return Kept{};
    ++m_sending;
    if (m_sending == 1)
        Q_EMIT sendingChanged();
    try {
        co_await engine->processSyncQueue();
    } catch (const std::exception &e) {
        // Whatever the push did not send is counted below all the same.
        qDebug().noquote() << "Sending queued changes failed:" << e.what();
    }
    Kept kept;
    try {
        kept = co_await countOwnRows();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Counting queued changes failed:" << e.what();
    }
    --m_sending;
    if (m_sending == 0)
        Q_EMIT sendingChanged();
    co_return kept;
}

QCoro::Task<ChangeQueueFlush::Kept> ChangeQueueFlush::countOwnRows()
{
    auto *engine = Services::find<SyncEngineService>();
    if (!engine || !engine->database())
        co_return Kept{};
    // Who counts as the owner is read once, before the awaits: the caller is
    // about to change the session and asks about the one it is leaving.
    const SyncEngineService::QueueCounts counts = co_await SyncEngineService::countQueue(
            engine->database(), SessionManager::getBusinessId(), SessionManager::getUserId());
    co_return Kept{counts.unsent, counts.needAttention};
}
