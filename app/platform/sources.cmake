list(APPEND TRADVALE_SOURCES
    platform/Platform.h platform/Platform.cpp
    platform/AppVersion.h
    platform/BackendPlatformClient.h
    platform/CameraScanner.h
    platform/Clipboard.h
    platform/Connectivity.h
    platform/CrashReporter.h
    platform/FileDialogs.h
    platform/Geolocation.h
    platform/ImagePicker.h
    platform/PreferencesStore.h
    platform/PrinterSettingsService.cpp
    platform/PrinterSettingsService.h
    platform/Printing.h
    platform/SecureStore.h
    platform/StandardPaths.h
    platform/SystemAppearance.h
    platform/UrlLauncher.h
    platform/WindowManager.h
)
