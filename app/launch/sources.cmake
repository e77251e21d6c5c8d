list(APPEND TRADVALE_SOURCES
    launch/DeepLinkService.h
    launch/LaunchRoutes.cpp
    launch/LaunchRouteNames.h
    launch/DeferredAttributionService.cpp
    launch/DeferredAttributionService.h
    launch/ForceUpdateService.cpp
    launch/ForceUpdateService.h
    launch/OnboardingController.cpp
    launch/OnboardingController.h
    launch/SemVer.cpp
    launch/SemVer.h
    launch/SoftUpdateDialog.cpp
    launch/SoftUpdateDialog.h
    launch/SplashController.cpp
    launch/SplashController.h
    launch/SplashGradient.cpp
    launch/SplashGradient.h
    launch/UpdateRequiredController.cpp
    launch/UpdateRequiredController.h
)
list(APPEND TRADVALE_QML_FILES
    launch/OnboardingActivity.qml
    launch/SoftUpdateDialogPopup.qml
    launch/SplashActivity.qml
    launch/SplashBackground.qml
    launch/UpdateRequiredActivity.qml
)
