list(APPEND TRADVALE_SOURCES
    business/BusinessController.cpp
    business/BusinessController.h
    business/BusinessHomeController.cpp
    business/BusinessHomeController.h
    business/BusinessNotices.h
    business/BusinessRoutes.cpp
    business/BusinessRouteNames.h
    business/BusinessSettingsController.h business/BusinessSettingsController.cpp
    business/BusinessSettingsValues.h business/BusinessSettingsValues.cpp
    business/LocationForm.h business/LocationForm.cpp
    business/StaffForm.h business/StaffForm.cpp
    business/TeamApi.h business/TeamApi.cpp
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
    business/LocationFormDialog.qml
)
