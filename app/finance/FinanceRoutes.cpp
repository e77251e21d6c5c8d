/*
 * Connects the finance screens to the rest of the app: two full screens are added to the route
 * table with their controllers, and four pages are added as tabs under a key.
 */
#include "finance/FinanceRouteNames.h"

#include "business/BusinessTabViews.h"
#include "finance/BusinessSubOrderDetailController.h"
#include "finance/WholesalePortalController.h"
#include "ui/RouteTable.h"

namespace FinanceRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<WholesalePortalController>(
        wholesalePortal, QStringLiteral("finance/WholesalePortalSheet.qml"), Navigator::Transition::Sheet));
    // Tab pages are added by key, without a route name or a controller type, unlike the two
    // screens.
    BusinessTabViews::add(QStringLiteral("campaigns"), modulePage(QStringLiteral("finance/AdCampaignsView.qml")));
    BusinessTabViews::add(QStringLiteral("billing"), modulePage(QStringLiteral("finance/BillingWalletView.qml")));
    table.add(screenRoute<BusinessSubOrderDetailController>(
        businessSubOrderDetail, QStringLiteral("finance/BusinessSubOrderDetailActivity.qml"), Navigator::Transition::Slide));
    BusinessTabViews::add(QStringLiteral("orders"), modulePage(QStringLiteral("finance/BusinessOrdersView.qml")));
    BusinessTabViews::add(QStringLiteral("quotes"), modulePage(QStringLiteral("finance/QuotesView.qml")));
}

} // namespace FinanceRoutes
