/*
 * Condenses a sync source, the change queue's counts and the connectivity state into one text,
 * icon and busy state. Signals from all three are funnelled into the single changed signal, and
 * each getter computes its answer afresh, so nothing is cached here. The three objects are held by
 * QPointer and may be gone or never given, which is why the getters test them first. A running
 * sync takes over the text; the queue and connectivity speak only while it is idle.
 */
#include "sync/SyncStatusPresenter.h"

#include "core/Services.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncManagerService.h"
#include "sync/SyncRouteNames.h"
#include "ui/Navigator.h"

#include <cmath>

SyncStatusPresenter::SyncStatusPresenter(QObject *parent)
    : SyncStatusPresenter(Services::find<SyncManagerService>(), Services::find<SyncEngineService>(),
                          Platform::find<Connectivity>(), parent)
{
}

// With no engine and no connectivity the presenter is never offline and counts nothing, so an idle
// source reads "Synced".
SyncStatusPresenter::SyncStatusPresenter(SyncStatusSource *source, QObject *parent)
    : SyncStatusPresenter(source, nullptr, nullptr, parent)
{
}

SyncStatusPresenter::SyncStatusPresenter(SyncStatusSource *source, SyncEngineService *engine,
                                         Connectivity *connectivity, QObject *parent)
    : QObject(parent), m_source(source), m_engine(engine), m_connectivity(connectivity)
{
    // Without a source nothing is connected, not even the engine or connectivity, and text() stays
    // empty.
    if (!source)
        return;
    connect(source, &SyncStatusSource::isSyncingChanged, this, &SyncStatusPresenter::changed);
    connect(source, &SyncStatusSource::progressChanged, this, &SyncStatusPresenter::changed);
    connect(source, &SyncStatusSource::messageChanged, this, &SyncStatusPresenter::changed);
    if (engine)
        connect(engine, &SyncEngineService::queueStateChanged, this, &SyncStatusPresenter::changed);
    if (connectivity)
        connect(connectivity, &Connectivity::changed, this, &SyncStatusPresenter::changed);
}

bool SyncStatusPresenter::isBusy() const
{
    return m_source && m_source->isSyncing();
}

bool SyncStatusPresenter::isDeterminate() const
{
    const double value = progress();
    // Requiring isBusy() keeps a progress value left in an idle source from showing as a bar.
    return isBusy() && !std::isnan(value) && value > 0.0;
}

double SyncStatusPresenter::progress() const
{
    return m_source ? m_source->progress() : 0.0;
}

bool SyncStatusPresenter::isOffline() const
{
    return m_connectivity && !Connectivity::isOnline(m_connectivity->current());
}

int SyncStatusPresenter::needAttention() const
{
    return m_engine ? m_engine->queueCounts().needAttention : 0;
}

QString SyncStatusPresenter::text() const
{
    if (!m_source)
        return {};
    if (m_source->isSyncing())
        return m_source->message().isEmpty() ? QStringLiteral("Syncing...") : m_source->message();
    QStringList parts;
    if (isOffline())
        parts << QStringLiteral("Offline");
    if (m_engine) {
        // One reading serves both counts. For example, offline with 1 refused and 3 unsent gives
        // "Offline · 1 needs attention · 3 unsent".
        const SyncEngineService::QueueCounts counts = m_engine->queueCounts();
        if (counts.needAttention > 0)
            parts << (counts.needAttention == 1 ? QStringLiteral("1 needs attention")
                                                : QStringLiteral("%1 need attention").arg(counts.needAttention));
        if (counts.unsent > 0)
            parts << QStringLiteral("%1 unsent").arg(counts.unsent);
        // A failed push is named only when no other part already explains the state.
        if (parts.isEmpty() && m_engine->lastPushFailed())
            parts << QStringLiteral("Sync failed");
    }
    return parts.isEmpty() ? QStringLiteral("Synced") : parts.join(QStringLiteral(" \u00b7 "));
}

QString SyncStatusPresenter::iconName() const
{
    if (isOffline())
        return QStringLiteral("cloud_off");
    // Depends on the exact word text() returns when it has no parts, so the two must change
    // together.
    if (text() == QLatin1StringView("Synced"))
        return QStringLiteral("cloud_done");
    if (needAttention() > 0 || (m_engine && m_engine->lastPushFailed()))
        return QStringLiteral("sync_problem");
    return QStringLiteral("cloud_upload");
}

void SyncStatusPresenter::openNeedsAttention()
{
    // Pushes the same constant that registerRoutes enters in the table, so the name cannot drift
    // between them.
    Navigator::instance().push(QString::fromLatin1(SyncRoutes::needsAttention));
}
