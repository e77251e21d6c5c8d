#pragma once

#include "core/Money.h"
#include "marketplace/ShoppingCart.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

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
    double unitPrice() const { return Money::fromStoredMinor(rawPriceCents()).major(); }
    // The price in the line's currency ("USD"-like fallback when it names none).
    Money price(const QString &fallback) const { return Money::fromStoredMinor(rawPriceCents(), currency(fallback)); }
    QString listingId() const;
    // The line's picture: "image_url" when it is text, else the first entry
    // of "media_urls" (a list, or the text of a JSON list); empty for none.
    QString imageUrl() const;
    // "business_currency", "currency", "currency_code", else the fallback.
    QString currency(const QString &fallback) const;
    // A line from an accepted quote: its price and quantity are the quote's.
    bool isQuote() const;
    // Whether this line is the one the listing map names. A quote names its
    // line by "quote_id" alone (a quote is one line, whatever listing id it
    // carries); any other listing by its id and "selected_package_name"
    // (absent, null and empty alike). A listing without an id names no line.
    bool matches(const QVariantMap &other) const;
};

// The one cart of the process (registered at start-up as ShoppingCart), or
// null in a process without one.
class MarketplaceCartController;
MarketplaceCartController *findCart();

// The signed-in buyer's cart, in memory only, shared by every screen. Each
// account keeps its own for the life of the process: signing out empties
// the cart shown, the next account finds its own, and the lines a guest
// added pass to the account that signs in.
class MarketplaceCartController : public ShoppingCart
{
    Q_OBJECT
    Q_PROPERTY(QVariantList cartItems READ cartItemMaps NOTIFY cartChanged)

public:
    explicit MarketplaceCartController(QObject *parent = nullptr);

    int lineCount() const override { return int(m_items.size()); }
    const QList<MarketplaceCartItem> &cartItems() const { return m_items; }
    // The lines as maps ("listing", "businessId", "businessName", "quantity").
    QVariantList cartItemMaps() const;

    // Adding, the steppers and removal all find a line the same way
    // (MarketplaceCartItem::matches), so a package or a quote of a listing is
    // never counted or removed with another line of the same listing. A quote
    // line stays at one: adding the same quote again changes nothing.
    void addToCart(const QVariantMap &listing) override;
    // The argument is the line's listing map (the "listing" of cartItems).
    Q_INVOKABLE void incrementQuantity(const QVariantMap &listing);
    Q_INVOKABLE void decrementQuantity(const QVariantMap &listing);
    Q_INVOKABLE void removeFromCart(const QVariantMap &listing);
    Q_INVOKABLE void clearCart();
    // An order placed for this cart whose payment did not go through, with
    // the fingerprint of what it was placed for (lines, currency, method,
    // codes). A checkout of the same content pays it instead of placing
    // another; emptying the cart or another account forgets it.
    struct UnpaidOrder
    {
        QString orderId;
        QVariantMap order; // as placed
        QByteArray fingerprint;
    };
    void keepUnpaidOrder(const UnpaidOrder &order);
    std::optional<UnpaidOrder> unpaidOrder(const QByteArray &fingerprint) const;
    void forgetUnpaidOrder() { m_unpaid.reset(); }

    // Business id to its lines, keys in the order of each store's first line.
    QList<std::pair<QString, QList<MarketplaceCartItem>>> itemsByBusiness() const;

private:
    // Puts the cart of whoever is signed in now on show.
    void followSession();

    QList<MarketplaceCartItem> m_items;
    QString m_owner; // the account whose cart is shown; empty for a guest
    QHash<QString, QList<MarketplaceCartItem>> m_keptCarts;
    std::optional<UnpaidOrder> m_unpaid;
    QHash<QString, UnpaidOrder> m_keptUnpaid;
};
