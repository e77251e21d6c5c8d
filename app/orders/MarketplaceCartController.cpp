#include "orders/MarketplaceCartController.h"

#include "ui/ToastHelper.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace {

bool present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

} // namespace

double MarketplaceCartItem::rawPriceCents() const
{
    for (const char *key : {"quoted_price", "selling_price", "base_price", "price"}) {
        if (present(listing, QString::fromLatin1(key)))
            return listing.value(QString::fromLatin1(key)).toDouble();
    }
    return 0;
}

QString MarketplaceCartItem::listingId() const
{
    return textOr(listing, QStringLiteral("id"), QString());
}

QVariantList MarketplaceCartController::cartItemMaps() const
{
    QVariantList maps;
    for (const MarketplaceCartItem &item : m_items)
        maps.append(QVariantMap{{QStringLiteral("listing"), item.listing},
                                {QStringLiteral("businessId"), item.businessId},
                                {QStringLiteral("businessName"), item.businessName},
                                {QStringLiteral("quantity"), item.quantity}});
    return maps;
}

void MarketplaceCartController::addToCart(const QVariantMap &listing)
{
    const QString id = textOr(listing, QStringLiteral("id"), QString());
    const QVariant quote = listing.value(QStringLiteral("quote_id"));
    const QString businessId = textOr(listing, QStringLiteral("business_id"),
                                      textOr(listing, QStringLiteral("business_name"), QStringLiteral("default-biz")));
    const QString businessName = textOr(listing, QStringLiteral("business_name"), QStringLiteral("Local Shop"));

    MarketplaceCartItem *line = nullptr;
    for (MarketplaceCartItem &item : m_items) {
        const QVariant itemQuote = item.listing.value(QStringLiteral("quote_id"));
        const bool sameQuote = (!present(item.listing, QStringLiteral("quote_id")) && !present(listing, QStringLiteral("quote_id")))
            || (present(item.listing, QStringLiteral("quote_id")) && itemQuote.toString() == quote.toString()
                && present(listing, QStringLiteral("quote_id")));
        // A listing without an id never merges with another line.
        if (present(item.listing, QStringLiteral("id")) && item.listingId() == id && sameQuote) {
            line = &item;
            break;
        }
    }
    if (line)
        ++line->quantity;
    else
        m_items.append(MarketplaceCartItem{listing, businessId, businessName, 1});
    Q_EMIT cartChanged();
    try {
        ToastHelper::show(QStringLiteral("Added to Cart"),
                          textOr(listing, QStringLiteral("name"), QString()) + QStringLiteral(" added to cart."));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Snackbar error: " << error.what();
    }
}

void MarketplaceCartController::incrementQuantity(const QString &listingId)
{
    for (MarketplaceCartItem &item : m_items) {
        if (item.listingId() == listingId) {
            ++item.quantity;
            Q_EMIT cartChanged();
            return;
        }
    }
}

void MarketplaceCartController::decrementQuantity(const QString &listingId)
{
    for (MarketplaceCartItem &item : m_items) {
        if (item.listingId() != listingId)
            continue;
        if (item.quantity < 2) {
            removeFromCart(listingId);
        } else {
            --item.quantity;
            Q_EMIT cartChanged();
        }
        return;
    }
}

void MarketplaceCartController::removeFromCart(const QString &listingId)
{
    if (m_items.removeIf([&](const MarketplaceCartItem &item) { return item.listingId() == listingId; }) > 0)
        Q_EMIT cartChanged();
}

void MarketplaceCartController::clearCart()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    Q_EMIT cartChanged();
}

QList<std::pair<QString, QList<MarketplaceCartItem>>> MarketplaceCartController::itemsByBusiness() const
{
    QList<std::pair<QString, QList<MarketplaceCartItem>>> groups;
    for (const MarketplaceCartItem &item : m_items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == item.businessId; });
        if (it == groups.end())
            groups.append({item.businessId, {item}});
        else
            it->second.append(item);
    }
    return groups;
}
