#pragma once

#include "storage/ListingsTable.h"
#include "storage/StaffTable.h"
#include "storage/SuppliersTable.h"
#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Why stock was adjusted; stored by name. The direction of an adjustment is the
// sign of its quantity, never the reason.
enum class ReasonCode { MISSING, SPOILT, EXPIRED, PROMO, CORRECTION, INTERNAL_USE };

namespace storage {
template<>
struct EnumNames<ReasonCode>
{
    static constexpr const char *typeName = "ReasonCode";
    static constexpr std::array<const char *, 6> names{"MISSING",  "SPOILT",     "EXPIRED",
                                                       "PROMO",    "CORRECTION", "INTERNAL_USE"};
};
} // namespace storage

// The kinds of stock movement the device records (the backend may send others).
namespace LedgerType {
inline const QString restock = QStringLiteral("RESTOCK");
inline const QString adjustment = QStringLiteral("ADJUSTMENT");
} // namespace LedgerType

class InventoryLedgerTable;

// One stock movement of a listing, with its signed quantity. A history only:
// stock counters live on the listing.
struct LocalInventoryLedger : storage::RowRecord<LocalInventoryLedger, InventoryLedgerTable>
{
    QString id;
    QString businessId;
    QString listingId;
    std::optional<QString> supplierId;
    std::optional<QString> staffId;
    qint64 quantityDelta = 0;
    std::optional<double> unitCostPrice;
    QString type;
    std::optional<ReasonCode> reasonCode;
    std::optional<QString> notes;
    std::optional<QString> idempotencyKey;
    QDateTime createdAt;
};

struct InventoryLedgerCompanion : storage::ChangeSet<InventoryLedgerCompanion, InventoryLedgerTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> businessId;
    Value<QString> listingId;
    Value<std::optional<QString>> supplierId;
    Value<std::optional<QString>> staffId;
    Value<qint64> quantityDelta;
    Value<std::optional<double>> unitCostPrice;
    Value<QString> type;
    Value<std::optional<ReasonCode>> reasonCode;
    Value<std::optional<QString>> notes;
    Value<std::optional<QString>> idempotencyKey;
    Value<QDateTime> createdAt;
    Value<qint64> rowid;
};

// A restock with what it joins: its listing, supplier and staff member, each
// missing when the join found none.
struct RestockHistoryEntry
{
    LocalInventoryLedger entry;
    std::optional<LocalListing> listing;
    std::optional<LocalSupplier> supplier;
    std::optional<LocalStaff> staff;
};

// The restocks of a business, newest first, joined to their listing, supplier
// and staff member. Watchable like any select.
class RestockHistoryQuery
{
public:
    using Result = QList<RestockHistoryEntry>;

    explicit RestockHistoryQuery(QString businessId)
        : m_businessId(std::move(businessId))
    {
    }

    QStringList tables() const;
    Result run(storage::Connection &connection) const;

private:
    QString m_businessId;
};

class InventoryLedgerTable
    : public storage::Table<InventoryLedgerTable, LocalInventoryLedger, InventoryLedgerCompanion>
{
public:
    explicit InventoryLedgerTable(const QString &alias = {})
        : Table("inventory_ledger", "LocalInventoryLedger", "InventoryLedgerCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> listingId{this, "listing_id", &Row::listingId, &Changes::listingId};
    Col<std::optional<QString>> supplierId{this, "supplier_id", &Row::supplierId, &Changes::supplierId};
    Col<std::optional<QString>> staffId{this, "staff_id", &Row::staffId, &Changes::staffId};
    Col<qint64> quantityDelta{this, "quantity_delta", &Row::quantityDelta, &Changes::quantityDelta};
    Col<std::optional<double>> unitCostPrice{this, "unit_cost_price", &Row::unitCostPrice, &Changes::unitCostPrice};
    Col<QString> type{this, "type", &Row::type, &Changes::type};
    Col<std::optional<ReasonCode>> reasonCode{this, "reason_code", &Row::reasonCode, &Changes::reasonCode};
    Col<std::optional<QString>> notes{this, "notes", &Row::notes, &Changes::notes};
    Col<std::optional<QString>> idempotencyKey{this, "idempotency_key", &Row::idempotencyKey,
                                               &Changes::idempotencyKey};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};

    RestockHistoryQuery restockHistory(const QString &business) const { return RestockHistoryQuery(business); }
};
