list(APPEND TRADVALE_SOURCES
    orders/OrdersArguments.cpp
    orders/OrdersArguments.h
    orders/OrdersRoutes.cpp
    orders/OrdersRoutes.h
)
