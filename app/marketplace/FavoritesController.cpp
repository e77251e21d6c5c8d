#include "marketplace/FavoritesController.h"

#include "core/Observable.h"
#include "marketplace/MarketplaceApi.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "ui/Navigator.h"

#include <QDebug>

#include <exception>

FavoritesController::FavoritesController(QObject *parent) : Controller(parent), m_favorites(this) {}

FavoritesController::~FavoritesController()
{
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
        setLoading(false);
        co_return;
    }
    auto busy = holdBusy(&FavoritesController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getFavorites());
        const QVariant data = reply.value(QStringLiteral("data"));
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")
            || data.typeId() != QMetaType::QVariantList)
            co_return;
        QVariantList saved;
        for (const QVariant &entry : data.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                co_return; // the list as it was
            QVariantMap listing = entry.toMap();
            listing.insert(QStringLiteral("is_favorite"), true);
            saved.append(listing);
        }
        m_favorites.replacePage(saved);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching favorites: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> FavoritesController::removeFavorite(QString listingId)
{
    FavoritesSyncManager::updateFavoriteStatus(listingId, false);
    // Refused or not sent: the listing is still saved on the backend.
    bool saved = true;
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::toggleFavorite(listingId));
        // The backend toggles: a listing already removed elsewhere is saved
        // again, and its reply says so.
        if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success"))
            saved = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("is_favorite")).toBool();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error removing favorite: " + QString::fromUtf8(error.what());
    }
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
