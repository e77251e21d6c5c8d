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
