list(APPEND TRADVALE_SOURCES
    finance/BusinessOrdersApi.cpp
    finance/BusinessOrdersApi.h
    finance/BusinessOrdersDashboard.h
    finance/FinanceRoutes.cpp
    finance/FinanceRoutes.h
)
