list(APPEND TRADVALE_SOURCES
    business/BusinessRoutes.cpp
    business/BusinessRoutes.h
    business/BusinessSettingsController.h business/BusinessSettingsController.cpp
)
