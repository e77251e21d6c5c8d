/*
 * Keeps the list of saved listings in step with the backend and with hearts tapped on other
 * screens. init joins FavoritesSyncManager and starts the first load; close and the destructor
 * leave it. A removal does not touch the list directly: removeFavorite broadcasts the flag, and
 * the broadcast comes back through applyFavoriteStatus, which drops the row or loads the list
 * again. This works only while the controller is joined.
 */
#include "marketplace/FavoritesController.h"

#include "api/MarketplaceApi.h"
#include "core/Observable.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "ui/Navigator.h"

#include <QDebug>

FavoritesController::FavoritesController(QObject *parent) : Controller(parent), m_favorites(this) {}

FavoritesController::~FavoritesController()
{
    // The manager keeps raw pointers, so this one must be gone before the object is. Leaving again
    // after close does nothing.
    FavoritesSyncManager::leave(this);
}

void FavoritesController::init()
{
    FavoritesSyncManager::join(this);
    launch(fetchFavorites(), QStringLiteral("Error fetching favorites"));
}

void FavoritesController::close()
{
    FavoritesSyncManager::leave(this);
}

QCoro::Task<> FavoritesController::fetchFavorites()
{
    if (!SessionManager::isLoggedIn()) {
        // The flag starts as true, so a guest's early return has to clear it or the page would
        // keep loading.
        setLoading(false);
        co_return;
    }
    auto busy = holdBusy(&FavoritesController::setLoading);
    // Refused or unreadable: the list as it was.
    const ApiResult<QList<Listing>> favorites = co_await guarded(MarketplaceApi::favorites());
    if (favorites.failed())
        qDebug().noquote() << "Error fetching favorites: " + favorites.message();
    if (!favorites.ok())
        co_return;
    QVariantList saved;
    for (const Listing &entry : favorites.value()) {
        QVariantMap listing = entry.record();
        // Being in this reply means being saved, so the flag is set here whatever the record
        // itself carries.
        listing.insert(QStringLiteral("is_favorite"), true);
        saved.append(listing);
    }
    m_favorites.replacePage(saved);
}

QCoro::Task<> FavoritesController::removeFavorite(QString listingId)
{
    FavoritesSyncManager::updateFavoriteStatus(listingId, false);
    // Refused or not sent: the listing is still saved on the backend.
    // The backend toggles: a listing already removed elsewhere is saved
    // again, and its reply says so.
    const ApiResult<bool> toggled = co_await guarded(MarketplaceApi::toggle(listingId));
    if (toggled.failed())
        qDebug().noquote() << "Error removing favorite: " + toggled.message();
    // Without a usable reply the listing counts as still saved. A reply of true means the toggle
    // saved it again; both cases broadcast true, and as the row is already gone,
    // applyFavoriteStatus fetches the list.
    const bool saved = toggled.ok() ? toggled.value() : true;
    if (saved)
        FavoritesSyncManager::updateFavoriteStatus(listingId, true);
}

void FavoritesController::tapFavorite(const QString &listingId)
{
    launch(removeFavorite(listingId), QStringLiteral("Error removing favorite"));
}

void FavoritesController::setViewMode(const QString &mode)
{
    if (mode == QLatin1String("grid") || mode == QLatin1String("staggered") || mode == QLatin1String("list"))
        assignAndNotify(this, m_viewMode, mode, &FavoritesController::viewModeChanged);
}

void FavoritesController::exploreMarketplace()
{
    Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
}

void FavoritesController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    // The row's presence decides, not its flag: true with a row or false without one needs no
    // work. A newly saved listing arrives as a bare id with no record to show, hence the full
    // fetch.
    const auto entry = m_favorites.firstWithId(listingId);
    if (isFavorite && !entry)
        launch(fetchFavorites(), QStringLiteral("Error fetching favorites"));
    else if (!isFavorite && entry)
        m_favorites.removeKey(entry->value(ListingListModel::rowKey));
}

void FavoritesController::setLoading(bool on)
{
    assignAndNotify(this, m_isLoading, on, &FavoritesController::isLoadingChanged);
}
