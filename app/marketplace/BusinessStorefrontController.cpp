/*
 * Loads one store by its slug and filters its listings here by the chosen category and
 * subcategory. init() and each change of selection launch fetchStorefrontDetails(), which asks for
 * page 1, publishes the business and categories and refills m_listings. Between init() and close()
 * the controller is joined to the favourites manager, and applyFavoriteStatus() carries a changed
 * favourite into the list. The word that state() gives is worked out from m_business and
 * m_isLoading.
 */
#include "marketplace/BusinessStorefrontController.h"

#include "api/MarketplaceApi.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/FavoriteToggle.h"
#include "marketplace/MarketplaceNotices.h"
#include "marketplace/ShoppingCart.h"
#include "orders/OrdersRouteNames.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QUrl>

#include <exception>

namespace {

bool present(const QVariantMap &map, const QString &key)
{
    // A missing key gives an invalid value and a null in the data a null one; both count as
    // absent. An empty text that was sent counts as present.
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback = {})
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

QVariantList listOf(const QVariant &value)
{
    // Anything but a real list, such as a text or a map, becomes an empty list instead of being
    // converted.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{};
}

} // namespace

BusinessStorefrontController::BusinessStorefrontController(QString slug, QObject *parent)
    : Controller(parent), m_slug(std::move(slug)), m_listings(this)
{
}

BusinessStorefrontController::~BusinessStorefrontController()
{
    // Covers a controller destroyed without close(). After an ordinary close() this is the second
    // leave() for the same object.
    FavoritesSyncManager::leave(this);
}

void BusinessStorefrontController::init()
{
    FavoritesSyncManager::join(this);
    // Without a cart service nothing is connected and cartCount() stays at 0.
    if (auto *cart = Services::find<ShoppingCart>())
        connect(cart, &ShoppingCart::cartChanged, this, &BusinessStorefrontController::cartCountChanged);
    launch(fetchStorefrontDetails(), QStringLiteral("Error fetching storefront details"));
}

void BusinessStorefrontController::close()
{
    FavoritesSyncManager::leave(this);
}

QString BusinessStorefrontController::state() const
{
    // A loaded business outranks the loading flag: once the store has been shown, a reload after a
    // new selection, or one that fails, still reads as "loaded".
    if (m_business)
        return QStringLiteral("loaded");
    return m_isLoading ? QStringLiteral("loading") : QStringLiteral("failed");
}

QCoro::Task<> BusinessStorefrontController::fetchStorefrontDetails()
{
    if (m_isLoading)
        co_return; // dropped: the running load reads the selection when its reply comes
    // Emptied before the request, so listings of the former selection do not stand under the new
    // one; if the load fails, the list stays empty.
    m_listings.clear();
    if (!m_business && !m_categories.isEmpty()) {
        m_categories.clear();
        Q_EMIT categoriesChanged();
    }
    auto busy = holdBusy(&BusinessStorefrontController::setLoading);
    const ApiResult<Storefront> store = co_await guarded(MarketplaceApi::storefront(m_slug, 1));
    if (!store.ok()) {
        // A result that is neither ok nor failed ends the load without a log line. Either way
        // m_business keeps its earlier value.
        if (store.failed())
            qDebug().noquote() << "Error fetching storefront details: " + store.message();
        co_return;
    }
    // Set while the busy mark is still held, so state() goes straight from "loading" to "loaded";
    // the other order would show "failed" in between.
    m_business = store.value().business;
    Q_EMIT businessChanged();
    // A reply without categories leaves those of the previous load in place.
    if (store.value().categories) {
        m_categories = *store.value().categories;
        Q_EMIT categoriesChanged();
    }
    QList<Listing> candidates;
    for (const QVariant &category : std::as_const(m_categories))
        candidates += listingsOf(category.toMap().value(QStringLiteral("listings")));
    // A listings field in the reply replaces what was gathered from the categories, even when it
    // is empty.
    if (store.value().listings)
        candidates = *store.value().listings;
    QVariantList kept;
    // The selection is read here, after the await, so a change made during the load still counts.
    // An empty id means no filter: with category "7" and no subcategory, each listing whose
    // category_id reads "7" is kept, whether it came as text or number. A listing without a
    // category_id reads as empty and drops out.
    for (const Listing &candidate : std::as_const(candidates)) {
        const QVariantMap &listing = candidate.record();
        if (!m_selectedCategoryId.isEmpty() && textOr(listing, QStringLiteral("category_id")) != m_selectedCategoryId)
            continue;
        if (!m_selectedSubcategoryId.isEmpty()
            && textOr(listing, QStringLiteral("subcategory_id")) != m_selectedSubcategoryId)
            continue;
        kept.append(listing);
    }
    m_listings.appendPage(kept);
}

void BusinessStorefrontController::selectCategory(const QString &id)
{
    if (id == m_selectedCategoryId)
        return;
    m_selectedCategoryId = id;
    // Both filters must match, so a subcategory left over from the former category could hide all
    // the listings of the new one.
    m_selectedSubcategoryId.clear();
    Q_EMIT selectionChanged();
    launch(fetchStorefrontDetails(), QStringLiteral("Error fetching storefront details"));
}

// An empty id lifts the subcategory filter. If a load is already running, the one launched here
// returns at once and the running one applies the new id.
void BusinessStorefrontController::selectSubcategory(const QString &id)
{
    if (id == m_selectedSubcategoryId)
        return;
    m_selectedSubcategoryId = id;
    Q_EMIT selectionChanged();
    launch(fetchStorefrontDetails(), QStringLiteral("Error fetching storefront details"));
}

void BusinessStorefrontController::setViewMode(const QString &mode)
{
    // Other words are dropped without a signal and the current mode stays.
    if (mode == QLatin1String("grid") || mode == QLatin1String("staggered") || mode == QLatin1String("list"))
        assignAndNotify(this, m_viewMode, mode, &BusinessStorefrontController::viewModeChanged);
}

// Not a coroutine itself: it hands on the task of runInList(), which gets m_listings by pointer,
// so this controller has to outlive the task.
QCoro::Task<> BusinessStorefrontController::toggleFavorite(QString listingId)
{
    return FavoriteToggle::runInList(&m_listings, std::move(listingId));
}

void BusinessStorefrontController::tapFavorite(const QString &listingId)
{
    launch(toggleFavorite(listingId), QStringLiteral("Error toggling favorite"));
}

// The link is taken by value because the coroutine still reads it after its awaits, when the
// caller's string may be gone; refuse() refers to this copy.
QCoro::Task<> BusinessStorefrontController::openSocialLink(QString link)
{
    if (link.isEmpty())
        co_return;
    const auto refuse = [&link] {
        MarketplaceNotices::bottom(QStringLiteral("Could not open link"), QStringLiteral("Invalid URL: ") + link);
    };
    try {
        const QUrl url(link, QUrl::StrictMode);
        // A store writes its own links: only web addresses are handed to the
        // system, never a script, a file or another program's scheme.
        const QString scheme = url.scheme().toLower();
        // Text without a scheme parses as a relative URL with an empty scheme and is refused here.
        // The host test stops what the scheme test lets by, such as a bare "https:".
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
            refuse();
            co_return;
        }
        auto *launcher = Platform::find<UrlLauncher>();
        // Becomes true only if a launcher was found, so the launch below needs no null check of
        // its own.
        bool launchable = false;
        if (launcher)
            launchable = co_await guarded(launcher->canLaunch(url));
        if (!launchable) {
            refuse();
            co_return;
        }
        co_await guarded(launcher->launch(url));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error opening social link: " + QString::fromUtf8(error.what());
        MarketplaceNotices::bottom(QStringLiteral("Error"), QStringLiteral("Could not open social link."));
    }
}

void BusinessStorefrontController::tapSocialLink(const QString &link)
{
    launch(openSocialLink(link), QStringLiteral("Error opening social link"));
}

void BusinessStorefrontController::openCart()
{
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::marketplaceCart));
}

void BusinessStorefrontController::goBack()
{
    Navigator::instance().pop();
}

void BusinessStorefrontController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    FavoritesSyncManager::toggleInList(m_listings, listingId, isFavorite);
}

// Looked up in m_categories on each call, so the result follows both the selection and a reload. A
// selected id that is no longer among the categories gives an empty list.
QVariantList BusinessStorefrontController::subcategories() const
{
    if (m_selectedCategoryId.isEmpty())
        return {};
    for (const QVariant &entry : m_categories) {
        const QVariantMap category = entry.toMap();
        if (textOr(category, QStringLiteral("id")) == m_selectedCategoryId)
            return listOf(category.value(QStringLiteral("subcategories")));
    }
    return {};
}

QString BusinessStorefrontController::ratingText(double rating)
{
    return MarketplaceApi::decimalText(rating);
}

// A width of 599 gives two columns, 600 already four.
int BusinessStorefrontController::columnsForWidth(double width)
{
    return width < 600 ? 2 : 4;
}

// Flattens the store's record and its nested settings into the keys the page reads. A missing text
// becomes an empty string, and settings that are missing or no map act as an empty map, so the
// lookups fall back one by one.
QVariantMap BusinessStorefrontController::profileOf(const QVariantMap &business)
{
    const QVariantMap settings = business.value(QStringLiteral("settings")).toMap();
    // Only what the store gave is shown: no verification mark without the
    // flag, no rating or count without a rating, no address made up for mail.
    const auto number = [&](const QString &key) -> QVariant {
        // The business's own value wins over the one in its settings.
        if (present(business, key))
            return business.value(key);
        return present(settings, key) ? settings.value(key) : QVariant();
    };
    // Tried in turn: average_rating of the business, average_rating of the settings, then rating
    // of the settings. A rating of 0 is still a rating and is shown.
    QVariant rating = number(QStringLiteral("average_rating"));
    if (!rating.isValid())
        rating = present(settings, QStringLiteral("rating")) ? settings.value(QStringLiteral("rating")) : QVariant();
    // Used only beside a rating; a rated store that gave no count reads " (0 reviews)".
    const QVariant reviews = number(QStringLiteral("reviews_count"));

    QVariantList socialLinks;
    const QVariantMap links = settings.value(QStringLiteral("social_links")).toMap();
    // The order here is the order of the links on the page; a kind without a link is left out.
    const std::pair<const char *, const char *> kinds[] = {
        {"facebook", "public"}, {"instagram", "photo_camera"}, {"twitter", "alternate_email"}, {"linkedin", "business"}};
    for (const auto &[key, icon] : kinds) {
        const QString link = textOr(links, QString::fromLatin1(key));
        if (!link.isEmpty())
            socialLinks.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                                           {QStringLiteral("link"), link}});
    }
    // The location stands in only when the address is missing or null, not when it is an empty
    // text.
    const QString address = present(settings, QStringLiteral("address")) ? textOr(settings, QStringLiteral("address"))
                                                                          : textOr(settings, QStringLiteral("location"));
    return {
        {QStringLiteral("name"), textOr(business, QStringLiteral("name"))},
        {QStringLiteral("subdomain"), textOr(business, QStringLiteral("subdomain"))},
        {QStringLiteral("businessCode"), textOr(business, QStringLiteral("business_code"))},
        {QStringLiteral("description"), textOr(business, QStringLiteral("description"))},
        {QStringLiteral("bannerUrl"), textOr(business, QStringLiteral("banner_url"))},
        {QStringLiteral("logoUrl"), textOr(business, QStringLiteral("logo_url"))},
        {QStringLiteral("isVerified"), settings.value(QStringLiteral("is_verified")).toBool()},
        {QStringLiteral("address"), address},
        {QStringLiteral("phone"), textOr(settings, QStringLiteral("phone"))},
        {QStringLiteral("email"), textOr(settings, QStringLiteral("email"))},
        {QStringLiteral("hours"), textOr(settings, QStringLiteral("operating_hours"))},
        {QStringLiteral("showsRating"), rating.isValid()},
        {QStringLiteral("ratingText"), rating.isValid() ? ratingText(rating.toDouble()) : QString()},
        {QStringLiteral("reviewsText"), rating.isValid() ? QStringLiteral(" (%1 reviews)").arg(reviews.toLongLong()) : QString()},
        {QStringLiteral("socialLinks"), socialLinks},
    };
}

int BusinessStorefrontController::cartCount() const
{
    auto *cart = Services::find<ShoppingCart>();
    return cart ? cart->lineCount() : 0;
}

void BusinessStorefrontController::setLoading(bool on)
{
    // Only a real change is signalled. Once a business is loaded, the signal still goes out at
    // both ends of a reload although state() keeps giving "loaded".
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT stateChanged();
}
