#include "finance/FinanceRoutes.h"

#include "ui/RouteTable.h"

namespace FinanceRoutes {

// The business sub-order detail opens a placeholder page until its screen exists.
void registerRoutes(RouteTable &table)
{
    table.add(placeholderRoute(businessSubOrderDetail, Navigator::Transition::Slide));
}

} // namespace FinanceRoutes
