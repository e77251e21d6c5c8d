list(APPEND TRADVALE_SOURCES
    inventory/InventoryRoutes.cpp
    inventory/InventoryRoutes.h
    inventory/ListingDetailController.cpp
    inventory/ListingDetailController.h
)
list(APPEND TRADVALE_QML_FILES
    inventory/ListingDetailView.qml
)
