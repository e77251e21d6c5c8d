list(APPEND TRADVALE_SOURCES
    foundation/AppRoutes.h foundation/AppRoutes.cpp
    foundation/Controller.h
    foundation/DeepLinkService.h
    foundation/DeferredAttributionService.h foundation/DeferredAttributionService.cpp
    foundation/MainWindow.h foundation/MainWindow.cpp
    foundation/MyApp.h foundation/MyApp.cpp
    foundation/Navigator.h foundation/Navigator.cpp
    foundation/PlaceholderController.h
    foundation/Startup.h foundation/Startup.cpp
    foundation/Theme.h foundation/Theme.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/AppSwitch.qml
    foundation/Main.qml
    foundation/PlaceholderPage.qml
)
list(APPEND TRADVALE_SOURCES
    foundation/AppColor.h foundation/AppColor.cpp
    foundation/AppConfig.h foundation/AppConfig.cpp
    foundation/CurrencyFormatter.h foundation/CurrencyFormatter.cpp
    foundation/IconMapper.h foundation/IconMapper.cpp
    foundation/ResponsiveLayout.h
    foundation/ToastHelper.h foundation/ToastHelper.cpp
    foundation/Validators.h foundation/Validators.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/GlassContainer.qml
    foundation/ResponsiveLayout.qml
    foundation/Toast.qml
)
list(APPEND TRADVALE_SOURCES
    foundation/ApiClient.h foundation/ApiClient.cpp
    foundation/SessionManager.h foundation/SessionManager.cpp
)
list(APPEND TRADVALE_SOURCES
    foundation/GeoApi.h foundation/GeoApi.cpp
    foundation/KycApi.h foundation/KycApi.cpp
    foundation/ProfileNotices.h foundation/ProfileNotices.cpp
    foundation/UserLocationService.h foundation/UserLocationService.cpp
)
list(APPEND TRADVALE_SOURCES
    foundation/LocationPickerMapWidget.h foundation/LocationPickerMapWidget.cpp
    foundation/TileMap.h foundation/TileMap.cpp
    foundation/TileMapLoader.h foundation/TileMapLoader.cpp
    foundation/TileMapProjection.h foundation/TileMapProjection.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/LocationPickerMap.qml
)
list(APPEND TRADVALE_SOURCES
    foundation/SemVer.h foundation/SemVer.cpp
    foundation/ForceUpdateService.h foundation/ForceUpdateService.cpp
    foundation/WorkingWindow.h foundation/WorkingWindow.cpp
    foundation/SoftUpdateDialog.h foundation/SoftUpdateDialog.cpp
    foundation/SplashController.h foundation/SplashController.cpp
    foundation/UpdateRequiredController.h foundation/UpdateRequiredController.cpp
    foundation/OnboardingController.h foundation/OnboardingController.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/SplashBackground.qml
    foundation/SplashActivity.qml
    foundation/SoftUpdateDialogPopup.qml
    foundation/UpdateRequiredActivity.qml
    foundation/OnboardingActivity.qml
)
list(APPEND TRADVALE_SOURCES
    foundation/AuthApi.h foundation/AuthApi.cpp
    foundation/CustomWebviewController.h foundation/CustomWebviewController.cpp
    foundation/ForgotPasswordController.h foundation/ForgotPasswordController.cpp
    foundation/LoginController.h foundation/LoginController.cpp
    foundation/LoginNotices.h foundation/LoginNotices.cpp
    foundation/OtpVerificationDialog.h foundation/OtpVerificationDialog.cpp
    foundation/PhoneCountryPicker.h foundation/PhoneCountryPicker.cpp
    foundation/RegisterController.h foundation/RegisterController.cpp
    foundation/SearchableDropdownChoice.h foundation/SearchableDropdownChoice.cpp
    foundation/SearchableDropdownItem.h foundation/SearchableDropdownItem.cpp
    foundation/SearchableDropdownSheet.h foundation/SearchableDropdownSheet.cpp
    foundation/TwoFactorLoginDialog.h foundation/TwoFactorLoginDialog.cpp
    foundation/VerificationRequiredDialog.h foundation/VerificationRequiredDialog.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/CustomWebviewActivity.qml
    foundation/ForgotPasswordActivity.qml
    foundation/LoginActivity.qml
    foundation/LoginButton.qml
    foundation/LoginFormFrame.qml
    foundation/LoginIcon.qml
    foundation/LoginLinkLine.qml
    foundation/LoginTextField.qml
    foundation/OtpVerificationDialogView.qml
    foundation/PhoneCountryPickerButton.qml
    foundation/RegisterActivity.qml
    foundation/SearchableDropdownField.qml
    foundation/SearchableDropdownList.qml
    foundation/TwoFactorLoginDialogView.qml
    foundation/VerificationRequiredDialogView.qml
)
list(APPEND TRADVALE_SOURCES
    foundation/ProfileConfirmDialog.h foundation/ProfileConfirmDialog.cpp
    foundation/ProfileController.h foundation/ProfileController.cpp
    foundation/QrCode.h foundation/QrCode.cpp
    foundation/SettingsController.h foundation/SettingsController.cpp
    foundation/SettingsDeleteDialog.h foundation/SettingsDeleteDialog.cpp
    foundation/TwoFactorSetupDialog.h foundation/TwoFactorSetupDialog.cpp
)
list(APPEND TRADVALE_QML_FILES
    foundation/ProfileActivity.qml
    foundation/ProfileCard.qml
    foundation/ProfileConfirmDialogView.qml
    foundation/SettingsActivity.qml
    foundation/SettingsRow.qml
    foundation/TwoFactorSetupDialogView.qml
)
