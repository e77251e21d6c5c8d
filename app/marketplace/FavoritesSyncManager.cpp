/*
 * Passes a heart change to the joined screens and offers the two list helpers they can use to
 * write it. updateFavoriteStatus runs synchronously over a sorted snapshot of the shared listener
 * list, checking each entry against the live list before calling it. The listeners are not owned,
 * so each must leave before it is destroyed.
 */
#include "marketplace/FavoritesSyncManager.h"

#include "api/Listing.h"
#include "core/KeyedListModel.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace {

const QString kFavorite = QStringLiteral("is_favorite");

// A flag of another type, such as the number 1 or the text "true", also counts as different, so it
// is replaced by a real bool even when its meaning agrees.
bool differs(const QVariantMap &record, bool isFavorite)
{
    const QVariant flag = record.value(kFavorite);
    return !flag.isValid() || flag.typeId() != QMetaType::Bool || flag.toBool() != isFavorite;
}

} // namespace

QList<FavoriteStatusListener *> &FavoritesSyncManager::listeners()
{
    static QList<FavoriteStatusListener *> all;
    return all;
}

void FavoritesSyncManager::join(FavoriteStatusListener *listener)
{
    // A second join is ignored, so a screen is called once per change and keeps its first place in
    // the order.
    if (listener && !listeners().contains(listener))
        listeners().append(listener);
}

void FavoritesSyncManager::leave(FavoriteStatusListener *listener)
{
    listeners().removeAll(listener);
}

void FavoritesSyncManager::updateFavoriteStatus(const QString &listingId, bool isFavorite)
{
    // A copy: a screen may close (and leave) while it is being written.
    QList<FavoriteStatusListener *> order = listeners();
    // The sort must be stable: two storefronts share one step and would otherwise lose their
    // joining order.
    std::stable_sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->favoriteStep() < b->favoriteStep(); });
    for (FavoriteStatusListener *listener : order) {
        // The pointer is only compared here, not followed, so an entry whose screen left and was
        // destroyed earlier in this loop is skipped. A screen that joins during the loop is not in
        // the snapshot and waits for the next change.
        if (!listeners().contains(listener))
            continue;
        try {
            listener->applyFavoriteStatus(listingId, isFavorite);
        } catch (const std::exception &error) {
            qDebug().noquote() << "Favourite sync step failed:" << error.what();
        } catch (...) {
            qDebug() << "Favourite sync step failed";
        }
    }
}

void FavoritesSyncManager::toggleInList(KeyedListModel &list, const QString &listingId, bool isFavorite)
{
    // Every row of the listing: a sponsored copy may sit beside the organic
    // one, and both hearts show the same state.
    for (int row = 0; row < list.count(); ++row) {
        const QVariantMap &record = list.at(row);
        if (!Listing::isListing(record, listingId) || !differs(record, isFavorite))
            continue;
        QVariantMap copy = record;
        copy.insert(kFavorite, isFavorite);
        list.update(copy);
    }
}

bool FavoritesSyncManager::toggleInList(QVariantList &list, const QString &listingId, bool isFavorite)
{
    bool changed = false;
    for (QVariant &entry : list) {
        const QVariantMap record = entry.toMap();
        if (!Listing::isListing(record, listingId) || !differs(record, isFavorite))
            continue;
        QVariantMap copy = record;
        copy.insert(kFavorite, isFavorite);
        // toMap returned a separate map, so the changed record has to be stored back into the
        // list's entry.
        entry = copy;
        changed = true;
    }
    return changed;
}
