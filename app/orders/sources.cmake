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
