#pragma once

#include "api/MarketplaceApi.h"
#include "core/KeyedListModel.h"
#include "marketplace/FavoritesSyncManager.h"
#include "ui/Controller.h"
#include "ui/MarketplaceHeader.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class UserLocationService;
class MarketplaceHomeController;

// The feed and result lists: rows keyed by their place in the list, not by the
// listing id, since one sponsored listing may be mixed into several pages.
class ListingListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
public:
    explicit ListingListModel(QObject *parent = nullptr);

    // Appends a page: inserts its rows only.
    void appendPage(const QVariantList &records);
    // A list loaded afresh.
    void replacePage(const QVariantList &records);
    void clear() { replaceAll({}); }
    QVariantList records() const;
    // The first record whose "id" is the listing id, or nullopt.
    std::optional<QVariantMap> firstWithId(const QString &listingId) const;

    static inline const QString rowKey = QStringLiteral("row_key");
    static inline const QString staggeredHeightKey = QStringLiteral("staggered_height");

private:
    quint64 m_nextRow = 0;
};

// Forwards header updates from the profile to the open home.
class MarketplaceHomeHeader : public MarketplaceHeader
{
    Q_OBJECT
public:
    explicit MarketplaceHomeHeader(MarketplaceHomeController *home);
    void setUserName(const QString &name) override;
    void setUserAvatarUrl(const QString &url) override;

private:
    MarketplaceHomeController *m_home;
};

// The buyer's home: featured ads, categories, the location-aware feed with
// sponsored items mixed into every page, search for stores and listings, the
// search filters, hearts, tabs and layout.
//
// Replies that arrive late never win: each first-page load and each new
// search has a generation, and a reply for an older one is dropped (an old
// load-more never appends). Location, sort and filter changes are merged into
// one reload per turn of the event loop, so one Apply sends one request.
class MarketplaceHomeController : public Controller, public FavoriteStatusListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(int currentTabIndex READ currentTabIndex NOTIFY currentTabIndexChanged)
    // The view another folder registered for the open tab (inbox, orders,
    // wallets); empty for the feed and for a tab nobody registered.
    Q_PROPERTY(QUrl currentTabView READ currentTabView NOTIFY currentTabIndexChanged)
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userNameChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userEmailChanged)
    Q_PROPERTY(QString userAvatarUrl READ userAvatarUrl NOTIFY userAvatarUrlChanged)
    Q_PROPERTY(QString avatarPictureUrl READ avatarPictureUrl NOTIFY userAvatarUrlChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userNameChanged)
    // Shown in place of the picture while it cannot be had.
    Q_PROPERTY(QString avatarInitials READ avatarInitials NOTIFY userNameChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn CONSTANT)
    Q_PROPERTY(ListingListModel *publicListings READ publicListings CONSTANT)
    Q_PROPERTY(QVariantList sponsoredListings READ sponsoredListings NOTIFY sponsoredListingsChanged)
    Q_PROPERTY(QVariantList featuredAds READ featuredAds NOTIFY featuredAdsChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList shownCategories READ shownCategories NOTIFY categoriesChanged)
    Q_PROPERTY(QString seeAllText READ seeAllText NOTIFY categoriesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingFeaturedAds READ isLoadingFeaturedAds NOTIFY isLoadingFeaturedAdsChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY totalPagesChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isSearchMode READ isSearchMode NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedItemType READ selectedItemType NOTIFY selectedItemTypeChanged)
    Q_PROPERTY(QString sortBy READ sortBy NOTIFY sortByChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortByChanged)
    Q_PROPERTY(QVariantList storeResults READ storeResults NOTIFY storeResultsChanged)
    Q_PROPERTY(ListingListModel *listingResults READ listingResults CONSTANT)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(int searchPage READ searchPage NOTIFY searchPageChanged)
    Q_PROPERTY(int searchTotal READ searchTotal NOTIFY searchTotalChanged)
    Q_PROPERTY(QString searchHeading READ searchHeading NOTIFY searchHeadingChanged)
    Q_PROPERTY(bool showsEndOfResults READ showsEndOfResults NOTIFY searchHeadingChanged)
    Q_PROPERTY(bool isLoadingMoreSearch READ isLoadingMoreSearch NOTIFY isLoadingMoreSearchChanged)
    Q_PROPERTY(bool hasMoreSearch READ hasMoreSearch NOTIFY hasMoreSearchChanged)
    Q_PROPERTY(QString locationButtonText READ locationButtonText NOTIFY locationChanged)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY locationChanged)
    Q_PROPERTY(QString locationMenuText READ locationMenuText NOTIFY locationChanged)
    Q_PROPERTY(QVariantList memberships READ memberships NOTIFY membershipsChanged)
    Q_PROPERTY(bool hasBusiness READ hasBusiness NOTIFY membershipsChanged)
    // The business switcher's entries, in order: {"kind", "value", "text"}
    // with kind "back", "divider", "marketplace", "empty" (disabled),
    // "business" (plus "role", "statusText", "active"), "create", "logout".
    Q_PROPERTY(QVariantList switcherEntries READ switcherEntries NOTIFY membershipsChanged)
    Q_PROPERTY(QString appearanceText READ appearanceText NOTIFY appearanceChanged)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartCountChanged)

public:
    static constexpr int pageSize = 12;
    static constexpr double loadMoreDistance = 300;

    explicit MarketplaceHomeController(QObject *parent = nullptr);
    ~MarketplaceHomeController() override;

    void init() override;
    void close() override;

    // The flows; each applies its reply only while it is still the newest.
    QCoro::Task<> fetchPublicListings();
    QCoro::Task<> loadMorePublicListings();
    QCoro::Task<> performSearch(QString query, bool isLoadMore = false);
    QCoro::Task<> loadMoreSearchResults();
    QCoro::Task<> fetchFeaturedAds();
    QCoro::Task<> fetchCategories();
    QCoro::Task<> toggleFavorite(QString listingId);

    // What the page calls.
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void updateFilter(const QVariant &itemType, const QVariant &sortBy);
    Q_INVOKABLE void selectItemType(const QString &itemType);
    Q_INVOKABLE void selectSort(const QString &sortBy);
    Q_INVOKABLE void tapFavorite(const QString &listingId);
    Q_INVOKABLE void setViewMode(const QString &mode);
    Q_INVOKABLE void onTabTapped(int index);
    // The scroll listener: pixels scrolled and the largest possible scroll.
    Q_INVOKABLE void onScroll(double pixels, double maxScrollExtent);
    Q_INVOKABLE void openCategory(const QVariantMap &category);
    Q_INVOKABLE void openAllCategories();
    Q_INVOKABLE void openStore(const QVariantMap &store);
    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void createStore();
    Q_INVOKABLE void logout();
    // Reload after the location sheet's Apply (merged with the watchers').
    Q_INVOKABLE void reloadAfterFilter();
    // A switcher entry's value: "business_" + id opens that business, anything
    // else goes back to the personal marketplace.
    Q_INVOKABLE void switchBusiness(const QString &value);
    // A switcher entry chosen by its value: "marketplace" (a fresh home, no
    // request), "create_business", "logout", "business_" + id. "back" is the
    // view's (it reopens the account menu).
    Q_INVOKABLE void chooseSwitcherEntry(const QString &value);
    // The appearance entry: the other scheme, at once, and remembered.
    Q_INVOKABLE void toggleAppearance();
    Q_INVOKABLE void openCart();
    // The drawer's and sidebar's entries by key: "voucher", "quotes", "favorites",
    // "privacy", "terms", "signup" (the tabs, profile, settings, sign-in and
    // logout have their own operations).
    Q_INVOKABLE void openMenuEntry(const QString &key);

    // The sort choices, in the menu's order, as {"key", "label"}.
    Q_INVOKABLE static QVariantList sortChoices();
    static QString sortLabelOf(const QString &key);
    // Where a store opens: {"slug", "subdomain", "business_id"}.
    static QVariantMap storefrontArguments(const QVariantMap &store);
    // The generated avatar picture for a name ("User" when empty).
    static QString generatedAvatarUrl(const QString &name);
    // Feed and result columns by window width.
    Q_INVOKABLE static int columnsForWidth(double width);

    int currentTabIndex() const { return m_currentTabIndex; }
    QUrl currentTabView() const;
    QString viewMode() const { return m_viewMode; }
    QString userName() const { return m_userName; }
    QString userEmail() const { return m_userEmail; }
    QString userAvatarUrl() const { return m_userAvatarUrl; }
    QString avatarPictureUrl() const;
    QString displayName() const;
    QString avatarInitials() const { return initialsOf(displayName()); }
    // The first letters of the first two parts of the name line split at
    // every blank (an empty part gives none), upper-cased; "U" for blanks.
    static QString initialsOf(const QString &nameLine);
    bool isLoggedIn() const;
    ListingListModel *publicListings() { return &m_publicListings; }
    QVariantList sponsoredListings() const { return m_sponsoredListings; }
    QVariantList featuredAds() const { return m_featuredAds; }
    QVariantList categories() const { return m_categories; }
    QVariantList shownCategories() const { return m_categories.mid(0, 8); }
    QString seeAllText() const;
    bool isLoading() const { return m_isLoading; }
    bool isLoadingFeaturedAds() const { return m_isLoadingFeaturedAds; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString searchQuery() const { return m_searchQuery; }
    bool isSearchMode() const { return !m_searchQuery.trimmed().isEmpty(); }
    QString selectedItemType() const { return m_selectedItemType; }
    QString sortBy() const { return m_sortBy; }
    QString sortLabel() const { return sortLabelOf(m_sortBy); }
    QVariantList storeResults() const { return m_storeResults; }
    ListingListModel *listingResults() { return &m_listingResults; }
    bool isSearching() const { return m_isSearching; }
    int searchPage() const { return m_searchPage; }
    int searchTotal() const { return m_searchTotal; }
    QString searchHeading() const;
    bool showsEndOfResults() const { return !m_hasMoreSearch && m_listingResults.count() >= 8; }
    bool isLoadingMoreSearch() const { return m_isLoadingMoreSearch; }
    bool hasMoreSearch() const { return m_hasMoreSearch; }
    QString locationButtonText() const;
    bool hasActiveFilter() const;
    QString locationMenuText() const;
    QVariantList memberships() const;
    QVariantList switcherEntries() const;
    bool hasBusiness() const { return !memberships().isEmpty(); }
    QString appearanceText() const;
    // Lines in the shared cart: the cart icon's badge, hidden at 0.
    int cartCount() const;

    void setUserName(const QString &name);
    void setUserAvatarUrl(const QString &url);

    // FavoriteStatusListener: the three lists as one unit.
    Step favoriteStep() const override { return Step::HomeFeed; }
    void applyFavoriteStatus(const QString &listingId, bool isFavorite) override;

Q_SIGNALS:
    void currentTabIndexChanged();
    void viewModeChanged();
    void userNameChanged();
    void userEmailChanged();
    void userAvatarUrlChanged();
    void sponsoredListingsChanged();
    void featuredAdsChanged();
    void categoriesChanged();
    void isLoadingChanged();
    void isLoadingFeaturedAdsChanged();
    void currentPageChanged();
    void totalPagesChanged();
    void isLoadingMoreChanged();
    void hasMoreChanged();
    void searchQueryChanged();
    void selectedItemTypeChanged();
    void sortByChanged();
    void storeResultsChanged();
    void isSearchingChanged();
    void searchPageChanged();
    void searchTotalChanged();
    void searchHeadingChanged();
    void isLoadingMoreSearchChanged();
    void hasMoreSearchChanged();
    void locationChanged();
    void membershipsChanged();
    void appearanceChanged();
    void cartCountChanged();

private:
    FeedQuery feedQuery(bool forSearch) const;
    // Runs the reload that the current mode needs once, at the next turn of
    // the event loop, however many changes asked for it before then.
    void scheduleReload();
    void runReload();
    QCoro::Task<QVariantList> fetchSponsoredForPage();

    void setLoading(bool on);
    void setLoadingFeaturedAds(bool on);
    void setLoadingMore(bool on);
    void setHasMore(bool on);
    void setCurrentPage(int page);
    void setTotalPages(int pages);
    void setSearchQuery(const QString &query);
    void setSearching(bool on);
    void setLoadingMoreSearch(bool on);
    void setHasMoreSearch(bool on);
    void setSearchTotal(int total);
    void setSearchPage(int page);
    void setStoreResults(const QVariantList &stores);
    void setSponsoredListings(const QVariantList &items);

    UserLocationService *m_location = nullptr;
    MarketplaceHomeHeader m_header;
    ListingListModel m_publicListings;
    ListingListModel m_listingResults;
    QVariantList m_sponsoredListings;
    QVariantList m_featuredAds;
    QVariantList m_categories;
    QVariantList m_storeResults;
    QString m_viewMode = QStringLiteral("grid");
    QString m_userName;
    QString m_userEmail;
    QString m_userAvatarUrl;
    QString m_searchQuery;
    QString m_selectedItemType;
    QString m_sortBy = QStringLiteral("distance_asc");
    int m_currentTabIndex = 0;
    int m_currentPage = 1;
    int m_totalPages = 1;
    int m_searchPage = 1;
    int m_searchTotalPages = 1;
    int m_searchTotal = 0;
    bool m_isLoading = false;
    bool m_isLoadingFeaturedAds = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    bool m_isSearching = false;
    bool m_isLoadingMoreSearch = false;
    bool m_hasMoreSearch = true;
    bool m_reloadPending = false;
    // The page is built before init() runs, and its first layout reports a
    // scroll area with nothing to scroll: no next page before the first.
    bool m_feedStarted = false;
    quint64 m_feedGeneration = 0;
    quint64 m_searchGeneration = 0;
    QList<QMetaObject::Connection> m_watches;
};
