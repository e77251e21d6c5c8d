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

    // Starts watching the sources; nothing is computed before their first
    // change. From then on a change the engine set aside, or one that settled
    // by itself, is told to the person at the window as a notice.
    void onInit();

private:
    void _updateSyncState();

    SyncEngineService *m_queue;
    // Held as their common status type: only their status is read here.
    SyncStatusSource *m_engine;
    SyncStatusSource *m_customers;
    SyncStatusSource *m_media;
};
