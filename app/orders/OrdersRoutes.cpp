#include "orders/OrdersRoutes.h"

#include "orders/OrdersArguments.h"
#include "ui/RouteTable.h"

namespace OrdersRoutes {

// Until the order and conversation screens exist, their routes open
// placeholder pages that show what each screen will read.
void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(placeholderRoute(marketplaceCart, T::Fade));
    table.add(placeholderRoute(voucherWallets, T::Fade));
    table.add(placeholderRoute(customerOrderDetail, T::Slide));
    table.add(placeholderRoute(customerSubOrderDetail, T::Slide));
    table.add(placeholderRoute(chatList, T::Slide, [](const QVariant &argument, const QUrlQuery &) {
        return OrdersArguments::chatListIsBusiness(argument) ? QStringLiteral("Business conversations")
                                                             : QStringLiteral("Your conversations");
    }));
    table.add(placeholderRoute(chatDetail, T::Slide));
    table.add(placeholderRoute(disputeInitiation, T::Slide));
    table.add(placeholderRoute(businessDisputeResponse, T::Slide));
}

} // namespace OrdersRoutes
