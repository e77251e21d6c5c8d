/*
 * Folds three status sources into one: a change signal from one of them makes the merge read all
 * three again, so no running totals are kept between calls. Two further engine signals skip the
 * merge and become notices directly.
 */
#include "sync/SyncManagerService.h"

#include "sync/CustomerService.h"
#include "sync/MediaSyncService.h"
#include "sync/SyncEngineService.h"
#include "ui/ToastHelper.h"

SyncManagerService::SyncManagerService(CustomerService *customers, MediaSyncService *media,
                                       SyncEngineService *engine, QObject *parent)
    : SyncStatusSource(parent), m_queue(engine), m_engine(engine), m_customers(customers), m_media(media)
{
}

// Call it once: a second call would connect everything again and show each notice twice.
void SyncManagerService::onInit()
{
    connect(m_queue, &SyncEngineService::rowSetAside, this, [](const QString &what, const QString &reason) {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Needs attention"),
                                what + QStringLiteral(" was refused and set aside: ") + reason);
    });
    connect(m_queue, &SyncEngineService::rowSettled, this, [](const QString &note) {
        ToastHelper::showNotice(ToastHelper::Kind::Info, QStringLiteral("Sync"), note);
    });
    // Busy flags first, then progresses, then messages.
    for (auto signal : {&SyncStatusSource::isSyncingChanged, &SyncStatusSource::progressChanged,
                        &SyncStatusSource::messageChanged}) {
        for (SyncStatusSource *source : {m_engine, m_customers, m_media})
            connect(source, signal, this, &SyncManagerService::_updateSyncState);
    }
}

void SyncManagerService::_updateSyncState()
{
    int busyCount = 0;
    double progressSum = 0;
    for (SyncStatusSource *source : {m_engine, m_customers, m_media}) {
        if (source->isSyncing()) {
            ++busyCount;
            // Idle sources stay out of the average. Busy ones at 0.5 and 0.1 give 0.3; a third
            // starting at 0 lowers it to 0.2, so merged progress can go backwards.
            progressSum += source->progress();
        }
    }
    setSyncing(busyCount > 0);
    // Returning here also keeps the division below from a zero count.
    if (busyCount == 0) {
        setProgress(1.0);
        setMessage(QString());
        return;
    }
    // The most specific message wins: media, then customers, then the pull.
    QString message = QStringLiteral("Syncing...");
    for (SyncStatusSource *source : {m_media, m_customers, m_engine}) {
        // A busy source without a message is passed over; if no busy source has one, the general
        // text stays.
        if (source->isSyncing() && !source->message().isEmpty()) {
            message = source->message();
            break;
        }
    }
    setProgress(progressSum / busyCount);
    setMessage(message);
}
