/*
 * Maps the staff table to C++ as a row record, a change set whose slots may be absent, and a
 * column list that ties the two together. The generic code in Table.h walks that list to bind,
 * read and compare rows, so a field without a matching Col would be neither stored nor loaded.
 * Reads start from the Select builders at the end, which only describe a query over these columns.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

class StaffTable;

// A user's membership of a business, with a cached copy of the user's contacts.
// permissions is a JSON array of permission keys.
struct LocalStaff : storage::RowRecord<LocalStaff, StaffTable>
{
    QString id;
    QString userId;
    QString businessId;
    QString role;
    QString permissions;
    std::optional<QString> userName;
    std::optional<QString> userEmail;
    std::optional<QString> userPhone;
    QString inviteStatus;
    // A row record writes its non-nullable fields as they stand, so inserting an untouched record
    // stores false. The column default of true counts only when a StaffCompanion leaves the slot
    // absent.
    bool isActive = false;
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct StaffCompanion : storage::ChangeSet<StaffCompanion, StaffTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> userId;
    Value<QString> businessId;
    Value<QString> role;
    Value<QString> permissions;
    Value<std::optional<QString>> userName;
    Value<std::optional<QString>> userEmail;
    Value<std::optional<QString>> userPhone;
    Value<QString> inviteStatus;
    Value<bool> isActive;
    Value<std::optional<QDateTime>> deletedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    // No Col stands for this slot: toString prints it, but writes, equal and the overrides of
    // copyWith follow the column list and pass it over.
    Value<qint64> rowid;
};

class StaffTable : public storage::Table<StaffTable, LocalStaff, StaffCompanion>
{
public:
    explicit StaffTable(const QString &alias = {})
        : Table("staff", "LocalStaff", "StaffCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> userId{this, "user_id", &Row::userId, &Changes::userId};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> role{this, "role", &Row::role, &Changes::role};
    Col<QString> permissions{this, "permissions", &Row::permissions, &Changes::permissions, {.json = true}};
    Col<std::optional<QString>> userName{this, "user_name", &Row::userName, &Changes::userName};
    Col<std::optional<QString>> userEmail{this, "user_email", &Row::userEmail, &Changes::userEmail};
    Col<std::optional<QString>> userPhone{this, "user_phone", &Row::userPhone, &Changes::userPhone};
    Col<QString> inviteStatus{this, "invite_status", &Row::inviteStatus, &Changes::inviteStatus,
                              {.defaultValue = QStringLiteral("PENDING")}};
    Col<bool> isActive{this, "is_active", &Row::isActive, &Changes::isActive, {.defaultValue = true}};
    Col<std::optional<QDateTime>> deletedAt{this, "deleted_at", &Row::deletedAt, &Changes::deletedAt};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    // The business's members, oldest first.
    storage::Select<StaffTable> ofBusiness(const QString &business) const
    {
        // liveRowsOf keeps the rows of this business whose deleted_at is null. Members created at
        // the same moment come in no fixed order.
        return storage::liveRowsOf(*this, business).orderBy({createdAt.asc()});
    }

    // The user's active membership of the business, if any (at most one row).
    storage::Select<StaffTable> activeMembership(const QString &business, const QString &user) const
    {
        // Comparing a column object builds a piece of the SQL condition, which is why the flag is
        // spelt out as == true.
        return select().where(businessId == business && userId == user && isActive == true).limit(1);
    }
};
