list(APPEND TRADVALE_SOURCES
    sync/CustomerApi.h sync/CustomerApi.cpp
    sync/CustomerService.h sync/CustomerService.cpp
    sync/LocalRepository.h sync/LocalRepository.cpp
    sync/MediaSyncService.h sync/MediaSyncService.cpp
    sync/NeedsAttentionController.h sync/NeedsAttentionController.cpp
    sync/Payload.h sync/Payload.cpp
    sync/PushAnswers.h sync/PushAnswers.cpp
    sync/PushQueue.h sync/PushQueue.cpp
    sync/PushRequest.h sync/PushRequest.cpp
    sync/RowShape.h sync/RowShape.cpp
    sync/SendOutcome.h sync/SendOutcome.cpp
    sync/SyncApi.h sync/SyncApi.cpp
    sync/SyncEngineService.h sync/SyncEngineService.cpp
    sync/SyncManagerService.h sync/SyncManagerService.cpp
    sync/SyncPull.h sync/SyncPull.cpp
    sync/SyncPush.h sync/SyncPush.cpp
    sync/SyncQueueOwners.h sync/SyncQueueOwners.cpp
    sync/SyncRouteNames.h sync/SyncRoutes.cpp
    sync/SyncRun.h
    sync/SyncStatusPresenter.h sync/SyncStatusPresenter.cpp
    sync/SyncStatusSource.h
    sync/SyncSupport.h sync/SyncSupport.cpp
)

list(APPEND TRADVALE_QML_FILES
    sync/NeedsAttentionActivity.qml
    sync/SyncStatusWidget.qml
)
