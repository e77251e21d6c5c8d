#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace BusinessRoutes {

inline constexpr auto businessHome = "/business-home";
inline constexpr auto createBusiness = "/create-business";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace BusinessRoutes
