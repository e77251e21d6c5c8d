list(APPEND TRADVALE_SOURCES
    sync/CustomerService.h
    sync/MediaSyncService.h sync/MediaSyncService.cpp
    sync/SyncEngineService.h sync/SyncEngineService.cpp
    sync/SyncManagerService.h sync/SyncManagerService.cpp
    sync/SyncStatusSource.h
)
