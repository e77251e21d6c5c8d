#include "marketplace/FavoriteToggle.h"

#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/MarketplaceHomeController.h"
#include "marketplace/MarketplaceApi.h"
#include "marketplace/MarketplaceNotices.h"
#include "net/SessionManager.h"
#include "ui/Controller.h"

#include <QDebug>

#include <exception>

namespace FavoriteToggle {

bool allowed()
{
    if (SessionManager::isLoggedIn())
        return true;
    MarketplaceNotices::bottom(QStringLiteral("Authentication Required"),
                               QStringLiteral("Please login to save items to your favorites."));
    return false;
}

QCoro::Task<> run(QString listingId, bool current)
{
    FavoritesSyncManager::updateFavoriteStatus(listingId, !current);
    QVariantMap reply;
    try {
        reply = co_await MarketplaceApi::toggleFavorite(listingId);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error toggling favorite: " + QString::fromUtf8(error.what());
        FavoritesSyncManager::updateFavoriteStatus(listingId, current);
        MarketplaceNotices::bottom(QStringLiteral("Error"), QStringLiteral("Failed to update favorite status"));
        co_return;
    }
    if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
        const bool saved = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("is_favorite")).toBool();
        FavoritesSyncManager::updateFavoriteStatus(listingId, saved);
        if (saved)
            MarketplaceNotices::bottom(QStringLiteral("Added to Favorites"), QStringLiteral("Item saved to your wishlist."));
        else
            MarketplaceNotices::bottom(QStringLiteral("Removed from Favorites"),
                                       QStringLiteral("Item removed from your wishlist."));
        co_return;
    }
    FavoritesSyncManager::updateFavoriteStatus(listingId, current);
    MarketplaceNotices::bottom(QStringLiteral("Error"),
                               Controller::messageOr(reply, QStringLiteral("Failed to update favorite status")));
}

QCoro::Task<> runInList(const ListingListModel *list, QString listingId)
{
    if (!allowed())
        co_return;
    const auto entry = list->firstWithId(listingId);
    if (!entry)
        co_return;
    co_await run(listingId, entry->value(QStringLiteral("is_favorite")).toBool());
}

} // namespace FavoriteToggle
