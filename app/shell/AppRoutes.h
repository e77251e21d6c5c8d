#pragma once

#include "account/AccountRoutes.h"
#include "business/BusinessRoutes.h"
#include "finance/FinanceRoutes.h"
#include "inventory/InventoryRoutes.h"
#include "launch/LaunchRoutes.h"
#include "marketplace/MarketplaceRoutes.h"
#include "orders/OrdersRoutes.h"
#include "pos/PosRoutes.h"
#include "sync/SyncRoutes.h"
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
