list(APPEND TRADVALE_SOURCES
    finance/FinanceRoutes.cpp
    finance/FinanceRoutes.h
)
