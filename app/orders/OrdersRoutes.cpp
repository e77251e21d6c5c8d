/*
 * Connects this folder's screens to the application in two ways. Screens reached by navigation
 * become records in the route table passed in, each tying a route name to a controller, a QML page
 * and a transition. Views shown inside a home's tabs have no route and go to the tab view
 * registries instead. Both happen in one call, so registering the routes also changes those
 * registries.
 */
#include "orders/OrdersRouteNames.h"

#include "business/BusinessTabViews.h"
#include "marketplace/MarketplaceTabViews.h"
#include "orders/ChatDetailController.h"
#include "orders/ChatListController.h"
#include "orders/CustomerOrderDetailController.h"
#include "orders/CustomerQuotesController.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/DisputeEvidenceController.h"
#include "orders/MarketplaceCartScreen.h"
#include "orders/MarketplaceCheckoutController.h"
#include "orders/OrdersArguments.h"
#include "orders/PaymentWebviewController.h"
#include "orders/VoucherWalletsController.h"
#include "ui/RouteTable.h"

namespace OrdersRoutes {

void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<MarketplaceCartScreen>(marketplaceCart, QStringLiteral("orders/MarketplaceCartActivity.qml"), T::Fade));
    table.add(screenRoute<MarketplaceCheckoutController>(checkout, QStringLiteral("orders/MarketplaceCheckoutActivity.qml"),
                                                         T::Slide));
    table.add(screenRoute<VoucherWalletsController>(voucherWallets, QStringLiteral("orders/VoucherWalletsView.qml"), T::Fade));
    table.add(screenRoute<CustomerOrderDetailController>(
        customerOrderDetail, QStringLiteral("orders/CustomerOrderDetailActivity.qml"), T::Slide));
    table.add(screenRoute<CustomerSubOrderDetailController>(
        customerSubOrderDetail, QStringLiteral("orders/CustomerSubOrderDetailActivity.qml"), T::Slide));
    // Written out by hand because this controller's constructor takes a flag that must first be
    // read from the route arguments. The factory runs for each opening, so the flag belongs to
    // that one page.
    table.add(RouteRecord{chatList,
                          [](const QVariant &arguments, const QUrlQuery &) {
                              auto *controller = new ChatListController(OrdersArguments::chatListIsBusiness(arguments));
                              Navigator::Page page;
                              page.controller = controller;
                              // The page carries the result of the registration with it, so that
                              // the registration can be undone for this same controller.
                              page.unregister = registerScreen<ChatListController>(controller);
                              return page;
                          },
                          modulePage(QStringLiteral("orders/ChatListActivity.qml")), T::Slide});
    table.add(screenRoute<ChatDetailController>(chatDetail, QStringLiteral("orders/ChatDetailActivity.qml"), T::Slide));
    // The two dispute routes load the same QML page with different controllers, so whatever that
    // page uses must exist on both of them.
    table.add(screenRoute<DisputeInitiationController>(disputeInitiation, QStringLiteral("orders/DisputeEvidencePage.qml"),
                                                       T::Slide));
    table.add(screenRoute<BusinessDisputeResponseController>(
        businessDisputeResponse, QStringLiteral("orders/DisputeEvidencePage.qml"), T::Slide));
    // makePage() sets the Slide transition on the page as well, so a change of transition here has
    // to be made there too.
    table.add(RouteRecord{paymentPage, &PaymentWebviewController::makePage,
                          modulePage(QStringLiteral("orders/PaymentWebviewActivity.qml")), T::Slide});
    table.add(screenRoute<CustomerQuotesController>(customerQuotes, QStringLiteral("orders/CustomerQuotesView.qml"), T::Slide));

    // These entries name only a QML page: no controller is created here, and the views obtain
    // theirs when they are built.
    MarketplaceTabViews::add(QString::fromLatin1(MarketplaceTabViews::orders),
                             modulePage(QStringLiteral("orders/CustomerOrdersView.qml")));
    MarketplaceTabViews::add(QString::fromLatin1(MarketplaceTabViews::inbox), modulePage(QStringLiteral("orders/ChatInboxTab.qml")));
    MarketplaceTabViews::add(QString::fromLatin1(MarketplaceTabViews::wallets),
                             modulePage(QStringLiteral("orders/CustomerWalletView.qml")));
    // The business home has its own registry, so its inbox entry stands apart from the marketplace
    // one above and loads a different page.
    BusinessTabViews::add(QStringLiteral("inbox"), modulePage(QStringLiteral("orders/BusinessInboxTab.qml")));
}

} // namespace OrdersRoutes
