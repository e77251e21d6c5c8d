/*
 * Runs the screen of one category. init() takes the id and name from the route arguments, copies
 * the subcategories from the open marketplace home and starts the first load. The filter setters
 * store their value, emit filtersChanged and call reload(), which launches fetchCategoryItems();
 * that sends feedQuery(), then asks for sponsored listings and puts the mix into m_listings.
 * Overlapping loads share m_generation, so just the newest one writes the list and ends the
 * loading state. Location changes first pass through scheduleReload().
 */
#include "marketplace/MarketplaceCategoryController.h"

#include "account/UserLocationService.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/AdMixer.h"
#include "marketplace/FavoriteToggle.h"
#include "marketplace/MarketplaceHomeController.h"
#include "marketplace/ShoppingCart.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QTimer>

namespace {

// Any other type gives an empty list without a conversion, and so does the invalid value of a
// missing key.
QVariantList listOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{};
}

} // namespace

MarketplaceCategoryController::MarketplaceCategoryController(QObject *parent) : Controller(parent), m_listings(this) {}

MarketplaceCategoryController::~MarketplaceCategoryController()
{
    FavoritesSyncManager::leave(this);
}

void MarketplaceCategoryController::init()
{
    // Without a map m_categoryId stays empty, so a later reload() from a filter setter also ends
    // in fetchCategoryItems() before a request.
    if (arguments().typeId() != QMetaType::QVariantMap)
        return; // nothing to show: no request, no watch
    const QVariantMap args = arguments().toMap();
    const QVariant id = args.value(QStringLiteral("id"));
    const QVariant name = args.value(QStringLiteral("name"));
    // The id is kept as text because the search below compares text: a numeric 12 in the arguments
    // matches "12" in the home's strip.
    m_categoryId = id.isValid() && !id.isNull() ? id.toString() : QString();
    m_categoryName = name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("Category");
    if (auto *home = Services::find<MarketplaceHomeController>()) {
        for (const QVariant &entry : home->categoryStrip()->categories()) {
            const QVariantMap category = entry.toMap();
            if (category.value(QStringLiteral("id")).toString() == m_categoryId) {
                m_subcategories = listOf(category.value(QStringLiteral("subcategories")));
                break;
            }
        }
    } else {
        qDebug() << "Could not load subcategories: the marketplace home is not open";
    }
    Q_EMIT categoryChanged();

    FavoritesSyncManager::join(this);
    if (auto *cart = Services::find<ShoppingCart>())
        connect(cart, &ShoppingCart::cartChanged, this, &MarketplaceCategoryController::cartCountChanged);
    // Set before reload(), since feedQuery() reads it. Without the service the screen still loads,
    // just with no place in the request.
    m_location = Services::find<UserLocationService>();
    reload();
    if (!m_location)
        return;
    // A new place moves several values at once: one reload for all of them.
    const auto watch = [this](auto signal) { m_watches << connect(m_location, signal, this, [this] { scheduleReload(); }); };
    watch(&UserLocationService::latitudeChanged);
    watch(&UserLocationService::longitudeChanged);
    watch(&UserLocationService::selectedCountryChanged);
    watch(&UserLocationService::selectedStateChanged);
    watch(&UserLocationService::selectedCityChanged);
    watch(&UserLocationService::maxDistanceKmChanged);
}

void MarketplaceCategoryController::close()
{
    // Cuts just the location watches. A reload already queued by scheduleReload() can still fire
    // after this, which is why its timer asks isClosed().
    for (const auto &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    FavoritesSyncManager::leave(this);
}

void MarketplaceCategoryController::reload()
{
    launch(fetchCategoryItems(), QStringLiteral("Error fetching category items"));
}

void MarketplaceCategoryController::scheduleReload()
{
    if (m_reloadPending)
        return;
    // If state and city change in one go, the first change sets the flag and the second returns
    // early; the timer then sends one request with both new values.
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        if (!isClosed())
            reload();
    });
}

FeedQuery MarketplaceCategoryController::feedQuery() const
{
    FeedQuery query;
    query.globalCategoryId = m_categoryId;
    query.globalSubcategoryId = m_selectedSubcategoryId;
    // No item type, or a search of spaces only, leaves its field unset, so it does not narrow the
    // feed.
    if (!m_selectedItemType.isEmpty())
        query.itemType = m_selectedItemType;
    if (const QString search = m_searchQuery.trimmed(); !search.isEmpty())
        query.search = search;
    query.sortBy = m_sortBy;
    if (m_location) {
        query.latitude = m_location->latitude();
        query.longitude = m_location->longitude();
        query.country = m_location->selectedCountry();
        query.state = m_location->selectedState();
        query.city = m_location->selectedCity();
        query.maxDistanceKm = m_location->maxDistanceKm();
    }
    return query;
}

QCoro::Task<> MarketplaceCategoryController::fetchCategoryItems()
{
    if (m_categoryId.isEmpty())
        co_return;
    // Counted up before the first wait. If load 1 is still waiting when a filter starts load 2,
    // reply 1 finds 1 != 2 and returns without touching the rows or isLoading, which now belong to
    // load 2.
    const quint64 generation = ++m_generation;
    setLoading(true);
    const ApiResult<FeedPage> page = co_await guarded(MarketplaceApi::categoryFeed(feedQuery()));
    if (generation != m_generation)
        co_return;
    QVariantList mixed;
    // A failed feed leaves the mix empty, so replacePage() below clears the rows of the earlier
    // choice.
    if (!page.ok()) {
        qDebug().noquote() << "Error fetching category items: " + page.message();
    } else {
        // Asked for only after the feed has succeeded. A failure here costs just the sponsored
        // items: the feed is mixed with an empty list.
        const ApiResult<QList<Listing>> sponsored = co_await guarded(MarketplaceApi::sponsored());
        if (sponsored.failed())
            qDebug().noquote() << "Error fetching sponsored listings: " + sponsored.message();
        // The second wait gives a newer load another chance to start, so the generation is checked
        // again.
        if (generation != m_generation)
            co_return;
        mixed = AdMixer::mixSponsoredIntoFeed(recordsOf(page.value().listings),
                                              sponsored.ok() ? recordsOf(sponsored.value()) : QVariantList{});
    }
    m_listings.replacePage(mixed);
    setLoading(false);
}

void MarketplaceCategoryController::selectSubcategory(const QString &id)
{
    // Choosing the same id twice sets it and then clears it. An empty id clears too, so the
    // optional never holds an empty string.
    if (id.isEmpty() || (m_selectedSubcategoryId && *m_selectedSubcategoryId == id))
        m_selectedSubcategoryId.reset();
    else
        m_selectedSubcategoryId = id;
    Q_EMIT filtersChanged();
    reload();
}

void MarketplaceCategoryController::selectItemType(const QString &itemType)
{
    m_selectedItemType = itemType;
    Q_EMIT filtersChanged();
    reload();
}

void MarketplaceCategoryController::selectSortBy(const QString &sortBy)
{
    m_sortBy = sortBy;
    Q_EMIT filtersChanged();
    reload();
}

void MarketplaceCategoryController::setSearchQuery(const QString &text)
{
    // Kept as typed; feedQuery() trims it for the request. Each call starts a load at once.
    m_searchQuery = text;
    Q_EMIT filtersChanged();
    reload();
}

void MarketplaceCategoryController::setViewMode(const QString &mode)
{
    if (mode == QLatin1String("grid") || mode == QLatin1String("staggered") || mode == QLatin1String("list"))
        assignAndNotify(this, m_viewMode, mode, &MarketplaceCategoryController::viewModeChanged);
}

QCoro::Task<> MarketplaceCategoryController::toggleFavorite(QString listingId)
{
    return FavoriteToggle::runInList(&m_listings, std::move(listingId));
}

void MarketplaceCategoryController::tapFavorite(const QString &listingId)
{
    launch(toggleFavorite(listingId), QStringLiteral("Error toggling favorite"));
}

void MarketplaceCategoryController::openCart()
{
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::marketplaceCart));
}

void MarketplaceCategoryController::goBack()
{
    Navigator::instance().pop();
}

void MarketplaceCategoryController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    FavoritesSyncManager::toggleInList(m_listings, listingId, isFavorite);
}

int MarketplaceCategoryController::columnsForWidth(double width)
{
    // The limits belong to the smaller count: a width of 600 gives 2 columns, 601 gives 3 and 1200
    // still gives 4.
    return width > 1200 ? 5 : width > 900 ? 4 : width > 600 ? 3 : 2;
}

int MarketplaceCategoryController::cartCount() const
{
    auto *cart = Services::find<ShoppingCart>();
    return cart ? cart->lineCount() : 0;
}

void MarketplaceCategoryController::setLoading(bool on)
{
    assignAndNotify(this, m_isLoading, on, &MarketplaceCategoryController::isLoadingChanged);
}
