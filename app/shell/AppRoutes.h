#pragma once

#include "account/AccountRouteNames.h"
#include "business/BusinessRouteNames.h"
#include "finance/FinanceRouteNames.h"
#include "inventory/InventoryRouteNames.h"
#include "launch/LaunchRouteNames.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "orders/OrdersRouteNames.h"
#include "pos/PosRouteNames.h"
#include "sync/SyncRouteNames.h"
#include "ui/RouteTable.h"

// The application's route table, assembled from every folder's
// registerRoutes. Route names are declared by the folders; AppRoutes::x
// names any of them for the shell and the tests.
namespace AppRoutes {

using namespace AccountRoutes;
using namespace BusinessRoutes;
using namespace FinanceRoutes;
using namespace InventoryRoutes;
using namespace LaunchRoutes;
using namespace MarketplaceRoutes;
using namespace OrdersRoutes;
using namespace SyncRoutes;

// Every route: the documented table in its order, then the routes the
// application adds of its own (the in-app web page).
const QList<RouteRecord> &table();

// The page factories of the whole table, for the navigator.
QHash<QString, Navigator::PageFactory> factories();

} // namespace AppRoutes
