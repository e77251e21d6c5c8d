list(APPEND TRADVALE_SOURCES
    finance/BusinessOrderText.cpp
    finance/BusinessOrderText.h
    finance/BusinessOrdersApi.cpp
    finance/BusinessOrdersApi.h
    finance/BusinessOrdersController.cpp
    finance/BusinessOrdersController.h
    finance/BusinessOrdersDashboard.h
    finance/BusinessSubOrderDetailController.cpp
    finance/BusinessSubOrderDetailController.h
    finance/FinanceRoutes.cpp
    finance/FinanceRoutes.h
    finance/FinanceTabs.cpp
    finance/FinanceTabs.h
    finance/OrdersCalls.cpp
    finance/OrdersCalls.h
    finance/QuotesController.cpp
    finance/QuotesController.h
)
list(APPEND TRADVALE_QML_FILES
    finance/BusinessOrdersView.qml
    finance/BusinessSubOrderDetailActivity.qml
    finance/QuotesView.qml
)
