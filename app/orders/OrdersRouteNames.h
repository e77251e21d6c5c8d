#pragma once

// The route names of this folder's screens. Names only: any folder at or
// above ui may include this header to navigate here.

class RouteTable;

namespace OrdersRoutes {

inline constexpr auto marketplaceCart = "/marketplace-cart";
inline constexpr auto checkout = "/marketplace-checkout";
inline constexpr auto voucherWallets = "/voucher-wallets";
inline constexpr auto customerOrderDetail = "/customer-order-detail";
inline constexpr auto customerSubOrderDetail = "/customer-sub-order-detail";
inline constexpr auto chatList = "/chat-list";
inline constexpr auto chatDetail = "/chat-detail";
inline constexpr auto disputeInitiation = "/dispute-initiation";
inline constexpr auto businessDisputeResponse = "/business-dispute-response";
// The buyer's service quotes (no arguments).
inline constexpr auto customerQuotes = "/customer-quotes";

// The hosted payment page, opened with Navigator::pushForResult and the
// arguments {"payment_link", "title", "callback_pattern"}. It pops with the
// transaction id (text) once the payment provider's callback says the payment
// succeeded, and with nothing when the user leaves or the payment failed.
inline constexpr auto paymentPage = "/payment-page";

// Adds one record per route above.
void registerRoutes(RouteTable &table);

} // namespace OrdersRoutes
