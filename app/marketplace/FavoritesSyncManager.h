#pragma once

#include <QList>
#include <QString>

class KeyedListModel;

// A marketplace screen that shows hearts. It joins the sync manager when it
// starts and leaves when it closes; the manager writes every heart change
// into every open screen, in the fixed order of their steps.
class FavoriteStatusListener
{
public:
    // Visiting order: home feed first, then the category screen, every open
    // storefront, the listing detail, the saved favourites.
    enum class Step { HomeFeed = 1, Category, Storefront, ListingDetail, Favorites };

    virtual ~FavoriteStatusListener() = default;
    virtual Step favoriteStep() const = 0;
    // Writes the flag into the screen's lists (one unit: a failure part-way
    // leaves the rest of this screen's lists as they were).
    virtual void applyFavoriteStatus(const QString &listingId, bool isFavorite) = 0;
};

// Keeps one listing's heart the same on every open marketplace screen.
class FavoritesSyncManager
{
public:
    static void join(FavoriteStatusListener *listener);
    static void leave(FavoriteStatusListener *listener);

    // Visits the open screens in step order (screens of one step in the order
    // they joined). Each screen is guarded on its own: an error in one is
    // swallowed and the next still runs.
    static void updateFavoriteStatus(const QString &listingId, bool isFavorite);

    // The rule for one list: every record of the listing (its "id", else its
    // "listing_id", is listingId) gets the flag, as a changed copy, and only
    // when it differs (a missing flag differs). Nothing is notified when it
    // is already equal.
    static void toggleInList(KeyedListModel &list, const QString &listingId, bool isFavorite);
    // The same rule on a plain list; true when it changed.
    static bool toggleInList(QVariantList &list, const QString &listingId, bool isFavorite);

private:
    static QList<FavoriteStatusListener *> &listeners();
};
