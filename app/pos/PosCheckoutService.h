#pragma once

#include "pos/PosCart.h"
#include "storage/BusinessCustomersTable.h"
#include "storage/LocationsTable.h"
#include "storage/OrderTables.h"

#include <QDateTime>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppDatabase;

// A counter sale as it stands when the cashier checks out: the lines and
// their figures, and who and where it is for.
struct PosSale
{
    QList<PosCartItem> lines;
    PosFigures figures;
    double vatRate = 0;
    std::optional<LocalBusinessCustomer> customer;
    std::optional<LocalLocation> branch;
    // Empty unless the voucher took something off.
    QString voucherCode;
    QString affiliateCode;
    QString pricingMode;
};

// The sale as it was stored.
struct PosStoredSale
{
    LocalOrder order;
    QList<LocalOrderItem> items;
};

// Writes counter sales on this device: the order, its sub-order and lines,
// the voucher's spend and the queued change that sends the sale, in one
// transaction, all or none. A sale that failed writes nothing and can be
// stored again.
class PosCheckoutService
{
public:
    explicit PosCheckoutService(
        AppDatabase &database, std::function<QUuid()> uuid = [] { return QUuid::createUuid(); });

    // "TV-" + the instant's UTC date (yyyyMMdd) + "-" + the first six hex
    // digits, upper case, of the UUID.
    static QString walkInOrderNumber(const QDateTime &instant, const QUuid &uuid);

    // Stores `sale` for `businessId` as made at `created`. Throws when it
    // cannot be stored (nothing of it is then written).
    QCoro::Task<PosStoredSale> store(PosSale sale, QString businessId, QDateTime created);

private:
    QCoro::Task<QString> uniqueOrderNumber(QDateTime instant);

    AppDatabase &m_database;
    std::function<QUuid()> m_uuid;
};
