/*
 * Gathers the routes of the feature folders into one table, puts them in a fixed order and serves
 * its records and page factories. Both public functions read the same table.
 */
#include "shell/AppRoutes.h"

namespace AppRoutes {

namespace {

RouteTable build()
{
    RouteTable table;
    LaunchRoutes::registerRoutes(table);
    AccountRoutes::registerRoutes(table);
    MarketplaceRoutes::registerRoutes(table);
    BusinessRoutes::registerRoutes(table);
    OrdersRoutes::registerRoutes(table);
    FinanceRoutes::registerRoutes(table);
    InventoryRoutes::registerRoutes(table);
    PosRoutes::registerRoutes(table);
    SyncRoutes::registerRoutes(table);
    // The order of the documented route table.
    table.order({splash, onboarding, login, registration, forgotPassword, marketplaceHome, businessHome,
                 businessStorefront, marketplaceCart, voucherWallets, marketplaceListingDetail, marketplaceCategory,
                 marketplaceAllCategories, customerOrderDetail, customerSubOrderDetail, businessSubOrderDetail,
                 chatList, chatDetail, disputeInitiation, businessDisputeResponse, profile, settings, favorites,
                 updateRequired});
    return table;
}

const RouteTable &assembled()
{
    // The first call of table() or factories() builds the table, and the language runs this
    // initializer once even if threads race for it. Later calls reuse the result, so the records
    // and the factories come from the same set of routes.
    static const RouteTable table = build();
    return table;
}

} // namespace

const QList<RouteRecord> &table()
{
    return assembled().records();
}

QHash<QString, Navigator::PageFactory> factories()
{
    return assembled().factories();
}

} // namespace AppRoutes
