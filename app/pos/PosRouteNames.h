#pragma once

// The names of this folder's screens. Names only: any folder at or above ui
// may include this header.

class RouteTable;

namespace PosRoutes {

// The counter sale, shown as this tab of the business home.
inline constexpr auto posTabKey = "pos";
// The business's customers, sales representatives and sales dashboard.
inline constexpr auto customersTabKey = "customers";
inline constexpr auto salesRepsTabKey = "salesrep";
inline constexpr auto salesTabKey = "sales";

// The camera page ("Scan QR / Barcode"); it pops with the code read, or with
// nothing when closed. The desktop counter scans with the keyboard wedge and
// does not open it.
inline constexpr auto cameraScanner = "/camera-scanner";

// Adds this folder's routes and business-home tabs.
void registerRoutes(RouteTable &table);

} // namespace PosRoutes
