list(APPEND TRADVALE_SOURCES
    pos/DesktopScannerController.cpp
    pos/DesktopScannerController.h
    pos/MobileCameraController.cpp
    pos/MobileCameraController.h
    pos/PosMoney.cpp
    pos/PosMoney.h
    pos/PosRoutes.cpp
    pos/PosRoutes.h
    pos/PosScannerController.cpp
    pos/PosScannerController.h
    pos/ReceiptPrinterService.cpp
    pos/ReceiptPrinterService.h
    pos/StaffApi.cpp
    pos/StaffApi.h
)
list(APPEND TRADVALE_QML_FILES
    pos/PosScannerView.qml
    pos/PosCustomerPicker.qml
    pos/MobileCameraScanner.qml
    pos/PosCartLine.qml
    pos/PosCartPane.qml
    pos/PosLeftPane.qml
    pos/PosSettingsCard.qml
)
