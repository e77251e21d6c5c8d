#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace FinanceRoutes {

inline constexpr auto businessSubOrderDetail = "/business-sub-order-detail";
// The wholesale hub (link, portal settings, price list), without arguments.
inline constexpr auto wholesalePortal = "/wholesale-portal";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace FinanceRoutes
