#include "finance/FinanceRoutes.h"

#include "finance/WholesalePortalController.h"
#include "ui/BusinessContext.h"
#include "ui/RouteTable.h"

namespace FinanceRoutes {

// The business sub-order detail opens a placeholder page until its screen exists.
void registerRoutes(RouteTable &table)
{
    table.add(placeholderRoute(businessSubOrderDetail, Navigator::Transition::Slide));
    table.add(screenRoute<WholesalePortalController>(wholesalePortal, QStringLiteral("finance/WholesalePortalView.qml"),
                                                     Navigator::Transition::Slide));
    BusinessTabViews::add(QStringLiteral("campaigns"), modulePage(QStringLiteral("finance/AdCampaignsView.qml")));
    BusinessTabViews::add(QStringLiteral("billing"), modulePage(QStringLiteral("finance/BillingWalletView.qml")));
}

} // namespace FinanceRoutes
