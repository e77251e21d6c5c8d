/*
 * Maps the suppliers table to C++: a row record for reading, a change set for partial writes, and
 * the columns that link both to SQL names. Table.h does the work by walking those columns, so a
 * new field needs an entry in the record, the change set and the column list alike.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

class SuppliersTable;

struct LocalSupplier : storage::RowRecord<LocalSupplier, SuppliersTable>
{
    QString id;
    QString businessId;
    // When null, an insert leaves the column out, whereas replaceStatement writes NULL over the
    // stored value.
    std::optional<QString> supplierBusinessId;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct SuppliersCompanion : storage::ChangeSet<SuppliersCompanion, SuppliersTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<std::optional<QString>> supplierBusinessId;
    Value<QString> name;
    // Has three states: an absent slot leaves the stored email alone, a present null clears it,
    // and a present text replaces it.
    Value<std::optional<QString>> email;
    Value<std::optional<QString>> phone;
    Value<std::optional<QString>> address;
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    // updateStatement writes just the present slots and adds no time of its own, so the caller has
    // to set this one.
    Value<QDateTime> updatedAt;
    Value<qint64> rowid;
};

class SuppliersTable : public storage::Table<SuppliersTable, LocalSupplier, SuppliersCompanion>
{
public:
    explicit SuppliersTable(const QString &alias = {})
        : Table("suppliers", "LocalSupplier", "SuppliersCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<std::optional<QString>> supplierBusinessId{this, "supplier_business_id", &Row::supplierBusinessId,
                                                   &Changes::supplierBusinessId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<std::optional<QString>> email{this, "email", &Row::email, &Changes::email};
    Col<std::optional<QString>> phone{this, "phone", &Row::phone, &Changes::phone};
    Col<std::optional<QString>> address{this, "address", &Row::address, &Changes::address};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's suppliers by name.
    storage::Select<SuppliersTable> ofBusiness(const QString &business) const
    {
        // Soft-deleted suppliers are left out by liveRowsOf, which needs the members businessId
        // and deletedAt under exactly these names.
        return storage::liveRowsOf(*this, business).orderBy({name.asc()});
    }
};
