#pragma once

#include "sync/SyncStatusSource.h"

#include <QCoroTask>

class AppDatabase;

// Uploads listing media picked while offline.
class MediaSyncService : public SyncStatusSource
{
    Q_OBJECT
public:
    explicit MediaSyncService(AppDatabase *database, QObject *parent = nullptr);

    // Uploads whenever connectivity comes back, and once 5 seconds after start.
    void onInit();

private:
    QCoro::Task<> _syncMedia();

    AppDatabase *m_database;
    bool m_lastOnline = false;
    bool m_seenState = false;
};
