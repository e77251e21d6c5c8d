list(APPEND TRADVALE_SOURCES
    finance/BusinessOrderText.cpp
    finance/BusinessOrderText.h
    finance/BusinessOrdersApi.cpp
    finance/BusinessOrdersApi.h
    finance/BusinessOrdersController.cpp
    finance/BusinessOrdersController.h
    finance/BusinessOrdersDashboard.h
    finance/FinanceRoutes.cpp
    finance/FinanceRoutes.h
    finance/FinanceTabs.cpp
    finance/FinanceTabs.h
)
list(APPEND TRADVALE_QML_FILES
    finance/BusinessOrdersView.qml
    finance/ReleaseCountdown.qml
    finance/SubOrderEvents.qml
)
