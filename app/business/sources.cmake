list(APPEND TRADVALE_SOURCES
    business/BusinessSettingsController.h business/BusinessSettingsController.cpp
)
