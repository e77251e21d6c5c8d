#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace AccountRoutes {

inline constexpr auto login = "/login";
inline constexpr auto registration = "/register";
inline constexpr auto forgotPassword = "/forgot-password";
inline constexpr auto profile = "/profile";
inline constexpr auto settings = "/settings";
// The in-app web page; arguments "title" and "url".
inline constexpr auto webPage = "/web-page";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace AccountRoutes
