/*
 * Defines the branches table as a record for reads, a change set for writes and the columns that
 * bind both to SQL names. The three must stay in step when a column is added or changes type.
 * ofBusiness() gives the branches that are not deleted, as a select that callers can refine
 * further.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

class LocationsTable;

// A branch of a business: where it holds stock and sells.
struct LocalLocation : storage::RowRecord<LocalLocation, LocationsTable>
{
    QString id;
    QString businessId;
    QString name;
    std::optional<QString> address;
    std::optional<QString> phone;
    // Null for a live branch; a time here hides it from ofBusiness() while the row itself remains.
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct LocationsCompanion : storage::ChangeSet<LocationsCompanion, LocationsTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<QString> name;
    Value<std::optional<QString>> address;
    Value<std::optional<QString>> phone;
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    // Present only for writes: neither LocalLocation nor the columns below have a counterpart.
    Value<qint64> rowid;
};

class LocationsTable : public storage::Table<LocationsTable, LocalLocation, LocationsCompanion>
{
public:
    explicit LocationsTable(const QString &alias = {})
        : Table("locations", "LocalLocation", "LocationsCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    // Optional in record, change set and column alike, so a branch without an address reads as
    // null and not as an empty text.
    Col<std::optional<QString>> address{this, "address", &Row::address, &Changes::address};
    Col<std::optional<QString>> phone{this, "phone", &Row::phone, &Changes::phone};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's branches, oldest first; callers that want them by name
    // reorder with orderBy({name.asc()}).
    storage::Select<LocationsTable> ofBusiness(const QString &business) const
    {
        // Sorting by creation time keeps a branch in its place when it is renamed.
        return storage::liveRowsOf(*this, business).orderBy({createdAt.asc()});
    }
};
