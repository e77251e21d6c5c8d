/*
 * Describes the business_customers table three times over: as a complete row, as a set of changes,
 * and as column objects that tie the SQL names to the members of both. Queries are built from the
 * column objects, as ofBusiness() does, and run when handed to the database.
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Declared ahead because the row and the change set name the table as a template argument, while
// the table's own definition needs both of them complete.
class BusinessCustomersTable;

// A customer of a business as the backend knows it; rows are only ever written
// whole, from the backend's copy. Amounts are hundredths of the currency unit.
struct LocalBusinessCustomer : storage::RowRecord<LocalBusinessCustomer, BusinessCustomersTable>
{
    QString id;
    QString businessId;
    QString userId; // empty when the customer is not a registered user
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    double totalSpent = 0;
    std::optional<QString> voucherCode;
    // A whole number, unlike totalSpent: 1250 means 12.50. Both carry an initializer because a
    // plain number member would otherwise start out indeterminate.
    qint64 voucherBalance = 0;
    std::optional<QDateTime> lastPurchaseDate;
    QDateTime createdAt;
    QDateTime updatedAt;
};

// Nullable columns keep their optional inside Value, so a null phone remains something that can be
// written.
struct BusinessCustomersCompanion : storage::ChangeSet<BusinessCustomersCompanion, BusinessCustomersTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<QString> userId;
    Value<QString> name;
    Value<std::optional<QString>> phone;
    Value<std::optional<QString>> email;
    Value<std::optional<QString>> address;
    Value<double> totalSpent;
    Value<std::optional<QString>> voucherCode;
    Value<qint64> voucherBalance;
    Value<std::optional<QDateTime>> lastPurchaseDate;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    // SQLite's implicit integer row key, separate from the text primary key id. It has no
    // counterpart in the row struct or among the columns below.
    Value<qint64> rowid;
};

class BusinessCustomersTable
    : public storage::Table<BusinessCustomersTable, LocalBusinessCustomer, BusinessCustomersCompanion>
{
public:
    explicit BusinessCustomersTable(const QString &alias = {})
        : Table("business_customers", "LocalBusinessCustomer", "BusinessCustomersCompanion", alias)
    {
    }

    // Each column pairs one SQL name with a member of the row and its namesake in the change set,
    // so a new column needs an entry in all three places.
    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> userId{this, "user_id", &Row::userId, &Changes::userId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    Col<std::optional<QString>> phone{this, "phone", &Row::phone, &Changes::phone};
    Col<std::optional<QString>> email{this, "email", &Row::email, &Changes::email};
    Col<std::optional<QString>> address{this, "address", &Row::address, &Changes::address};
    // The default repeats the row struct's initializer; keep the two in step, here and for
    // voucherBalance.
    Col<double> totalSpent{this, "total_spent", &Row::totalSpent, &Changes::totalSpent, {.defaultValue = 0.0}};
    Col<std::optional<QString>> voucherCode{this, "voucher_code", &Row::voucherCode, &Changes::voucherCode};
    Col<qint64> voucherBalance{this, "voucher_balance", &Row::voucherBalance, &Changes::voucherBalance,
                               {.defaultValue = 0}};
    Col<std::optional<QDateTime>> lastPurchaseDate{this, "last_purchase_date", &Row::lastPurchaseDate,
                                                   &Changes::lastPurchaseDate};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};
    Col<QDateTime> updatedAt{this, "updated_at", &Row::updatedAt, &Changes::updatedAt};

    storage::Select<BusinessCustomersTable> ofBusiness(const QString &business) const
    {
        // Only builds the query. Customers with the same name come in no fixed order, and a
        // business without customers gives an empty result.
        return select().where(businessId == business).orderBy({name.asc()});
    }
};
