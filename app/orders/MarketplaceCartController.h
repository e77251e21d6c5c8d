#pragma once

#include "ui/ShoppingCart.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// One cart line: a copy of the listing that was added, its seller (the
// grouping key) and the quantity.
struct MarketplaceCartItem
{
    QVariantMap listing;
    QString businessId;
    QString businessName;
    int quantity = 1;

    // Minor units: the first present of "quoted_price", "selling_price",
    // "base_price" and "price"; 0 when none is.
    double rawPriceCents() const;
    double unitPrice() const { return rawPriceCents() / 100.0; }
    QString listingId() const;
};

// The buyer's cart, in memory only, shared by every screen.
class MarketplaceCartController : public ShoppingCart
{
    Q_OBJECT
    Q_PROPERTY(QVariantList cartItems READ cartItemMaps NOTIFY cartChanged)

public:
    using ShoppingCart::ShoppingCart;

    int lineCount() const override { return int(m_items.size()); }
    const QList<MarketplaceCartItem> &cartItems() const { return m_items; }
    // The lines as maps ("listing", "businessId", "businessName", "quantity").
    QVariantList cartItemMaps() const;

    // A line is matched by listing "id" and "quote_id" when adding.
    void addToCart(const QVariantMap &listing) override;
    // These match by listing "id" alone.
    Q_INVOKABLE void incrementQuantity(const QString &listingId);
    Q_INVOKABLE void decrementQuantity(const QString &listingId);
    Q_INVOKABLE void removeFromCart(const QString &listingId);
    Q_INVOKABLE void clearCart();
    // Business id to its lines, keys in the order of each store's first line.
    QList<std::pair<QString, QList<MarketplaceCartItem>>> itemsByBusiness() const;

private:
    QList<MarketplaceCartItem> m_items;
};
