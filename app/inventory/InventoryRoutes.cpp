/*
 * Ties each route name to the controller that runs its screen and the QML file that draws it. Its
 * one function fills two registries: the table it is given gets the four pushed screens, each
 * opening with the same slide, while the two home tabs go to BusinessTabViews.
 */
#include "inventory/InventoryRouteNames.h"

#include "business/BusinessTabViews.h"
#include "inventory/ListingDetailController.h"
#include "inventory/ListingFormController.h"
#include "inventory/RestockFormController.h"
#include "inventory/RestockHistoryController.h"
#include "ui/RouteTable.h"

namespace InventoryRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<ListingDetailController>(listingDetail, QStringLiteral("inventory/ListingDetailView.qml"),
                                                   Navigator::Transition::Slide));
    table.add(screenRoute<ListingFormController>(listingForm, QStringLiteral("inventory/ListingFormView.qml"),
                                                 Navigator::Transition::Slide));
    table.add(screenRoute<RestockFormController>(restockForm, QStringLiteral("inventory/RestockFormView.qml"),
                                                 Navigator::Transition::Slide));
    table.add(screenRoute<RestockHistoryController>(restockHistory, QStringLiteral("inventory/RestockHistoryView.qml"),
                                                    Navigator::Transition::Slide));
    // The tabs are pages without a controller of their own here; they are found by these keys, not
    // by a route, and their QML gets its controllers through InventoryTabs.
    BusinessTabViews::add(QStringLiteral("inventory"), modulePage(QStringLiteral("inventory/InventoryView.qml")));
    BusinessTabViews::add(QStringLiteral("suppliers"), modulePage(QStringLiteral("inventory/SuppliersView.qml")));
}

} // namespace InventoryRoutes
