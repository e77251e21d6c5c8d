#pragma once

#include "sync/SyncStatusSource.h"

class CustomerService;
class MediaSyncService;
class SyncEngineService;

// Merges the status of the three syncing services into one.
class SyncManagerService : public SyncStatusSource
{
    Q_OBJECT
public:
    SyncManagerService(CustomerService *customers, MediaSyncService *media, SyncEngineService *engine,
                       QObject *parent = nullptr);

    // Starts watching the sources; nothing is computed before their first change.
    void onInit();

private:
    void _updateSyncState();

    // Held as their common status type: only their status is read here.
    SyncStatusSource *m_engine;
    SyncStatusSource *m_customers;
    SyncStatusSource *m_media;
};
