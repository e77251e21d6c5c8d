#pragma once

#include "sync/SyncStatusSource.h"

#include <QCoroTask>

class AppDatabase;

// Uploads listing pictures that are still files in the media folder and puts
// their addresses in the listing, queueing the change so the backend gets the
// addresses too.
class MediaSyncService : public SyncStatusSource
{
    Q_OBJECT
public:
    explicit MediaSyncService(AppDatabase *database, QObject *parent = nullptr);

    // Runs whenever the network reports some link, and once 5 seconds after start.
    void onInit();

    // One run; returns at once while another runs. Never raises.
    QCoro::Task<> _syncMedia();

private:
    QCoro::Task<> _run();

    AppDatabase *m_database;
};
