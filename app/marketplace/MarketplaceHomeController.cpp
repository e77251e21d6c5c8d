#include "marketplace/MarketplaceHomeController.h"

#include "account/AccountRouteNames.h"
#include "account/CustomWebviewController.h"
#include "account/UserLocationService.h"
#include "api/Listing.h"
#include "api/Membership.h"
#include "business/BusinessRouteNames.h"
#include "core/Async.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/AdMixer.h"
#include "marketplace/ListingCard.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "ui/BusinessContext.h"
#include "ui/MarketplaceTabViews.h"
#include "ui/Navigator.h"
#include "ui/ShoppingCart.h"
#include "ui/SignOutAction.h"
#include "ui/Theme.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <exception>

namespace {

const QString kStatus = QStringLiteral("status");
const QString kData = QStringLiteral("data");

bool isSuccess(const QVariantMap &reply)
{
    return reply.value(kStatus).toString() == QLatin1String("success");
}

bool hasData(const QVariantMap &reply)
{
    const QVariant data = reply.value(kData);
    return data.isValid() && !data.isNull();
}

QVariantList listOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{};
}

std::optional<int> intOf(const QVariantMap &reply, const QString &key)
{
    const QVariant value = reply.value(key);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return number;
}

void log(const char *what, const std::exception &error)
{
    qDebug().noquote() << QString::fromLatin1(what) + QString::fromUtf8(error.what());
}

const QList<std::pair<QString, QString>> &sortTable()
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("distance_asc"), QStringLiteral("Nearest to Me")},
        {QStringLiteral("newest"), QStringLiteral("Newest")},
        {QStringLiteral("price_asc"), QStringLiteral("Price: Low to High")},
        {QStringLiteral("price_desc"), QStringLiteral("Price: High to Low")},
        {QStringLiteral("popular"), QStringLiteral("Popular")},
    };
    return table;
}

} // namespace

// ---- ListingListModel

ListingListModel::ListingListModel(QObject *parent)
    : KeyedListModel(rowKey,
                     {QStringLiteral("id"), QStringLiteral("is_favorite"), QStringLiteral("name"), staggeredHeightKey},
                     parent)
{
}

namespace {

QVariantMap rowOf(const QVariant &record, quint64 row)
{
    QVariantMap map = record.toMap();
    map.insert(ListingListModel::rowKey, QString::number(row));
    // Known before drawing, so the grid places the card without measuring it.
    QString cardId = Listing::idOf(map);
    if (cardId.isEmpty())
        cardId = map.value(QStringLiteral("name")).toString();
    map.insert(ListingListModel::staggeredHeightKey, ListingCard::staggeredHeight(cardId));
    return map;
}

} // namespace

void ListingListModel::appendPage(const QVariantList &records)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const QVariant &record : records)
        rows.append(rowOf(record, m_nextRow++));
    append(rows);
}

void ListingListModel::replacePage(const QVariantList &records)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const QVariant &record : records)
        rows.append(rowOf(record, m_nextRow++));
    replaceAll(rows);
}

QVariantList ListingListModel::records() const
{
    QVariantList all;
    all.reserve(count());
    for (int row = 0; row < count(); ++row) {
        QVariantMap record = at(row);
        record.remove(rowKey);
        record.remove(staggeredHeightKey);
        all.append(record);
    }
    return all;
}

std::optional<QVariantMap> ListingListModel::firstWithId(const QString &listingId) const
{
    for (int row = 0; row < count(); ++row) {
        const QVariantMap &record = at(row);
        if (Listing::isListing(record, listingId))
            return record;
    }
    return std::nullopt;
}

// ---- MarketplaceHomeHeader

MarketplaceHomeHeader::MarketplaceHomeHeader(MarketplaceHomeController *home) : m_home(home) {}

void MarketplaceHomeHeader::setUserName(const QString &name)
{
    m_home->setUserName(name);
}

void MarketplaceHomeHeader::setUserAvatarUrl(const QString &url)
{
    m_home->setUserAvatarUrl(url);
}

// ---- MarketplaceHomeController

MarketplaceHomeController::MarketplaceHomeController(QObject *parent)
    : Controller(parent), m_header(this), m_publicListings(this), m_listingResults(this)
{
    connect(&m_listingResults, &KeyedListModel::countChanged, this, &MarketplaceHomeController::searchHeadingChanged);
    connect(this, &MarketplaceHomeController::searchTotalChanged, this,
            &MarketplaceHomeController::searchHeadingChanged);
    connect(this, &MarketplaceHomeController::searchQueryChanged, this,
            &MarketplaceHomeController::searchHeadingChanged);
    connect(this, &MarketplaceHomeController::hasMoreSearchChanged, this,
            &MarketplaceHomeController::searchHeadingChanged);
}

MarketplaceHomeController::~MarketplaceHomeController()
{
    FavoritesSyncManager::leave(this);
    Services::remove<MarketplaceHeader>({}, &m_header);
}

void MarketplaceHomeController::init()
{
    m_location = UserLocationService::ensureRegistered();
    FavoritesSyncManager::join(this);
    Services::add<MarketplaceHeader>(&m_header);

    connect(&Theme::instance(), &Theme::changed, this, &MarketplaceHomeController::appearanceChanged);
    if (auto *cart = Services::find<ShoppingCart>())
        connect(cart, &ShoppingCart::cartChanged, this, &MarketplaceHomeController::cartCountChanged);
    if (auto *memberships = Services::find<BusinessMemberships>())
        connect(memberships, &BusinessMemberships::membershipsChanged, this,
                &MarketplaceHomeController::membershipsChanged);
    if (SessionManager::isLoggedIn()) {
        if (auto *memberships = Services::find<BusinessMemberships>())
            memberships->fetchMemberships();
        setUserName(SessionManager::getUserName());
        assignAndNotify(this, m_userEmail, SessionManager::getUserEmail(),
                        &MarketplaceHomeController::userEmailChanged);
        setUserAvatarUrl(SessionManager::getUserAvatarUrl());
    }

    launch(fetchFeaturedAds(), QStringLiteral("Error fetching featured ads"));
    launch(fetchPublicListings(), QStringLiteral("Error fetching public listings"));
    launch(fetchCategories(), QStringLiteral("Error fetching categories"));

    // Every change of place, radius or sort reloads what is shown; several
    // changes of one Apply end in one request.
    const auto watch = [this](auto signal) {
        m_watches << connect(m_location, signal, this, [this] {
            Q_EMIT locationChanged();
            scheduleReload();
        });
    };
    watch(&UserLocationService::latitudeChanged);
    watch(&UserLocationService::longitudeChanged);
    watch(&UserLocationService::selectedCountryChanged);
    watch(&UserLocationService::selectedStateChanged);
    watch(&UserLocationService::selectedCityChanged);
    watch(&UserLocationService::maxDistanceKmChanged);
    m_watches << connect(m_location, &UserLocationService::sortByChanged, this, [this] {
        if (!m_location->sortBy().isEmpty())
            assignAndNotify(this, m_sortBy, m_location->sortBy(), &MarketplaceHomeController::sortByChanged);
        Q_EMIT locationChanged();
        scheduleReload();
    });
    m_watches << connect(m_location, &UserLocationService::locationLabelChanged, this,
                         &MarketplaceHomeController::locationChanged);
}

void MarketplaceHomeController::close()
{
    for (const auto &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    FavoritesSyncManager::leave(this);
    Services::remove<MarketplaceHeader>({}, &m_header);
}

FeedQuery MarketplaceHomeController::feedQuery(bool forSearch) const
{
    FeedQuery query;
    if (!m_searchQuery.isEmpty())
        query.search = m_searchQuery;
    if (!m_selectedItemType.isEmpty())
        query.itemType = m_selectedItemType;
    query.sortBy = m_sortBy;
    if (m_location) {
        if (!forSearch && !m_location->sortBy().isEmpty())
            query.sortBy = m_location->sortBy();
        query.latitude = m_location->latitude();
        query.longitude = m_location->longitude();
        query.country = m_location->selectedCountry();
        query.state = m_location->selectedState();
        query.city = m_location->selectedCity();
        query.maxDistanceKm = m_location->maxDistanceKm();
    }
    query.limit = pageSize;
    return query;
}

void MarketplaceHomeController::scheduleReload()
{
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, &MarketplaceHomeController::runReload);
}

void MarketplaceHomeController::runReload()
{
    m_reloadPending = false;
    if (isClosed())
        return;
    if (isSearchMode())
        launch(performSearch(m_searchQuery), QStringLiteral("Error searching listings"));
    else
        launch(fetchPublicListings(), QStringLiteral("Error fetching public listings"));
}

void MarketplaceHomeController::reloadAfterFilter()
{
    scheduleReload();
}

QCoro::Task<QVariantList> MarketplaceHomeController::fetchSponsoredForPage()
{
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getSponsoredFeed());
        if (isSuccess(reply) && hasData(reply))
            co_return listOf(reply.value(kData));
    } catch (const std::exception &) {
        // A page is shown without sponsored items rather than not at all.
    }
    co_return QVariantList{};
}

QCoro::Task<> MarketplaceHomeController::fetchPublicListings()
{
    m_feedStarted = true;
    const quint64 generation = ++m_feedGeneration;
    // A superseded run leaves the flag to the newer one: clearing it would
    // let a load-more append to the old feed before the new first page.
    BusyScope busy([setLoading = busySetter(&MarketplaceHomeController::setLoading),
                    self = QPointer<MarketplaceHomeController>(this), generation](bool on) {
        if (on || (self && generation == self->m_feedGeneration))
            setLoading(on);
    });
    setCurrentPage(1);
    setHasMore(true);
    setLoadingMore(false); // a load-more still in flight belongs to the old feed and is dropped

    QVariantList page;
    std::optional<int> pages;
    bool pageOk = false;
    try {
        FeedQuery query = feedQuery(false);
        query.page = 1;
        const QVariantMap reply = co_await guarded(MarketplaceApi::getGlobalFeed(query));
        if (generation != m_feedGeneration)
            co_return;
        if (isSuccess(reply) && hasData(reply)) {
            page = listOf(reply.value(kData));
            pages = intOf(reply, QStringLiteral("pages"));
            pageOk = true;
        }
    } catch (const std::exception &error) {
        log("Error fetching public listings: ", error);
    }
    if (generation != m_feedGeneration)
        co_return;

    QVariantList sponsored;
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getSponsoredFeed());
        if (generation != m_feedGeneration)
            co_return;
        if (isSuccess(reply) && hasData(reply)) {
            if (reply.value(kData).typeId() != QMetaType::QVariantList)
                throw std::runtime_error("sponsored \"data\" is not a list");
            sponsored = reply.value(kData).toList();
        }
    } catch (const std::exception &error) {
        log("Error fetching sponsored listings: ", error);
        sponsored.clear();
    }
    if (generation != m_feedGeneration)
        co_return;

    if (pageOk) {
        setTotalPages(pages.value_or(1));
        setHasMore(m_currentPage < m_totalPages && !page.isEmpty());
    }
    setSponsoredListings(sponsored);
    busy.release();
    m_publicListings.replacePage(AdMixer::mixSponsoredIntoFeed(page, sponsored));
}

QCoro::Task<> MarketplaceHomeController::loadMorePublicListings()
{
    if (m_isLoadingMore || !m_hasMore || m_isLoading)
        co_return;
    const quint64 generation = m_feedGeneration;
    setLoadingMore(true);
    const int nextPage = m_currentPage + 1;
    try {
        FeedQuery query = feedQuery(false);
        query.page = nextPage;
        const QVariantMap reply = co_await guarded(MarketplaceApi::getGlobalFeed(query));
        const QVariantList sponsored = co_await fetchSponsoredForPage();
        if (generation != m_feedGeneration)
            co_return; // a newer first page has replaced the feed: never append to it
        if (!isSuccess(reply) || !hasData(reply)) {
            setHasMore(false);
        } else {
            const QVariantList page = listOf(reply.value(kData));
            if (const auto pages = intOf(reply, QStringLiteral("pages")))
                setTotalPages(*pages);
            if (nextPage >= m_totalPages || page.isEmpty())
                setHasMore(false);
            if (!page.isEmpty()) {
                m_publicListings.appendPage(AdMixer::mixSponsoredIntoFeed(page, sponsored));
                setCurrentPage(nextPage);
            }
        }
    } catch (const std::exception &error) {
        if (generation == m_feedGeneration) {
            log("Error loading more public listings: ", error);
            setHasMore(false);
        }
    }
    if (generation == m_feedGeneration)
        setLoadingMore(false);
}

QCoro::Task<> MarketplaceHomeController::performSearch(QString query, bool isLoadMore)
{
    setSearchQuery(query);
    if (query.trimmed().isEmpty()) {
        ++m_searchGeneration; // whatever is still on its way belongs to an older text
        setStoreResults({});
        m_listingResults.clear();
        setSearchTotal(0);
        setSearchPage(1);
        m_searchTotalPages = 1;
        setHasMoreSearch(true);
        setSearching(false);
        setLoadingMoreSearch(false);
        co_return;
    }

    quint64 generation = m_searchGeneration;
    if (isLoadMore) {
        if (m_isLoadingMoreSearch || !m_hasMoreSearch)
            co_return;
        setLoadingMoreSearch(true);
        setSearchPage(m_searchPage + 1);
    } else {
        generation = ++m_searchGeneration;
        setLoadingMoreSearch(false);
        setSearching(true);
        setSearchPage(1);
        setHasMoreSearch(true);
        m_listingResults.clear();
        try {
            const QVariantMap reply = co_await guarded(MarketplaceApi::searchBusinesses(query));
            if (generation != m_searchGeneration)
                co_return;
            setStoreResults(isSuccess(reply) && hasData(reply) ? listOf(reply.value(kData)) : QVariantList{});
        } catch (const std::exception &error) {
            if (generation != m_searchGeneration)
                co_return;
            log("Error searching businesses: ", error);
            setStoreResults({});
        }
    }
    const auto stillCurrent = [this, generation] { return generation == m_searchGeneration; };

    try {
        FeedQuery feed = feedQuery(true);
        feed.search = query;
        feed.page = m_searchPage;
        const QVariantMap reply = co_await guarded(MarketplaceApi::getGlobalFeed(feed));
        const QVariantList sponsored = co_await fetchSponsoredForPage();
        if (!stillCurrent())
            co_return;
        if (!isSuccess(reply) || !hasData(reply)) {
            if (!isLoadMore)
                m_listingResults.clear();
            setHasMoreSearch(false);
        } else {
            const QVariantList results = listOf(reply.value(kData));
            setSearchTotal(intOf(reply, QStringLiteral("total")).value_or(int(results.size())));
            m_searchTotalPages = intOf(reply, QStringLiteral("pages")).value_or(1);
            if (m_searchPage >= m_searchTotalPages || results.isEmpty())
                setHasMoreSearch(false);
            const QVariantList mixed = AdMixer::mixSponsoredIntoFeed(results, sponsored);
            if (isLoadMore)
                m_listingResults.appendPage(mixed);
            else
                m_listingResults.replacePage(mixed);
        }
    } catch (const std::exception &error) {
        if (!stillCurrent())
            co_return;
        log("Error searching listings: ", error);
        if (!isLoadMore)
            m_listingResults.clear();
        setHasMoreSearch(false);
    }
    if (stillCurrent()) {
        setSearching(false);
        setLoadingMoreSearch(false);
    }
}

QCoro::Task<> MarketplaceHomeController::loadMoreSearchResults()
{
    if (!m_searchQuery.trimmed().isEmpty())
        co_await performSearch(m_searchQuery, true);
}

QCoro::Task<> MarketplaceHomeController::fetchFeaturedAds()
{
    auto busy = holdBusy(&MarketplaceHomeController::setLoadingFeaturedAds);
    QVariantList ads;
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getFeaturedAds());
        if (isSuccess(reply) && hasData(reply)) {
            if (reply.value(kData).typeId() != QMetaType::QVariantList)
                throw std::runtime_error("featured ads \"data\" is not a list");
            ads = reply.value(kData).toList();
        }
    } catch (const std::exception &error) {
        log("Error fetching featured ads: ", error);
        ads.clear();
    }
    assignAndNotify(this, m_featuredAds, ads, &MarketplaceHomeController::featuredAdsChanged);
}

QCoro::Task<> MarketplaceHomeController::fetchCategories()
{
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getGlobalCategories());
        if (isSuccess(reply) && hasData(reply))
            assignAndNotify(this, m_categories, listOf(reply.value(kData)),
                            &MarketplaceHomeController::categoriesChanged);
    } catch (const std::exception &error) {
        log("Error fetching categories: ", error);
    }
}

QCoro::Task<> MarketplaceHomeController::toggleFavorite(QString listingId)
{
    if (!SessionManager::isLoggedIn()) {
        ToastHelper::show(QStringLiteral("Authentication Required"),
                          QStringLiteral("Please login to save items to your favorites."));
        co_return;
    }
    bool current = false;
    if (const auto record = m_publicListings.firstWithId(listingId))
        current = record->value(QStringLiteral("is_favorite")).toBool();
    else if (const auto sponsored = [&]() -> std::optional<QVariantMap> {
                 for (const QVariant &item : std::as_const(m_sponsoredListings)) {
                     const QVariantMap map = item.toMap();
                     if (Listing::isListing(map, listingId))
                         return map;
                 }
                 return std::nullopt;
             }())
        current = sponsored->value(QStringLiteral("is_favorite")).toBool();
    else if (const auto result = m_listingResults.firstWithId(listingId))
        current = result->value(QStringLiteral("is_favorite")).toBool();

    FavoritesSyncManager::updateFavoriteStatus(listingId, !current);
    const ApiResult<bool> toggled = co_await guarded(MarketplaceApi::toggle(listingId));
    if (toggled.failed()) {
        // Unsent or unreadable: the heart must not stay in a state the
        // backend never accepted.
        qDebug().noquote() << "Error toggling favorite: " + toggled.message();
        FavoritesSyncManager::updateFavoriteStatus(listingId, current);
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to update favorite status"));
        co_return;
    }
    if (toggled.ok()) {
        const bool saved = toggled.value();
        FavoritesSyncManager::updateFavoriteStatus(listingId, saved);
        if (saved)
            ToastHelper::show(QStringLiteral("Added to Favorites"), QStringLiteral("Item saved to your wishlist."));
        else
            ToastHelper::show(QStringLiteral("Removed from Favorites"),
                              QStringLiteral("Item removed from your wishlist."));
    } else {
        FavoritesSyncManager::updateFavoriteStatus(listingId, current);
        ToastHelper::show(QStringLiteral("Error"),
                          toggled.messageOr(QStringLiteral("Failed to update favorite status")));
    }
}

void MarketplaceHomeController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    FavoritesSyncManager::toggleInList(m_publicListings, listingId, isFavorite);
    QVariantList sponsored = m_sponsoredListings;
    if (FavoritesSyncManager::toggleInList(sponsored, listingId, isFavorite))
        setSponsoredListings(sponsored);
    FavoritesSyncManager::toggleInList(m_listingResults, listingId, isFavorite);
}

// ---- Page actions

void MarketplaceHomeController::search(const QString &text)
{
    launch(performSearch(text), QStringLiteral("Error searching listings"));
}

void MarketplaceHomeController::refresh()
{
    launch(fetchPublicListings(), QStringLiteral("Error fetching public listings"));
}

void MarketplaceHomeController::updateFilter(const QVariant &itemType, const QVariant &sortBy)
{
    if (itemType.isValid() && !itemType.isNull())
        assignAndNotify(this, m_selectedItemType, itemType.toString(),
                        &MarketplaceHomeController::selectedItemTypeChanged);
    if (sortBy.isValid() && !sortBy.isNull()) {
        assignAndNotify(this, m_sortBy, sortBy.toString(), &MarketplaceHomeController::sortByChanged);
        if (m_location)
            m_location->setSortBy(sortBy.toString()); // its watcher asks for the same merged reload
    }
    if (isSearchMode())
        scheduleReload();
}

void MarketplaceHomeController::selectItemType(const QString &itemType)
{
    if (itemType == m_selectedItemType)
        return; // the chip already chosen does nothing
    updateFilter(itemType, QVariant());
}

void MarketplaceHomeController::selectSort(const QString &sortBy)
{
    updateFilter(QVariant(), sortBy);
}

void MarketplaceHomeController::tapFavorite(const QString &listingId)
{
    launch(toggleFavorite(listingId), QStringLiteral("Error toggling favorite"));
}

void MarketplaceHomeController::setViewMode(const QString &mode)
{
    if (mode == QLatin1String("grid") || mode == QLatin1String("staggered") || mode == QLatin1String("list"))
        assignAndNotify(this, m_viewMode, mode, &MarketplaceHomeController::viewModeChanged);
}

void MarketplaceHomeController::onTabTapped(int index)
{
    assignAndNotify(this, m_currentTabIndex, index, &MarketplaceHomeController::currentTabIndexChanged);
}

QUrl MarketplaceHomeController::currentTabView() const
{
    switch (m_currentTabIndex) {
    case 1:
        return MarketplaceTabViews::find(QString::fromLatin1(MarketplaceTabViews::inbox));
    case 2:
        return MarketplaceTabViews::find(QString::fromLatin1(MarketplaceTabViews::orders));
    case 3:
        return MarketplaceTabViews::find(QString::fromLatin1(MarketplaceTabViews::wallets));
    default:
        return {};
    }
}

void MarketplaceHomeController::onScroll(double pixels, double maxScrollExtent)
{
    if (pixels < maxScrollExtent - loadMoreDistance || !m_feedStarted)
        return;
    if (isSearchMode()) {
        if (m_hasMoreSearch && !m_isLoadingMoreSearch && !m_isSearching)
            launch(loadMoreSearchResults(), QStringLiteral("Error searching listings"));
    } else if (m_hasMore && !m_isLoadingMore && !m_isLoading) {
        launch(loadMorePublicListings(), QStringLiteral("Error loading more public listings"));
    }
}

void MarketplaceHomeController::openCategory(const QVariantMap &category)
{
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceCategory),
                               QVariantMap{{QStringLiteral("id"), category.value(QStringLiteral("id"))},
                                           {QStringLiteral("name"), category.value(QStringLiteral("name"))}});
}

void MarketplaceHomeController::openAllCategories()
{
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceAllCategories));
}

void MarketplaceHomeController::openStore(const QVariantMap &store)
{
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::businessStorefront), storefrontArguments(store));
}

void MarketplaceHomeController::openSignIn()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::login));
}

void MarketplaceHomeController::openSettings()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::settings));
}

void MarketplaceHomeController::openProfile()
{
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
}

void MarketplaceHomeController::createStore()
{
    Navigator &navigator = Navigator::instance();
    // The business folder names its creation screen; until it does, a member
    // reaches it from the business home.
    const QString create = QStringLiteral("/create-business");
    if (!SessionManager::isLoggedIn())
        navigator.push(QString::fromLatin1(AccountRoutes::login));
    else if (navigator.hasRoute(create))
        navigator.push(create);
    else
        navigator.push(QString::fromLatin1(BusinessRoutes::businessHome));
}

void MarketplaceHomeController::logout()
{
    // The application's one sign-out keeps what it needs to revoke the
    // session, opens the fresh home at once and tells the backend in the
    // background, so a slow backend never holds the user here.
    if (auto *signOut = Services::find<SignOutAction>()) {
        signOut->signOut();
        return;
    }
    SessionManager::clearSession();
    Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
}

void MarketplaceHomeController::switchBusiness(const QString &value)
{
    auto *memberships = Services::find<BusinessMemberships>();
    if (!memberships)
        return;
    static const QString prefix = QStringLiteral("business_");
    // Only the prefix is cut: an id may itself hold underscores.
    memberships->switchBusiness(value.startsWith(prefix) ? value.mid(prefix.size()) : QString());
}

void MarketplaceHomeController::chooseSwitcherEntry(const QString &value)
{
    if (value == QLatin1String("marketplace"))
        Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
    else if (value == QLatin1String("create_business"))
        createStore();
    else if (value == QLatin1String("logout"))
        logout();
    else if (value.startsWith(QLatin1String("business_")))
        switchBusiness(value);
}

QVariantList MarketplaceHomeController::switcherEntries() const
{
    const auto entry = [](const char *kind, const QString &value, const QString &text) {
        return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("text"), text}};
    };
    QVariantList entries{entry("back", QStringLiteral("back"), QStringLiteral("Your Business")),
                         entry("divider", QString(), QString()),
                         entry("marketplace", QStringLiteral("marketplace"), QStringLiteral("Tradvale Marketplace")),
                         entry("divider", QString(), QString())};
    const QVariantList all = memberships();
    if (all.isEmpty())
        entries.append(entry("empty", QString(), QStringLiteral("You do not have any business yet")));
    for (const QVariant &item : all) {
        const Membership membership = Membership::from(item);
        QVariantMap row = entry("business", QStringLiteral("business_") + membership.businessId,
                                membership.name.value_or(QStringLiteral("Unknown Business")));
        row.insert(QStringLiteral("role"), membership.role);
        const bool active = membership.active;
        row.insert(QStringLiteral("active"), active);
        row.insert(QStringLiteral("statusText"), active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        entries.append(row);
    }
    entries.append(entry("create", QStringLiteral("create_business"), QStringLiteral("Create new business")));
    entries.append(entry("divider", QString(), QString()));
    entries.append(entry("logout", QStringLiteral("logout"), QStringLiteral("Logout")));
    return entries;
}

void MarketplaceHomeController::toggleAppearance()
{
    const bool dark = Theme::instance().isDark();
    Theme::instance().setMode(dark ? Theme::Mode::Light : Theme::Mode::Dark);
    runDetached(SessionManager::saveThemeMode(dark ? QStringLiteral("light") : QStringLiteral("dark")),
                QStringLiteral("Error saving the theme mode"));
}

int MarketplaceHomeController::cartCount() const
{
    auto *cart = Services::find<ShoppingCart>();
    return cart ? cart->lineCount() : 0;
}

void MarketplaceHomeController::openMenuEntry(const QString &key)
{
    Navigator &navigator = Navigator::instance();
    if (key == QLatin1String("voucher"))
        navigator.push(QString::fromLatin1(OrdersRoutes::voucherWallets));
    else if (key == QLatin1String("quotes"))
        navigator.push(QString::fromLatin1(OrdersRoutes::customerQuotes));
    else if (key == QLatin1String("favorites"))
        navigator.push(QString::fromLatin1(MarketplaceRoutes::favorites));
    else if (key == QLatin1String("privacy"))
        CustomWebviewController::open(QStringLiteral("Privacy Policy"), AppConfig::privacyPolicyUrl());
    else if (key == QLatin1String("terms"))
        CustomWebviewController::open(QStringLiteral("Terms of Service"), AppConfig::termsUrl());
    else if (key == QLatin1String("signup"))
        navigator.push(QString::fromLatin1(AccountRoutes::registration));
}

void MarketplaceHomeController::openCart()
{
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::marketplaceCart));
}

QString MarketplaceHomeController::appearanceText() const
{
    return QStringLiteral("Appearance: ") + (Theme::instance().isDark() ? QStringLiteral("Dark") : QStringLiteral("Light"));
}

QVariantList MarketplaceHomeController::memberships() const
{
    auto *memberships = Services::find<BusinessMemberships>();
    return memberships && SessionManager::isLoggedIn() ? memberships->memberships() : QVariantList{};
}

QString MarketplaceHomeController::locationMenuText() const
{
    QString label = locationButtonText();
    const int radius = label.indexOf(QStringLiteral(" • "));
    if (radius >= 0)
        label.truncate(radius);
    return QStringLiteral("Location: ") + label;
}

// ---- Derived values

QVariantList MarketplaceHomeController::sortChoices()
{
    QVariantList choices;
    for (const auto &[key, label] : sortTable())
        choices.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
    return choices;
}

QString MarketplaceHomeController::sortLabelOf(const QString &key)
{
    for (const auto &[choice, label] : sortTable()) {
        if (choice == key)
            return label;
    }
    return sortTable().first().second;
}

QVariantMap MarketplaceHomeController::storefrontArguments(const QVariantMap &store)
{
    const QVariant idValue = store.value(QStringLiteral("id"));
    const QString id = idValue.isValid() && !idValue.isNull() ? idValue.toString() : QString();
    const QString subdomain = store.value(QStringLiteral("subdomain")).toString();
    return {{QStringLiteral("slug"), subdomain.isEmpty() ? id : subdomain},
            {QStringLiteral("subdomain"), subdomain},
            {QStringLiteral("business_id"), idValue}};
}

QString MarketplaceHomeController::generatedAvatarUrl(const QString &name)
{
    const QString shown = name.isEmpty() ? QStringLiteral("User") : name;
    return AppConfig::avatarServiceUrl() + QStringLiteral("/api/?name=")
        + QString::fromLatin1(QUrl::toPercentEncoding(shown)) + QStringLiteral("&background=35A79C&color=fff&bold=true");
}

int MarketplaceHomeController::columnsForWidth(double width)
{
    return width > 900 ? 4 : width > 600 ? 3 : 2;
}

QString MarketplaceHomeController::avatarPictureUrl() const
{
    return m_userAvatarUrl.isEmpty() ? generatedAvatarUrl(m_userName) : m_userAvatarUrl;
}

QString MarketplaceHomeController::initialsOf(const QString &nameLine)
{
    const QString trimmed = nameLine.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("U");
    QString initials;
    const QStringList parts = trimmed.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < qMin<qsizetype>(2, parts.size()); ++i)
        initials += parts.at(i).left(1);
    return initials.toUpper();
}

QString MarketplaceHomeController::displayName() const
{
    return m_userName.isEmpty() ? QStringLiteral("Guest User") : m_userName;
}

bool MarketplaceHomeController::isLoggedIn() const
{
    return SessionManager::isLoggedIn();
}

QString MarketplaceHomeController::seeAllText() const
{
    return m_categories.size() > 8 ? QStringLiteral("See All (%1)").arg(m_categories.size()) : QString();
}

QString MarketplaceHomeController::searchHeading() const
{
    const int shown = m_searchTotal >= 1 ? m_searchTotal : m_listingResults.count();
    return QStringLiteral("Found %1 items matching \"%2\"").arg(shown).arg(m_searchQuery);
}

QString MarketplaceHomeController::locationButtonText() const
{
    QString label;
    if (m_location) {
        label = m_location->selectedCity().value_or(QString());
        if (label.isEmpty())
            label = m_location->selectedState().value_or(QString());
        if (label.isEmpty())
            label = m_location->selectedCountry().value_or(QString());
        if (label.isEmpty())
            label = m_location->locationLabel();
    }
    if (label.isEmpty() || label == UserLocationService::detectingLabel)
        label = QStringLiteral("Current Location");
    if (m_location && m_location->maxDistanceKm())
        label += QStringLiteral(" • %1km").arg(qint64(std::trunc(*m_location->maxDistanceKm()))); // fraction dropped
    return label;
}

bool MarketplaceHomeController::hasActiveFilter() const
{
    return m_location && m_location->hasActiveFilter();
}

// ---- Setters

void MarketplaceHomeController::setUserName(const QString &name)
{
    assignAndNotify(this, m_userName, name, &MarketplaceHomeController::userNameChanged);
    Q_EMIT userAvatarUrlChanged(); // the generated picture carries the name
}

void MarketplaceHomeController::setUserAvatarUrl(const QString &url)
{
    assignAndNotify(this, m_userAvatarUrl, url, &MarketplaceHomeController::userAvatarUrlChanged);
}

void MarketplaceHomeController::setLoading(bool on)
{
    assignAndNotify(this, m_isLoading, on, &MarketplaceHomeController::isLoadingChanged);
}
void MarketplaceHomeController::setLoadingFeaturedAds(bool on)
{
    assignAndNotify(this, m_isLoadingFeaturedAds, on, &MarketplaceHomeController::isLoadingFeaturedAdsChanged);
}
void MarketplaceHomeController::setLoadingMore(bool on)
{
    assignAndNotify(this, m_isLoadingMore, on, &MarketplaceHomeController::isLoadingMoreChanged);
}
void MarketplaceHomeController::setHasMore(bool on)
{
    assignAndNotify(this, m_hasMore, on, &MarketplaceHomeController::hasMoreChanged);
}
void MarketplaceHomeController::setCurrentPage(int page)
{
    assignAndNotify(this, m_currentPage, page, &MarketplaceHomeController::currentPageChanged);
}
void MarketplaceHomeController::setTotalPages(int pages)
{
    assignAndNotify(this, m_totalPages, pages, &MarketplaceHomeController::totalPagesChanged);
}
void MarketplaceHomeController::setSearchQuery(const QString &query)
{
    assignAndNotify(this, m_searchQuery, query, &MarketplaceHomeController::searchQueryChanged);
}
void MarketplaceHomeController::setSearching(bool on)
{
    assignAndNotify(this, m_isSearching, on, &MarketplaceHomeController::isSearchingChanged);
}
void MarketplaceHomeController::setLoadingMoreSearch(bool on)
{
    assignAndNotify(this, m_isLoadingMoreSearch, on, &MarketplaceHomeController::isLoadingMoreSearchChanged);
}
void MarketplaceHomeController::setHasMoreSearch(bool on)
{
    assignAndNotify(this, m_hasMoreSearch, on, &MarketplaceHomeController::hasMoreSearchChanged);
}
void MarketplaceHomeController::setSearchTotal(int total)
{
    assignAndNotify(this, m_searchTotal, total, &MarketplaceHomeController::searchTotalChanged);
}
void MarketplaceHomeController::setSearchPage(int page)
{
    assignAndNotify(this, m_searchPage, page, &MarketplaceHomeController::searchPageChanged);
}
void MarketplaceHomeController::setStoreResults(const QVariantList &stores)
{
    assignAndNotify(this, m_storeResults, stores, &MarketplaceHomeController::storeResultsChanged);
}
void MarketplaceHomeController::setSponsoredListings(const QVariantList &items)
{
    assignAndNotify(this, m_sponsoredListings, items, &MarketplaceHomeController::sponsoredListingsChanged);
}
