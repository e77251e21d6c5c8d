#include "orders/OrdersRoutes.h"

#include "orders/CustomerOrderDetailController.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/MarketplaceCartScreen.h"
#include "orders/MarketplaceCheckoutController.h"
#include "orders/OrdersArguments.h"
#include "orders/PaymentWebviewController.h"
#include "ui/MarketplaceTabViews.h"
#include "ui/RouteTable.h"

namespace OrdersRoutes {

// The conversation and dispute screens are not built yet: their routes open
// placeholder pages that show what each screen will read.
void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<MarketplaceCartScreen>(marketplaceCart, QStringLiteral("orders/MarketplaceCartActivity.qml"), T::Fade));
    table.add(screenRoute<MarketplaceCheckoutController>(checkout, QStringLiteral("orders/MarketplaceCheckoutActivity.qml"),
                                                         T::Slide));
    table.add(placeholderRoute(voucherWallets, T::Fade));
    table.add(screenRoute<CustomerOrderDetailController>(
        customerOrderDetail, QStringLiteral("orders/CustomerOrderDetailActivity.qml"), T::Slide));
    table.add(screenRoute<CustomerSubOrderDetailController>(
        customerSubOrderDetail, QStringLiteral("orders/CustomerSubOrderDetailActivity.qml"), T::Slide));
    table.add(placeholderRoute(chatList, T::Slide, [](const QVariant &argument, const QUrlQuery &) {
        return OrdersArguments::chatListIsBusiness(argument) ? QStringLiteral("Business conversations")
                                                             : QStringLiteral("Your conversations");
    }));
    table.add(placeholderRoute(chatDetail, T::Slide));
    table.add(placeholderRoute(disputeInitiation, T::Slide));
    table.add(placeholderRoute(businessDisputeResponse, T::Slide));
    table.add(RouteRecord{paymentPage, &PaymentWebviewController::makePage,
                          modulePage(QStringLiteral("orders/PaymentWebviewActivity.qml")), T::Slide});
    MarketplaceTabViews::add(QString::fromLatin1(MarketplaceTabViews::orders),
                             modulePage(QStringLiteral("orders/CustomerOrdersView.qml")));
}

} // namespace OrdersRoutes
