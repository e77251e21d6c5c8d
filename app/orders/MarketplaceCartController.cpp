/*
 * Holds the cart lines in memory and finds the line to change by comparing listing maps. Adding,
 * stepping and removing go through MarketplaceCartItem::matches and emit cartChanged when a line
 * has changed, which is what the screens listen to. Beside the lines it keeps one order still to
 * be paid, looked up by fingerprint. Both belong to m_owner: when the session reports another
 * user, followSession() puts an account's lines and order aside, or hands a guest's lines on, and
 * brings out those of the new user.
 */
#include "orders/MarketplaceCartController.h"

#include "api/Listing.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"

#include <QJsonDocument>
#include <QJsonArray>

#include <QDebug>

#include <algorithm>
#include <exception>

namespace {

// A missing key and a key that holds null both count as absent; zero and the empty string are
// present.
bool present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

// The fallback replaces a missing or null value; a present empty text is returned as it is.
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

} // namespace

double MarketplaceCartItem::rawPriceCents() const
{
    // A present key ends the search, even with the value 0: "selling_price" 900 beside "price"
    // 1200 gives 900.
    for (const char *key : {"quoted_price", "selling_price", "base_price", "price"}) {
        if (present(listing, QString::fromLatin1(key)))
            return listing.value(QString::fromLatin1(key)).toDouble();
    }
    return 0;
}

QString MarketplaceCartItem::listingId() const { return Listing(listing).id(); }

QString MarketplaceCartItem::imageUrl() const
{
    const QVariant image = listing.value(QStringLiteral("image_url"));
    if (image.typeId() == QMetaType::QString && !image.toString().isEmpty())
        return image.toString();
    const QVariant media = listing.value(QStringLiteral("media_urls"));
    // A list decides the result here, even when it is empty; text goes on to be parsed, where
    // ["a.png","b.png"] gives a.png.
    if (media.typeId() == QMetaType::QVariantList || media.typeId() == QMetaType::QStringList) {
        const QVariantList list = media.toList();
        return list.isEmpty() ? QString() : list.first().toString();
    }
    if (media.typeId() == QMetaType::QString) {
        // Text that holds a JSON list; a plain single address is not one.
        const QJsonDocument document = QJsonDocument::fromJson(media.toString().toUtf8());
        if (document.isArray() && !document.array().isEmpty() && document.array().first().isString())
            return document.array().first().toString();
    }
    return QString();
}

QString MarketplaceCartItem::currency(const QString &fallback) const
{
    for (const char *key : {"business_currency", "currency", "currency_code"}) {
        if (present(listing, QString::fromLatin1(key)))
            return listing.value(QString::fromLatin1(key)).toString();
    }
    return fallback;
}

MarketplaceCartController *findCart()
{
    // The cast also gives null when the registered cart is of another class.
    return qobject_cast<MarketplaceCartController *>(Services::find<ShoppingCart>());
}

bool MarketplaceCartItem::isQuote() const
{
    return present(listing, QStringLiteral("quote_id"));
}

bool MarketplaceCartItem::matches(const QVariantMap &other) const
{
    const QString quote = QStringLiteral("quote_id");
    // A quote id on one side is enough to enter this branch, so a quoted line and a plain line of
    // the same listing differ without a look at their listing ids.
    if (present(listing, quote) || present(other, quote))
        return present(listing, quote) && present(other, quote)
            && listing.value(quote).toString() == other.value(quote).toString();
    const QString id = listingId();
    if (id.isEmpty() || id != Listing(other).id())
        return false;
    const QString package = QStringLiteral("selected_package_name");
    return textOr(listing, package, QString()) == textOr(other, package, QString());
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
    // A listing without "business_id" is grouped by its shop name, and one with neither lands in
    // the shared "default-biz" group.
    const QString businessId = textOr(listing, QStringLiteral("business_id"),
                                      textOr(listing, QStringLiteral("business_name"), QStringLiteral("default-biz")));
    const QString businessName = textOr(listing, QStringLiteral("business_name"), QStringLiteral("Local Shop"));

    auto line = std::find_if(m_items.begin(), m_items.end(),
                             [&](const MarketplaceCartItem &item) { return item.matches(listing); });
    if (line == m_items.end()) {
        m_items.append(MarketplaceCartItem{listing, businessId, businessName, 1});
        Q_EMIT cartChanged();
    } else if (!line->isQuote()) {
        // The stored listing is not replaced by the new map, so the line keeps the price and name
        // of the first add.
        ++line->quantity;
        Q_EMIT cartChanged();
    }
    // The cart has already changed here, so a std::exception from the toast is logged and does not
    // reach the caller.
    try {
        ToastHelper::show(QStringLiteral("Added to Cart"),
                          textOr(listing, QStringLiteral("name"), QString()) + QStringLiteral(" added to cart."));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Snackbar error: " << error.what();
    }
}

void MarketplaceCartController::incrementQuantity(const QVariantMap &listing)
{
    // Returns right after the signal, since a listener may alter the list that this loop walks.
    for (MarketplaceCartItem &item : m_items) {
        if (item.matches(listing)) {
            if (item.isQuote())
                return;
            ++item.quantity;
            Q_EMIT cartChanged();
            return;
        }
    }
}

void MarketplaceCartController::decrementQuantity(const QVariantMap &listing)
{
    for (MarketplaceCartItem &item : m_items) {
        if (!item.matches(listing))
            continue;
        // Stepping down from 1 removes the line instead of leaving it at 0. removeFromCart()
        // alters m_items and sends the signal itself, so the loop has to end afterwards.
        if (item.quantity < 2) {
            removeFromCart(listing);
        } else {
            --item.quantity;
            Q_EMIT cartChanged();
        }
        return;
    }
}

void MarketplaceCartController::removeFromCart(const QVariantMap &listing)
{
    if (m_items.removeIf([&](const MarketplaceCartItem &item) { return item.matches(listing); }) > 0)
        Q_EMIT cartChanged();
}

MarketplaceCartController::MarketplaceCartController(QObject *parent) : ShoppingCart(parent)
{
    // Read before the signals are connected, so that the first one is compared with the user the
    // cart began with.
    m_owner = SessionManager::getUserId();
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this] { followSession(); });
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, this, [this] { followSession(); });
}

void MarketplaceCartController::followSession()
{
    const QString user = SessionManager::getUserId();
    // A renewed token of the same user ends here with the cart untouched.
    if (user == m_owner)
        return;
    // take() leaves no second copy behind. An account that empties its cart and signs out
    // therefore finds it empty next time, although nothing is stored for an empty list below.
    QList<MarketplaceCartItem> shown = m_keptCarts.take(user);
    if (m_owner.isEmpty()) {
        // A guest's lines go to the account that signs in, beside its own.
        for (const MarketplaceCartItem &line : std::as_const(m_items)) {
            // A guest's 2 and the account's 3 of one listing become 5; a quote found on both sides
            // keeps the account's line as it is.
            auto same = std::find_if(shown.begin(), shown.end(),
                                     [&line](const MarketplaceCartItem &own) { return own.matches(line.listing); });
            if (same == shown.end())
                shown << line;
            else if (!same->isQuote())
                same->quantity += line.quantity;
        }
    } else if (!m_items.isEmpty()) {
        m_keptCarts.insert(m_owner, m_items);
    }
    // A guest has no account to keep an unpaid order under, so the reset below drops it.
    if (m_unpaid && !m_owner.isEmpty())
        m_keptUnpaid.insert(m_owner, *m_unpaid);
    m_unpaid.reset();
    if (m_keptUnpaid.contains(user))
        m_unpaid = m_keptUnpaid.take(user);
    // Owner, unpaid order and lines are all switched before the signal, so a listener reads the
    // state of one account.
    m_owner = user;
    const bool changed = !(m_items.isEmpty() && shown.isEmpty());
    m_items = shown;
    if (changed)
        Q_EMIT cartChanged();
}

void MarketplaceCartController::keepUnpaidOrder(const UnpaidOrder &order)
{
    m_unpaid = order;
}

// Hands out a copy and leaves the order kept, so the same question gets the same answer until the
// order is replaced or forgotten.
std::optional<MarketplaceCartController::UnpaidOrder>
MarketplaceCartController::unpaidOrder(const QByteArray &fingerprint) const
{
    if (m_unpaid && m_unpaid->fingerprint == fingerprint)
        return m_unpaid;
    return std::nullopt;
}

void MarketplaceCartController::clearCart()
{
    // Comes before the early return, because an order kept beside an already empty cart has to go
    // too.
    m_unpaid.reset();
    if (m_items.isEmpty())
        return;
    m_items.clear();
    Q_EMIT cartChanged();
}

QList<std::pair<QString, QList<MarketplaceCartItem>>> MarketplaceCartController::itemsByBusiness() const
{
    QList<std::pair<QString, QList<MarketplaceCartItem>>> groups;
    // The linear search keeps the order of first appearance: lines of stores A, B, A give A with
    // two lines, then B with one. A group is created with its first line, so callers may take
    // first() of it.
    for (const MarketplaceCartItem &item : m_items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == item.businessId; });
        if (it == groups.end())
            groups.append({item.businessId, {item}});
        else
            it->second.append(item);
    }
    return groups;
}
