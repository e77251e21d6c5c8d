/*
 * Finds a listing's id in a raw record and compares records by it.
 */
#include "api/Listing.h"

namespace {

bool present(const QVariant &value) { return value.isValid() && !value.isNull(); }

} // namespace

Listing Listing::from(const QVariant &record)
{
    return record.typeId() == QMetaType::QVariantMap ? Listing(record.toMap()) : Listing();
}

QVariant Listing::idValue() const
{
    // The order decides: a null "id" counts as absent and falls through to "listing_id".
    for (const char *key : {"id", "listing_id"}) {
        const QVariant value = m_record.value(QString::fromLatin1(key));
        if (present(value))
            return value;
    }
    return {};
}

QString Listing::id() const
{
    const QVariant value = idValue();
    return value.isNull() ? QString() : value.toString();
}

bool Listing::isListing(const QVariant &record, const QString &listingId)
{
    // Ids are compared as text, so a record holding the number 42 matches "42".
    return !listingId.isEmpty() && idOf(record) == listingId;
}
