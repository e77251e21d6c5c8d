#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace InventoryRoutes {

// One listing of the business's own catalogue, opened with {"listing_id"}
// (the counter sale opens it from a cart line's picture).
inline constexpr auto listingDetail = "/listing-detail";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace InventoryRoutes
