list(APPEND TRADVALE_SOURCES
    finance/AdCampaignsApi.cpp
    finance/AdCampaignsApi.h
    finance/AdCampaignsController.cpp
    finance/AdCampaignsController.h
    finance/BusinessOrdersApi.cpp
    finance/BusinessOrdersApi.h
    finance/BusinessOrdersDashboard.h
    finance/FinanceRoutes.cpp
    finance/FinanceRoutes.h
    finance/FinanceTabs.cpp
    finance/FinanceTabs.h
    finance/PaymentsController.cpp
    finance/PaymentsController.h
    finance/PayoutBankForm.cpp
    finance/PayoutBankForm.h
    finance/RevenueRules.cpp
    finance/RevenueRules.h
    finance/WholesalePdfService.cpp
    finance/WholesalePdfService.h
    finance/WholesalePortalController.cpp
    finance/WholesalePortalController.h
)
list(APPEND TRADVALE_QML_FILES
    finance/AdCampaignsView.qml
    finance/BillingWalletView.qml
    finance/WholesalePortalView.qml
)
