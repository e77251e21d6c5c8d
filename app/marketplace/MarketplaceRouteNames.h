#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace MarketplaceRoutes {

inline constexpr auto marketplaceHome = "/marketplace-home";
inline constexpr auto businessStorefront = "/business-storefront";
inline constexpr auto marketplaceListingDetail = "/marketplace-listing-detail";
inline constexpr auto marketplaceCategory = "/marketplace-category";
inline constexpr auto marketplaceAllCategories = "/marketplace-all-categories";
inline constexpr auto favorites = "/favorites";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace MarketplaceRoutes
