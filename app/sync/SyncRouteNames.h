#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above sync may include this header to navigate here.

class RouteTable;

namespace SyncRoutes {

// The open business's changes the server refused, for a person to settle.
inline constexpr auto needsAttention = "/needs-attention";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace SyncRoutes
