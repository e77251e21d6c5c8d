#pragma once

#include "core/KeyedListModel.h"
#include "storage/ListingsTable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class InventoryController;

// The listings tab of the inventory: the search over the catalogue's
// listings, the matching listings as cards (newest first) and, for the sales
// representative's catalogue, those of them that pay a commission; a card
// changes where it stands when only its listing changed. Deleting a listing
// and opening the editor start here; the delete runs as the catalogue
// controller's action.
class ListingCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of InventoryController")
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The listings that match the search, newest first, as cards.
    Q_PROPERTY(KeyedListModel *filteredListings READ filteredModel CONSTANT)

public:
    explicit ListingCards(InventoryController &catalogue);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    KeyedListModel *filteredModel() { return &m_filtered; }
    // The matching listings that pay a commission.
    KeyedListModel *affiliateModel() { return &m_affiliate; }
    QList<LocalListing> filteredListings() const;

    // Builds the lists again from the catalogue's listings, reusing the card
    // of every listing whose row is unchanged.
    void rebuild();
    // Forgets every card (what all cards read changed: the currency, the
    // category names) and builds the lists again.
    void forget();
    // The catalogue's listings changed at `positions` only, `before` being
    // the rows they replaced: true when their cards could change in place.
    bool updateInPlace(const QList<LocalListing> &before, const QList<int> &positions);

    Q_INVOKABLE void requestDelete(const QString &id);
    Q_INVOKABLE void openEditor(const QString &listingId = {});

Q_SIGNALS:
    void searchQueryChanged();

private:
    // The cards last built, by listing id, with the row each was built from.
    struct CachedCards
    {
        LocalListing listing;
        QVariantMap card;
        QVariantMap affiliate;
        bool pays = false;
    };
    CachedCards cardsOf(const LocalListing &listing) const;
    QVariantMap cardOf(const LocalListing &listing) const;
    QVariantMap affiliateCardOf(const LocalListing &listing) const;

    InventoryController &m_catalogue;
    QString m_searchQuery;
    QHash<QString, CachedCards> m_cardCache;
    KeyedListModel m_filtered;
    KeyedListModel m_affiliate;
};
