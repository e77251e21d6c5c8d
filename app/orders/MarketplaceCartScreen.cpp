/*
 * Shapes the shared cart for its page and passes the buyer's actions back to it. No line is stored
 * here: a step goes to the cart, the cart's change signal is forwarded, and groups() builds the
 * list afresh when it is read. Without a cart the page is simply empty and the steppers do
 * nothing.
 */
#include "orders/MarketplaceCartScreen.h"

#include "orders/MarketplaceCartController.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"

MarketplaceCartScreen::MarketplaceCartScreen(QObject *parent) : Controller(parent), m_cart(findCart())
{
    if (m_cart)
        connect(m_cart, &ShoppingCart::cartChanged, this, &MarketplaceCartScreen::cartChanged);
}

QVariantList MarketplaceCartScreen::groups() const
{
    QVariantList groups;
    if (!m_cart)
        return groups;
    for (const auto &[businessId, items] : m_cart->itemsByBusiness()) {
        QVariantList lines;
        for (const MarketplaceCartItem &item : items) {
            // A listing that names no type, or holds null for it, is shown as a product.
            const QVariant type = item.listing.value(QStringLiteral("item_type"));
            const QString itemType = type.isNull() || !type.isValid() ? QStringLiteral("PRODUCT") : type.toString();
            lines.append(QVariantMap{
                {QStringLiteral("listing"), item.listing},
                {QStringLiteral("name"), item.listing.value(QStringLiteral("name")).toString()},
                {QStringLiteral("itemType"), itemType},
                {QStringLiteral("isService"), itemType == QLatin1String("SERVICE")},
                {QStringLiteral("priceText"), item.price(QStringLiteral("USD")).grouped()},
                {QStringLiteral("imageUrl"), item.imageUrl()},
                {QStringLiteral("quantity"), item.quantity},
            });
        }
        // The store's name is taken from its first line, so differing names under one business id
        // show as one. itemsByBusiness() returns no group without lines, which first() relies on.
        groups.append(QVariantMap{{QStringLiteral("businessId"), businessId},
                                  {QStringLiteral("businessName"), items.first().businessName},
                                  {QStringLiteral("lines"), lines}});
    }
    return groups;
}

bool MarketplaceCartScreen::isEmpty() const
{
    return !m_cart || m_cart->lineCount() == 0;
}

void MarketplaceCartScreen::increment(const QVariantMap &listing)
{
    if (m_cart)
        m_cart->incrementQuantity(listing);
}

void MarketplaceCartScreen::decrement(const QVariantMap &listing)
{
    if (m_cart)
        m_cart->decrementQuantity(listing);
}

void MarketplaceCartScreen::clearAll()
{
    if (m_cart)
        m_cart->clearCart();
}

void MarketplaceCartScreen::proceedToCheckout()
{
    // Pushed on top of the cart page, so the cart is still beneath the checkout.
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::checkout));
}

void MarketplaceCartScreen::back()
{
    Navigator::instance().pop();
}
