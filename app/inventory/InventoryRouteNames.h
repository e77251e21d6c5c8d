#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace InventoryRoutes {

// One listing of the business's own catalogue, opened with {"listing_id"}
// (the counter sale opens it from a cart line's picture).
inline constexpr auto listingDetail = "/listing-detail";
// The listing editor: a new listing without arguments, an existing one with
// {"listing_id"}.
inline constexpr auto listingForm = "/listing-form";
// Stock received from a supplier, opened with {"supplier_id"}.
inline constexpr auto restockForm = "/restock-form";
// Every restock of the business, newest first.
inline constexpr auto restockHistory = "/restock-history";

// Adds one record per route above, and the business home's "inventory" and
// "suppliers" tab views.
void registerRoutes(RouteTable &table);

} // namespace InventoryRoutes
