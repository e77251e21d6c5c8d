#include "finance/FinanceRoutes.h"

#include "ui/BusinessContext.h"
#include "ui/RouteTable.h"

namespace FinanceRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(placeholderRoute(businessSubOrderDetail, Navigator::Transition::Slide));
    BusinessTabViews::add(QStringLiteral("orders"), modulePage(QStringLiteral("finance/BusinessOrdersView.qml")));
}

} // namespace FinanceRoutes
