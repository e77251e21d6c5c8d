#pragma once

#include "account/MarketplaceHeader.h"
#include "api/MarketplaceApi.h"
#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/FeaturedAds.h"
#include "marketplace/HomeCategories.h"
#include "marketplace/HomeFeed.h"
#include "marketplace/HomeLocation.h"
#include "marketplace/HomeSearch.h"
#include "marketplace/ListingListModel.h"
#include "ui/Controller.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class UserLocationService;
class MarketplaceHomeController;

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

// The buyer's home: the app bar, account menu and business switcher, the
// drawer and tabs, and the parts of the Home tab, one per panel: the featured
// ads, the category strip, the location button, the feed and the search. The
// home starts them, sends a scroll to the end to the list on show, keeps the
// hearts of the feed, its sponsored items and the results as one, and merges
// location, sort and filter changes into one reload per turn of the event
// loop, so one Apply sends one request.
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
    Q_PROPERTY(HomeFeed *feed READ feed CONSTANT)
    Q_PROPERTY(HomeSearch *searchPanel READ searchPanel CONSTANT)
    Q_PROPERTY(FeaturedAds *featured READ featured CONSTANT)
    Q_PROPERTY(HomeCategories *categoryStrip READ categoryStrip CONSTANT)
    Q_PROPERTY(HomeLocation *location READ location CONSTANT)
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

    // A heart of any of the home's lists.
    QCoro::Task<> toggleFavorite(QString listingId);

    // What the page calls.
    // The app bar's search fields: a new search (a blank text ends it).
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void tapFavorite(const QString &listingId);
    Q_INVOKABLE void setViewMode(const QString &mode);
    Q_INVOKABLE void onTabTapped(int index);
    // The scroll listener: pixels scrolled and the largest possible scroll.
    Q_INVOKABLE void onScroll(double pixels, double maxScrollExtent);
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
    HomeFeed *feed() { return m_feed; }
    HomeSearch *searchPanel() { return m_search; }
    FeaturedAds *featured() { return m_featured; }
    HomeCategories *categoryStrip() { return m_categories; }
    HomeLocation *location() { return m_locationButton; }
    bool isSearchMode() const { return m_search->isSearchMode(); }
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
    void membershipsChanged();
    void appearanceChanged();
    void cartCountChanged();

private:
    // The feed's filters: the search text, kind and sort the search panel
    // holds (the location service's sort first), and the place and radius.
    FeedQuery feedQuery() const;
    // The place and radius of the location service.
    FeedQuery placeQuery() const;
    // Runs the reload that the current mode needs once, at the next turn of
    // the event loop, however many changes asked for it before then.
    void scheduleReload();
    void runReload();

    UserLocationService *m_location = nullptr;
    MarketplaceHomeHeader m_header;
    HomeFeed *m_feed = nullptr;
    HomeSearch *m_search = nullptr;
    FeaturedAds *m_featured = nullptr;
    HomeCategories *m_categories = nullptr;
    HomeLocation *m_locationButton = nullptr;
    QString m_viewMode = QStringLiteral("grid");
    QString m_userName;
    QString m_userEmail;
    QString m_userAvatarUrl;
    int m_currentTabIndex = 0;
    bool m_reloadPending = false;
};
