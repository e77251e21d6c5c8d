#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace LaunchRoutes {

inline constexpr auto splash = "/splash";
inline constexpr auto onboarding = "/onboarding";
inline constexpr auto updateRequired = "/update-required";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace LaunchRoutes
