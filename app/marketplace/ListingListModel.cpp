/*
 * Turns listing records into rows for a list view and back again. A fetched page goes through
 * rowOf, which adds a row key drawn from the running counter m_nextRow and a precomputed card
 * height, before the base class stores it. records() strips those two entries, so callers get back
 * only the listing's own values.
 */
#include "marketplace/ListingListModel.h"

#include "api/Listing.h"
#include "marketplace/ListingCard.h"

ListingListModel::ListingListModel(QObject *parent)
    : KeyedListModel(rowKey,
                     {QStringLiteral("id"), QStringLiteral("is_favorite"), QStringLiteral("name"), staggeredHeightKey},
                     parent)
{}

namespace {

QVariantMap rowOf(const QVariant &record, quint64 row)
{
    QVariantMap map = record.toMap();
    map.insert(ListingListModel::rowKey, QString::number(row));
    // Known before drawing, so the grid places the card without measuring it.
    QString cardId = Listing::idOf(map);
    // A record without an id takes its height from its name; records with neither hash the same
    // empty text and share one height.
    if (cardId.isEmpty())
        cardId = map.value(QStringLiteral("name")).toString();
    map.insert(ListingListModel::staggeredHeightKey, ListingCard::staggeredHeight(cardId));
    return map;
}

} // namespace

void ListingListModel::appendPage(const QVariantList &records)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const QVariant &record : records)
        rows.append(rowOf(record, m_nextRow++));
    append(rows);
}

// The counter runs on across replacements: after rows 0 to 19, a fresh list starts at key 20, so
// an old key never comes back for a different record.
void ListingListModel::replacePage(const QVariantList &records)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const QVariant &record : records)
        rows.append(rowOf(record, m_nextRow++));
    replaceAll(rows);
}

QVariantList ListingListModel::records() const
{
    QVariantList all;
    all.reserve(count());
    for (int row = 0; row < count(); ++row) {
        QVariantMap record = at(row);
        record.remove(rowKey);
        record.remove(staggeredHeightKey);
        all.append(record);
    }
    return all;
}

std::optional<QVariantMap> ListingListModel::firstWithId(const QString &listingId) const
{
    for (int row = 0; row < count(); ++row) {
        const QVariantMap &record = at(row);
        if (Listing::isListing(record, listingId))
            return record;
    }
    return std::nullopt;
}
