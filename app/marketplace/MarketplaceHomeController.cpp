/*
 * Joins the parts of the marketplace home (feed, search, featured ads, categories and location
 * button) and carries out the page's navigation, account and favorite actions. The feed and the
 * search get their request through callbacks into feedQuery() and placeQuery(), so both use the
 * same location service. init() registers the home with the shared services, starts the first
 * loads and then watches the location. Later changes of place, sort or filter meet in
 * scheduleReload(), and runReload() picks the search or the feed. close() stops the parts and
 * undoes the registrations, some of which the destructor repeats.
 */
#include "marketplace/MarketplaceHomeController.h"

#include "account/AccountRouteNames.h"
#include "account/CustomWebviewController.h"
#include "account/UserLocationService.h"
#include "api/Listing.h"
#include "api/Membership.h"
#include "business/BusinessMemberships.h"
#include "business/BusinessRouteNames.h"
#include "business/SignOutAction.h"
#include "core/Async.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "marketplace/MarketplaceTabViews.h"
#include "marketplace/ShoppingCart.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QTimer>
#include <QUrl>

// ---- MarketplaceHomeHeader

MarketplaceHomeHeader::MarketplaceHomeHeader(MarketplaceHomeController *home) : m_home(home) {}

// Passes the name to the home, which stores it and emits the change signals, so code that finds
// the header through Services changes what the page shows.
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
    : Controller(parent)
    , m_header(this)
    , m_feed(new HomeFeed([this] { return feedQuery(); }, this))
    , m_search(new HomeSearch([this] { return placeQuery(); }, this))
    , m_featured(new FeaturedAds(this))
    , m_categories(new HomeCategories(this))
    , m_locationButton(new HomeLocation(this))
{
    // Both signals go to scheduleReload() and not straight to a load, so a burst from the two
    // parts still ends in one request.
    connect(m_search, &HomeSearch::reloadWanted, this, &MarketplaceHomeController::scheduleReload);
    connect(m_locationButton, &HomeLocation::reloadWanted, this, &MarketplaceHomeController::scheduleReload);
    // A sort picked at the location button is handed to the search as well, because feedQuery()
    // falls back to the search's sort when the location service has none.
    connect(m_locationButton, &HomeLocation::sortPicked, m_search, &HomeSearch::takeSort);
}

MarketplaceHomeController::~MarketplaceHomeController()
{
    // Covers a home that is destroyed without close(). m_header is a member, so its registration
    // must end before this object does.
    FavoritesSyncManager::leave(this);
    Services::remove<MarketplaceHeader>({}, &m_header);
}

void MarketplaceHomeController::init()
{
    // Comes before everything that can send a request: placeQuery() reads m_location, and while it
    // is null a query carries no place.
    m_location = UserLocationService::ensureRegistered();
    m_search->setLocation(m_location);
    FavoritesSyncManager::join(this);
    Services::add<MarketplaceHeader>(&m_header);

    // appearanceText() reads the theme at each call and stores nothing, so this relay is what
    // tells the page to read it again.
    connect(&Theme::instance(), &Theme::changed, this, &MarketplaceHomeController::appearanceChanged);
    if (auto *cart = Services::find<ShoppingCart>())
        connect(cart, &ShoppingCart::cartChanged, this, &MarketplaceHomeController::cartCountChanged);
    if (auto *memberships = Services::find<BusinessMemberships>())
        connect(memberships, &BusinessMemberships::membershipsChanged, this,
                &MarketplaceHomeController::membershipsChanged);
    // A guest skips this block: name, email and picture keep their empty values, and displayName()
    // gives "Guest User". The membership signal is connected above, before the fetch starts, so
    // its result is not missed.
    if (SessionManager::isLoggedIn()) {
        if (auto *memberships = Services::find<BusinessMemberships>())
            memberships->fetchMemberships();
        setUserName(SessionManager::getUserName());
        assignAndNotify(this, m_userEmail, SessionManager::getUserEmail(),
                        &MarketplaceHomeController::userEmailChanged);
        setUserAvatarUrl(SessionManager::getUserAvatarUrl());
    }

    // The three loads are launched without waiting for one another, so slow ads do not hold up the
    // feed. Each is launched on its own part, the one that close() shuts down.
    m_featured->launch(m_featured->fetchFeaturedAds(), QStringLiteral("Error fetching featured ads"));
    m_feed->launch(m_feed->fetchPublicListings(), QStringLiteral("Error fetching public listings"));
    m_categories->launch(m_categories->fetchCategories(), QStringLiteral("Error fetching categories"));

    // Every change of place, radius or sort reloads what is shown; several
    // changes of one Apply end in one request.
    m_locationButton->watch(m_location);
}

void MarketplaceHomeController::close()
{
    // Stopped first, so that the location asks for no more reloads while the other parts shut
    // down. A reload that is already queued is caught by isClosed() in runReload().
    m_locationButton->stop();
    for (Controller *part : std::initializer_list<Controller *>{m_feed, m_search, m_featured, m_categories})
        part->shutDown();
    FavoritesSyncManager::leave(this);
    Services::remove<MarketplaceHeader>({}, &m_header);
}

FeedQuery MarketplaceHomeController::placeQuery() const
{
    // The common base of the search and the feed request: place and page size only. Text, item
    // type and sort are added by whoever uses it, as feedQuery() does.
    FeedQuery query;
    if (m_location) {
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

FeedQuery MarketplaceHomeController::feedQuery() const
{
    FeedQuery query = placeQuery();
    if (!m_search->query().isEmpty())
        query.search = m_search->query();
    if (!m_search->selectedItemType().isEmpty())
        query.itemType = m_search->selectedItemType();
    // The location service's sort wins over the search's. With "distance_asc" in the service the
    // feed is sorted that way whatever the search holds; with an empty value there, or no service,
    // the search's sort applies.
    query.sortBy = m_location && !m_location->sortBy().isEmpty() ? m_location->sortBy() : m_search->sortBy();
    return query;
}

void MarketplaceHomeController::scheduleReload()
{
    if (m_reloadPending)
        return;
    // Stays set until runReload() runs on the next turn of the event loop. Three changes in one
    // handler thus start one timer, and the request is built after the last of them.
    m_reloadPending = true;
    QTimer::singleShot(0, this, &MarketplaceHomeController::runReload);
}

void MarketplaceHomeController::runReload()
{
    // Cleared before the reload starts, so a change that arrives during it queues another run and
    // is not swallowed by the flag.
    m_reloadPending = false;
    if (isClosed())
        return;
    if (isSearchMode())
        m_search->rerun();
    else
        m_feed->refresh();
}

void MarketplaceHomeController::reloadAfterFilter()
{
    // Uses the same queue as the location changes, so a filter applied together with a new place
    // still costs one request.
    scheduleReload();
}

QCoro::Task<> MarketplaceHomeController::toggleFavorite(QString listingId)
{
    // A guest gets only the message: no heart changes and no request is sent.
    if (!SessionManager::isLoggedIn()) {
        ToastHelper::show(QStringLiteral("Authentication Required"),
                          QStringLiteral("Please login to save items to your favorites."));
        co_return;
    }
    // The current state comes from the first list that holds the item: feed rows, then sponsored
    // items, then search results. An item in none of them counts as not saved, so the tap is shown
    // as saving it.
    bool current = false;
    if (const auto record = m_feed->pager()->rows()->firstWithId(listingId))
        current = record->value(QStringLiteral("is_favorite")).toBool();
    else if (const auto sponsored = [&]() -> std::optional<QVariantMap> {
                 for (const QVariant &item : m_feed->sponsoredListings()) {
                     const QVariantMap map = item.toMap();
                     if (Listing::isListing(map, listingId))
                         return map;
                 }
                 return std::nullopt;
             }())
        current = sponsored->value(QStringLiteral("is_favorite")).toBool();
    else if (const auto result = m_search->results()->rows()->firstWithId(listingId))
        current = result->value(QStringLiteral("is_favorite")).toBool();

    // Shown before the backend answers. For an unsaved item the heart fills at once; the reply
    // then confirms it, corrects it or puts it back to the state read above.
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
        // The backend's answer is taken over, not !current. If the item was already saved
        // elsewhere and the toggle removed it, the lists end up as not saved, like the backend.
        const bool saved = toggled.value();
        FavoritesSyncManager::updateFavoriteStatus(listingId, saved);
        if (saved)
            ToastHelper::show(QStringLiteral("Added to Favorites"), QStringLiteral("Item saved to your wishlist."));
        else
            ToastHelper::show(QStringLiteral("Removed from Favorites"),
                              QStringLiteral("Item removed from your wishlist."));
    } else {
        // An answer came, but not a success, so the old state returns as after a failed request.
        // Here the message prefers the text of the answer over the fixed one.
        FavoritesSyncManager::updateFavoriteStatus(listingId, current);
        ToastHelper::show(QStringLiteral("Error"),
                          toggled.messageOr(QStringLiteral("Failed to update favorite status")));
    }
}

void MarketplaceHomeController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    // One item can be in the feed, among the sponsored items and in the search results at the same
    // time, so all three are updated.
    FavoritesSyncManager::toggleInList(*m_feed->pager()->rows(), listingId, isFavorite);
    // This is a copy, unlike the two row models, so the change has to be written back. That
    // happens only if the item was in it, which spares the feed a needless update.
    QVariantList sponsored = m_feed->sponsoredListings();
    if (FavoritesSyncManager::toggleInList(sponsored, listingId, isFavorite))
        m_feed->setSponsoredListings(sponsored);
    FavoritesSyncManager::toggleInList(*m_search->results()->rows(), listingId, isFavorite);
}

// ---- Page actions

void MarketplaceHomeController::search(const QString &text)
{
    m_search->launch(m_search->performSearch(text), QStringLiteral("Error searching listings"));
}

void MarketplaceHomeController::tapFavorite(const QString &listingId)
{
    launch(toggleFavorite(listingId), QStringLiteral("Error toggling favorite"));
}

void MarketplaceHomeController::setViewMode(const QString &mode)
{
    // Another value is ignored and the present mode stays. The mode changes only how the rows are
    // shown, so nothing is loaded again.
    if (mode == QLatin1String("grid") || mode == QLatin1String("staggered") || mode == QLatin1String("list"))
        assignAndNotify(this, m_viewMode, mode, &MarketplaceHomeController::viewModeChanged);
}

void MarketplaceHomeController::onTabTapped(int index)
{
    assignAndNotify(this, m_currentTabIndex, index, &MarketplaceHomeController::currentTabIndexChanged);
}

QUrl MarketplaceHomeController::currentTabView() const
{
    // Index 0, like a value outside 1 to 3, gives an empty URL. onTabTapped() stores the index
    // unchecked, so the default branch must stay.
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
    // The page is built before init() runs, and its first layout reports a
    // scroll area with nothing to scroll: no next page before the first.
    if (pixels < maxScrollExtent - loadMoreDistance || !m_feed->pager()->started())
        return;
    // Reached once the end is at most loadMoreDistance away. Scrolling reports many positions in
    // that zone, so canLoadMore() is asked before each load. The search and the feed page
    // separately, and only the one in use moves on.
    if (isSearchMode()) {
        if (m_search->results()->canLoadMore())
            m_search->loadMore();
    } else if (m_feed->pager()->canLoadMore()) {
        m_feed->loadMore();
    }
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
    // The login check comes first, so a guest is sent to sign in whether or not the creation route
    // exists.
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
    // The way out when no SignOutAction is registered. The session is cleared before the new home
    // opens, because init() there reads isLoggedIn() to decide whether to show a user.
    SessionManager::clearSession();
    Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
}

void MarketplaceHomeController::switchBusiness(const QString &value)
{
    auto *memberships = Services::find<BusinessMemberships>();
    if (!memberships)
        return;
    // For example, "business_a_b" gives the id "a_b". A value without the prefix is passed on as
    // an empty id.
    static const QString prefix = QStringLiteral("business_");
    // Only the prefix is cut: an id may itself hold underscores.
    memberships->switchBusiness(value.startsWith(prefix) ? value.mid(prefix.size()) : QString());
}

void MarketplaceHomeController::chooseSwitcherEntry(const QString &value)
{
    // Handles the values that switcherEntries() puts in its rows. "back" and the empty value of
    // dividers match no branch, so nothing happens for them here.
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
    // Every row has these three keys. Business rows get "role", "active" and "statusText" on top,
    // so a reader of the other kinds must not expect them.
    const auto entry = [](const char *kind, const QString &value, const QString &text) {
        return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("text"), text}};
    };
    QVariantList entries{entry("back", QStringLiteral("back"), QStringLiteral("Your Business")),
                         entry("divider", QString(), QString()),
                         entry("marketplace", QStringLiteral("marketplace"), QStringLiteral("Tradvale Marketplace")),
                         entry("divider", QString(), QString())};
    // Empty for a guest too, who therefore sees the same "no business" row as a member without
    // one.
    const QVariantList all = memberships();
    if (all.isEmpty())
        entries.append(entry("empty", QString(), QStringLiteral("You do not have any business yet")));
    for (const QVariant &item : all) {
        const Membership membership = Membership::from(item);
        // The prefix keeps ids apart from the fixed values: a business with the id "logout"
        // becomes "business_logout" and cannot trigger the sign-out. switchBusiness() cuts it off
        // again, so both places must use the same text.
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
    // Read once before setMode(), because the new mode and the saved word both derive from the old
    // state. Asking isDark() again afterwards would save the opposite word.
    const bool dark = Theme::instance().isDark();
    Theme::instance().setMode(dark ? Theme::Mode::Light : Theme::Mode::Dark);
    runDetached(SessionManager::saveThemeMode(dark ? QStringLiteral("light") : QStringLiteral("dark")),
                QStringLiteral("Error saving the theme mode"));
}

int MarketplaceHomeController::cartCount() const
{
    auto *cart = Services::find<ShoppingCart>();
    // The cart is looked up at each call; without one the count is 0.
    return cart ? cart->lineCount() : 0;
}

void MarketplaceHomeController::openMenuEntry(const QString &key)
{
    Navigator &navigator = Navigator::instance();
    // A key that matches no branch does nothing. The two legal texts open in the web view, the
    // others are pushed as routes.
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
    // The login is checked here as well, so a list the service still holds after a sign-out is not
    // shown to a guest.
    return memberships && SessionManager::isLoggedIn() ? memberships->memberships() : QVariantList{};
}

// ---- Derived values

QVariantMap MarketplaceHomeController::storefrontArguments(const QVariantMap &store)
{
    // A store with id 7 and no subdomain gives slug "7" and business_id 7; with the subdomain
    // "shop" the slug is "shop". If both are missing, the three values are empty or null and
    // MarketplaceArguments::storefrontKey() answers "b-1".
    const QVariant idValue = store.value(QStringLiteral("id"));
    const QString id = idValue.isValid() && !idValue.isNull() ? idValue.toString() : QString();
    const QString subdomain = store.value(QStringLiteral("subdomain")).toString();
    return {{QStringLiteral("slug"), subdomain.isEmpty() ? id : subdomain},
            {QStringLiteral("subdomain"), subdomain},
            {QStringLiteral("business_id"), idValue}};
}

QString MarketplaceHomeController::generatedAvatarUrl(const QString &name)
{
    // The name is percent-encoded below because it sits inside a query: "Ann & Co" becomes
    // "Ann%20%26%20Co". A bare & would end the name after "Ann".
    const QString shown = name.isEmpty() ? QStringLiteral("User") : name;
    return AppConfig::avatarServiceUrl() + QStringLiteral("/api/?name=")
        + QString::fromLatin1(QUrl::toPercentEncoding(shown)) + QStringLiteral("&background=35A79C&color=fff&bold=true");
}

int MarketplaceHomeController::columnsForWidth(double width)
{
    // A width equal to a limit stays with the smaller count: 600 gives 2 columns, 601 gives 3, 900
    // still 3 and 901 gives 4.
    return width > 900 ? 4 : width > 600 ? 3 : 2;
}

QString MarketplaceHomeController::avatarPictureUrl() const
{
    // The user's own picture wins. While there is none the URL is built from the name, so it
    // changes with the name too.
    return m_userAvatarUrl.isEmpty() ? generatedAvatarUrl(m_userName) : m_userAvatarUrl;
}

QString MarketplaceHomeController::initialsOf(const QString &nameLine)
{
    // Trimmed first, so a leading space does not produce an empty first part and a line of spaces
    // counts as empty.
    const QString trimmed = nameLine.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("U");
    QString initials;
    const QStringList parts = trimmed.split(QLatin1Char(' '));
    // At most two parts count: "ada king lovelace" gives "AK". qMin keeps a single word such as
    // "ada" within the list, giving "A".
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

// ---- Setters

void MarketplaceHomeController::setUserName(const QString &name)
{
    assignAndNotify(this, m_userName, name, &MarketplaceHomeController::userNameChanged);
    Q_EMIT userAvatarUrlChanged(); // the generated picture carries the name
}

void MarketplaceHomeController::setUserAvatarUrl(const QString &url)
{
    // An empty url is accepted and takes avatarPictureUrl() back to the generated picture.
    assignAndNotify(this, m_userAvatarUrl, url, &MarketplaceHomeController::userAvatarUrlChanged);
}
