#pragma once

#include "ui/Navigator.h"

#include <QString>
#include <QVariant>

// The named routes of the application, in table order, and how their screens
// read their arguments.
namespace AppRoutes {

inline constexpr auto splash = "/splash";
inline constexpr auto onboarding = "/onboarding";
inline constexpr auto login = "/login";
inline constexpr auto registration = "/register";
inline constexpr auto forgotPassword = "/forgot-password";
inline constexpr auto marketplaceHome = "/marketplace-home";
inline constexpr auto businessHome = "/business-home";
inline constexpr auto businessStorefront = "/business-storefront";
inline constexpr auto marketplaceCart = "/marketplace-cart";
inline constexpr auto voucherWallets = "/voucher-wallets";
inline constexpr auto marketplaceListingDetail = "/marketplace-listing-detail";
inline constexpr auto marketplaceCategory = "/marketplace-category";
inline constexpr auto marketplaceAllCategories = "/marketplace-all-categories";
inline constexpr auto customerOrderDetail = "/customer-order-detail";
inline constexpr auto customerSubOrderDetail = "/customer-sub-order-detail";
inline constexpr auto businessSubOrderDetail = "/business-sub-order-detail";
inline constexpr auto chatList = "/chat-list";
inline constexpr auto chatDetail = "/chat-detail";
inline constexpr auto disputeInitiation = "/dispute-initiation";
inline constexpr auto businessDisputeResponse = "/business-dispute-response";
inline constexpr auto profile = "/profile";
inline constexpr auto settings = "/settings";
inline constexpr auto favorites = "/favorites";
inline constexpr auto updateRequired = "/update-required";

struct RouteInfo
{
    QString name;
    Navigator::Transition transition;
};

// Every route in table order with its page transition.
const QList<RouteInfo> &table();

// The page factories of the whole table, for the navigator.
QHash<QString, Navigator::PageFactory> factories();

// Argument rules shared by the route builders and their screens.
// The store key: of a map the first present of "slug", "subdomain",
// "business_id", "id" (as text); any other argument is the slug itself;
// none (or a map with none of them) gives "b-1".
QString storefrontKey(const QVariant &argument);
// The business flag of the conversation list: "is_business", false by default.
bool chatListIsBusiness(const QVariant &argument);
// The affiliate code of a listing page: "ref" of the argument map, else of the
// route's query.
QString listingReferral(const QVariant &argument, const QUrlQuery &routeQuery);

} // namespace AppRoutes
