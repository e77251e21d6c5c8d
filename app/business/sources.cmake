list(APPEND TRADVALE_SOURCES
    business/BusinessController.cpp
    business/BusinessController.h
    business/BusinessHomeController.cpp
    business/BusinessHomeController.h
    business/BusinessNotices.h
    business/BusinessRoutes.cpp
    business/BusinessRouteNames.h
    business/BranchDirectoryController.h business/BranchDirectoryController.cpp
    business/BusinessProfileController.h business/BusinessProfileController.cpp
    business/BusinessSettingsController.h business/BusinessSettingsController.cpp
    business/BusinessSettingsSource.h business/BusinessSettingsSource.cpp
    business/BusinessMemberships.h
    business/BusinessDashboardSource.h
    business/BusinessTabViews.h business/BusinessTabViews.cpp
    business/SignOutAction.h
    business/UnsentChangesDialog.h business/UnsentChangesDialog.cpp
    business/BusinessSettingsValues.h business/BusinessSettingsValues.cpp
    business/ChangeSending.h business/ChangeSending.cpp
    business/IdentityCheckController.h business/IdentityCheckController.cpp
    business/LocationForm.h business/LocationForm.cpp
    business/ManualSyncController.h business/ManualSyncController.cpp
    business/ReceiptPrinterChoice.h business/ReceiptPrinterChoice.cpp
    business/StaffDirectoryController.h business/StaffDirectoryController.cpp
    business/StaffForm.h business/StaffForm.cpp
    business/SupportedCurrencies.h business/SupportedCurrencies.cpp
    business/ChangeQueueFlush.cpp
    business/ChangeQueueFlush.h
    business/CreateBusinessController.cpp
    business/CreateBusinessController.h
    business/SignOutService.cpp
    business/SignOutService.h
)
list(APPEND TRADVALE_QML_FILES
    business/BusinessHomeActivity.qml
    business/BusinessScaffold.qml
    business/BusinessTabPlaceholder.qml
    business/CreateBusinessActivity.qml
    business/DashboardTab.qml
    business/BusinessLocationsTab.qml
    business/BusinessSettingsTab.qml
    business/BusinessStaffTab.qml
    business/BusinessVerificationTab.qml
    business/LocationFormDialog.qml
    business/ReceiptPrinterCard.qml
    business/SettingsPage.qml
    business/SyncFailuresDialog.qml
    business/UnsentChangesDialogView.qml
)
