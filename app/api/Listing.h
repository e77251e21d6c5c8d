#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// One listing as the marketplace sends it (feed, search, storefront,
// favourites, sponsored items, the detail page, a cart line).
//
// Its id has one rule, read here only: "id", else "listing_id". A sponsored
// item names its listing by "listing_id" and has no "id"; reading "id" alone
// would leave its heart unfilled and check its cart line out without an id.
class Listing
{
public:
    Listing() = default;
    explicit Listing(QVariantMap record)
        : m_record(std::move(record))
    {}
    // A record that is not a map is a listing without an id.
    static Listing from(const QVariant &record);

    // The id as text; empty when the record has neither key.
    QString id() const;
    // The id as the backend sent it (text or number), for requests that hand
    // it back unchanged; invalid when there is none.
    QVariant idValue() const;
    bool hasId() const { return idValue().isValid(); }

    // The one rule on a bare record.
    static QString idOf(const QVariant &record) { return from(record).id(); }
    // Whether the record is the listing named by listingId (never for an empty id).
    static bool isListing(const QVariant &record, const QString &listingId);

    const QVariantMap &record() const { return m_record; }

private:
    QVariantMap m_record;
};
