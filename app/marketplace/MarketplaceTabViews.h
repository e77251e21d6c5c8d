#pragma once

#include <QString>
#include <QUrl>

// The marketplace home's tabs other than the feed ("inbox", "orders",
// "wallets") are screens of the folders that own them: each folder adds its
// view from its registerRoutes, so the marketplace home names no other
// folder's screens. A tab nobody registered shows an empty state.
namespace MarketplaceTabViews {

inline constexpr auto inbox = "inbox";
inline constexpr auto orders = "orders";
inline constexpr auto wallets = "wallets";

void add(const QString &key, const QUrl &page);
// The registered view, or an empty address when nobody registered the key.
QUrl find(const QString &key);
// Tests: forgets every registration.
void clear();

} // namespace MarketplaceTabViews
