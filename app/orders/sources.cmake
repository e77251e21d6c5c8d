list(APPEND TRADVALE_SOURCES
    orders/BuyerOrdersApi.cpp
    orders/BuyerOrdersApi.h
    orders/MarketplaceCartController.cpp
    orders/MarketplaceCartController.h
    orders/OrdersArguments.cpp
    orders/OrdersArguments.h
    orders/OrdersRoutes.cpp
    orders/OrdersRoutes.h
)
list(APPEND TRADVALE_SOURCES
    orders/ChatApi.cpp
    orders/ChatApi.h
    orders/DisputesApi.cpp
    orders/DisputesApi.h
    orders/PaymentsApi.cpp
    orders/PaymentsApi.h
    orders/QuotesApi.cpp
    orders/QuotesApi.h
)
list(APPEND TRADVALE_SOURCES
    orders/ChatDetailController.cpp
    orders/ChatDetailController.h
    orders/ChatListController.cpp
    orders/ChatListController.h
    orders/ChatTime.h
    orders/CustomerQuotesController.cpp
    orders/CustomerQuotesController.h
    orders/CustomerWalletController.cpp
    orders/CustomerWalletController.h
    orders/DisputeEvidenceController.cpp
    orders/DisputeEvidenceController.h
    orders/OrdersTabs.h
    orders/VoucherWalletsController.cpp
    orders/VoucherWalletsController.h
)
list(APPEND TRADVALE_QML_FILES
    orders/BusinessInboxTab.qml
    orders/ChatDetailActivity.qml
    orders/ChatInboxTab.qml
    orders/ChatListActivity.qml
    orders/ChatListBody.qml
    orders/CustomerQuotesView.qml
    orders/CustomerWalletView.qml
    orders/DisputeEvidencePage.qml
    orders/VoucherWalletsView.qml
)
