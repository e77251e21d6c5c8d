#include "finance/FinanceRoutes.h"

#include "finance/BusinessSubOrderDetailController.h"
#include "finance/OrdersCalls.h"
#include "ui/BusinessContext.h"
#include "ui/RouteTable.h"

namespace FinanceRoutes {

void registerRoutes(RouteTable &table)
{
    OrdersCalls::useOrdersApis();
    table.add(screenRoute<BusinessSubOrderDetailController>(
        businessSubOrderDetail, QStringLiteral("finance/BusinessSubOrderDetailActivity.qml"), Navigator::Transition::Slide));
    BusinessTabViews::add(QStringLiteral("orders"), modulePage(QStringLiteral("finance/BusinessOrdersView.qml")));
    BusinessTabViews::add(QStringLiteral("quotes"), modulePage(QStringLiteral("finance/QuotesView.qml")));
}

} // namespace FinanceRoutes
