/*
 * Toggles one listing's saved flag for a browsing screen. runInList checks the session, reads the
 * current flag from the list and hands over to run, which writes the opposite flag through
 * FavoritesSyncManager, waits for the backend and writes a second, final flag. run does not check
 * the session itself, so a direct caller must call allowed first.
 */
#include "marketplace/FavoriteToggle.h"

#include "api/MarketplaceApi.h"
#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/ListingListModel.h"
#include "marketplace/MarketplaceNotices.h"
#include "net/SessionManager.h"

#include <QDebug>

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
    const ApiResult<bool> toggled = co_await MarketplaceApi::toggle(listingId);
    if (toggled.failed()) {
        qDebug().noquote() << "Error toggling favorite: " + toggled.message();
        FavoritesSyncManager::updateFavoriteStatus(listingId, current);
        MarketplaceNotices::bottom(QStringLiteral("Error"), QStringLiteral("Failed to update favorite status"));
        co_return;
    }
    if (toggled.ok()) {
        const bool saved = toggled.value();
        // The reply wins over the guess. With current false the hearts first show true; if the
        // reply is false, they go back to false and the removal notice is shown.
        FavoritesSyncManager::updateFavoriteStatus(listingId, saved);
        if (saved)
            MarketplaceNotices::bottom(QStringLiteral("Added to Favorites"), QStringLiteral("Item saved to your wishlist."));
        else
            MarketplaceNotices::bottom(QStringLiteral("Removed from Favorites"),
                                       QStringLiteral("Item removed from your wishlist."));
        co_return;
    }
    // Neither failed nor ok: an answer came but was not a success, so its own message is preferred
    // to the general one.
    FavoritesSyncManager::updateFavoriteStatus(listingId, current);
    MarketplaceNotices::bottom(QStringLiteral("Error"),
                               toggled.messageOr(QStringLiteral("Failed to update favorite status")));
}

QCoro::Task<> runInList(const ListingListModel *list, QString listingId)
{
    if (!allowed())
        co_return;
    // The list is read before the wait only, so it need not outlive the request.
    const auto entry = list->firstWithId(listingId);
    if (!entry)
        co_return;
    co_await run(listingId, entry->value(QStringLiteral("is_favorite")).toBool());
}

} // namespace FavoriteToggle
