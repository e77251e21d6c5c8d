#include "marketplace/FavoritesSyncManager.h"

#include "core/KeyedListModel.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace {

const QString kId = QStringLiteral("id");
const QString kFavorite = QStringLiteral("is_favorite");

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
    std::stable_sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->favoriteStep() < b->favoriteStep(); });
    for (FavoriteStatusListener *listener : order) {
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
    for (int row = 0; row < list.count(); ++row) {
        const QVariantMap &record = list.at(row);
        if (record.value(kId).toString() != listingId || !record.contains(kId))
            continue;
        if (!differs(record, isFavorite))
            return;
        QVariantMap copy = record;
        copy.insert(kFavorite, isFavorite);
        list.update(copy);
        return;
    }
}

bool FavoritesSyncManager::toggleInList(QVariantList &list, const QString &listingId, bool isFavorite)
{
    for (QVariant &entry : list) {
        const QVariantMap record = entry.toMap();
        if (!record.contains(kId) || record.value(kId).toString() != listingId)
            continue;
        if (!differs(record, isFavorite))
            return false;
        QVariantMap copy = record;
        copy.insert(kFavorite, isFavorite);
        entry = copy;
        return true;
    }
    return false;
}
