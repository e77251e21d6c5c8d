#include "inventory/InventoryRoutes.h"

#include "inventory/ListingDetailController.h"
#include "ui/RouteTable.h"

namespace InventoryRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<ListingDetailController>(listingDetail, QStringLiteral("inventory/ListingDetailView.qml"),
                                                   Navigator::Transition::Slide));
}

} // namespace InventoryRoutes
