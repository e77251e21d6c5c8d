#include "sync/SyncStatusPresenter.h"

#include "core/Services.h"
#include "sync/SyncManagerService.h"

#include <cmath>

SyncStatusPresenter::SyncStatusPresenter(QObject *parent)
    : SyncStatusPresenter(Services::find<SyncManagerService>(), parent)
{
}

SyncStatusPresenter::SyncStatusPresenter(SyncStatusSource *source, QObject *parent)
    : QObject(parent), m_source(source)
{
    if (!source)
        return;
    connect(source, &SyncStatusSource::isSyncingChanged, this, &SyncStatusPresenter::changed);
    connect(source, &SyncStatusSource::progressChanged, this, &SyncStatusPresenter::changed);
    connect(source, &SyncStatusSource::messageChanged, this, &SyncStatusPresenter::changed);
}

bool SyncStatusPresenter::isBusy() const
{
    return m_source && m_source->isSyncing();
}

bool SyncStatusPresenter::isDeterminate() const
{
    const double value = progress();
    return isBusy() && !std::isnan(value) && value > 0.0;
}

double SyncStatusPresenter::progress() const
{
    return m_source ? m_source->progress() : 0.0;
}

QString SyncStatusPresenter::text() const
{
    if (!m_source)
        return {};
    if (!m_source->isSyncing())
        return QStringLiteral("Synced");
    return m_source->message().isEmpty() ? QStringLiteral("Syncing...") : m_source->message();
}
