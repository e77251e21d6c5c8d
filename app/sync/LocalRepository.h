#pragma once

#include "storage/AppDatabase.h"
#include "storage/BusinessCustomersTable.h"
#include "storage/CategoryTables.h"
#include "storage/InventoryLedgerTable.h"
#include "storage/ListingsTable.h"
#include "storage/LocationsTable.h"
#include "storage/OrderTables.h"
#include "storage/StaffTable.h"
#include "storage/SuppliersTable.h"
#include "storage/SyncQueueTable.h"
#include "sync/Payload.h"

#include <QJsonArray>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// Values of a branch that the local table does not hold; they travel in the
// queued change only.
struct LocationExtras
{
    std::optional<qint64> countryId;
    std::optional<qint64> stateId;
    std::optional<qint64> cityId;
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool isPrimary = false;
};

// What a counter sale settles besides its order rows: the VAT rate it was
// taxed at (it travels with the sale, so a rate changed before the push does
// not make the sale's total wrong) and the voucher amount it took from its
// customer's balance.
struct CheckoutDetails
{
    struct VoucherSpend
    {
        QString customerId;
        qint64 amount = 0; // minor units
    };
    std::optional<double> vatPercentage;
    std::optional<VoucherSpend> voucherSpend;
};

// The write path of the offline business data. Every write changes the local
// row and appends its change-queue row in one transaction, then asks for a
// push once that has committed: a change is never stored without its queued
// change, nor queued without being stored.
//
// Instances hold no state of their own: any number of them over one database
// behave as one.
class LocalRepository
{
public:
    explicit LocalRepository(AppDatabase *database)
        : database(database)
    {
    }

    AppDatabase *database;

    // The repository of `database`, living as long as the database does. A
    // write resumes after each await on the repository it began on, so an
    // owner that may go while its writes run (a controller, on a switch of
    // business) uses this one instead of a repository of its own.
    static LocalRepository &of(AppDatabase *database);

    // The given id unchanged unless it is absent or blank; a new random UUID
    // otherwise.
    static QString _ensureUuid(const std::optional<QString> &id);

    // Queues one change in its own transaction and asks for a push.
    QCoro::Task<> _enqueue(QString targetTable, QString action, QString recordId, Payload data);
    // Who a queued change belongs to: the push sends it only under that
    // business's and user's session.
    struct QueueOwner
    {
        QString businessId;
        QString userId;
        // The session signed in now.
        static QueueOwner current();
    };

    // Queues one change inside a caller's transaction (the caller asks for the
    // push after it has committed). Gives the queue row's id. The owner is
    // the session signed in now unless the caller names the one the change
    // was made under.
    static QCoro::Task<qint64> _enqueueIn(storage::Transaction &tx, QString targetTable, QString action,
                                          QString recordId, Payload data);
    static QCoro::Task<qint64> _enqueueIn(storage::Transaction &tx, QString targetTable, QString action,
                                          QString recordId, Payload data, QueueOwner owner);
    // Starts a push without waiting, when a sync engine is registered.
    static void _triggerSync();
    // The payload as it is stored: top-level texts trimmed, a blank one null
    // (business settings and branches keep it as ""), every key kept in order.
    static Payload cleanForQueue(const QString &targetTable, const Payload &data);

    // A queue row written as is, without asking for a push (the invitation
    // resend, which the settings screen sends on its own).
    QCoro::Task<> writeQueueRowOnly(QString targetTable, QString action, QString recordId, Payload data);

    QCoro::Task<> enqueueSync(Payload data, QString id);
    // The sale's rows, its queued change and, with a voucher, the customer's
    // lowered balance, in one transaction: the next sale reads the remainder.
    QCoro::Task<> saveCheckoutLocally(QList<LocalOrderItem> items, LocalOrder order, QList<LocalSubOrder> subOrders,
                                      CheckoutDetails details = {});

    QCoro::Task<QString> createCategory(CategoriesCompanion values);
    QCoro::Task<> updateCategory(QString id, CategoriesCompanion values);
    QCoro::Task<> deleteCategory(QString id);
    QCoro::Task<QString> createSubcategory(SubcategoriesCompanion values);
    QCoro::Task<> updateSubcategory(QString id, SubcategoriesCompanion values);
    QCoro::Task<> deleteSubcategory(QString id);
    // storeStocks, when given, is written to the row and queued as an array.
    QCoro::Task<QString> createListing(ListingsCompanion values, std::optional<QJsonArray> storeStocks = std::nullopt);
    QCoro::Task<> updateListing(QString id, ListingsCompanion values,
                                std::optional<QJsonArray> storeStocks = std::nullopt);
    QCoro::Task<> deleteListing(QString id);
    // Puts the addresses of uploaded pictures in place of their local paths in
    // the listing's stored list, read afresh inside the caller's transaction,
    // so a picture added or removed meanwhile stays as it is now. Gives the
    // list written, or nothing (and writes nothing) when none of the uploaded
    // paths is still in it. updated_at stays.
    QCoro::Task<std::optional<QString>> replaceUploadedMedia(storage::Transaction &tx, QString listingId,
                                                             QHash<QString, QString> uploaded);
    // Replaces the marketplace category tree as a whole; the old tree stays
    // when any entry is malformed or an id repeats.
    QCoro::Task<> syncGlobalCategories(QJsonArray categories);

    QCoro::Task<QString> createSupplier(SuppliersCompanion values);
    QCoro::Task<> updateSupplier(QString id, SuppliersCompanion values);
    QCoro::Task<> deleteSupplier(QString id);
    QCoro::Task<QString> createStaff(StaffCompanion values);
    QCoro::Task<> updateStaff(QString id, StaffCompanion values);
    QCoro::Task<> deleteStaff(QString id);
    QCoro::Task<QString> createLocation(LocationsCompanion values, LocationExtras extras);
    QCoro::Task<> updateLocation(QString id, LocationsCompanion values, LocationExtras extras);
    QCoro::Task<> deleteLocation(QString id);
    // A branch whose creation is still queued, not yet sent by a running
    // push: the change is made in the queued creation itself (a later queued
    // change of the branch is folded into it), or the removal drops it, with
    // the local row in one transaction and without asking the backend
    // (Applied). Nothing changes when no creation is queued (NotQueued) or
    // when a running push has sent it (SentByPush: the change is to be
    // queued behind it, not sent ahead of it).
    enum class QueuedCreation { NotQueued, Applied, SentByPush };
    QCoro::Task<QueuedCreation> updateQueuedLocation(QString id, LocationsCompanion values, LocationExtras extras);
    QCoro::Task<QueuedCreation> removeQueuedLocation(QString id);
    QCoro::Task<QString> createLedgerEntry(InventoryLedgerCompanion values,
                                           std::optional<QString> locationId = std::nullopt);
    // The entry as above and, in the same transaction, its quantity added to
    // the listing's total_quantity_bought (one increment) and, for a branch,
    // to that branch's quantity in store_stocks (updated_at and the queue
    // untouched): a stock movement is recorded whole or not at all.
    QCoro::Task<QString> createLedgerEntryMovingStock(InventoryLedgerCompanion values,
                                                      std::optional<QString> locationId = std::nullopt);

    QCoro::Task<QList<LocalBusinessCustomer>> getBusinessCustomers(QString businessId);
    QCoro::Task<std::optional<LocalBusinessCustomer>> getBusinessCustomerById(QString id);
    // Stores customers as the backend has them (nothing queued), less what
    // the counter sales of this device that have not reached it yet (queued
    // or set aside) took from their voucher balances, never below zero.
    QCoro::Task<> storeServerCustomers(QList<LocalBusinessCustomer> rows);
    QCoro::Task<> insertBusinessCustomer(LocalBusinessCustomer row);
    QCoro::Task<> updateBusinessCustomer(LocalBusinessCustomer row);

    using Write = std::function<QCoro::Task<>(storage::Transaction &)>;

private:
    // The queue row of a change, its payload cleaned, stamped now.
    static SyncQueueCompanion queueRow(const QString &targetTable, const QString &action, const QString &recordId,
                                       const Payload &data);
    // The queued form of a ledger entry; gives the entry its id and time.
    static Payload ledgerPayload(InventoryLedgerCompanion &values, const std::optional<QString> &locationId);
    // Runs the local write and queues its change in one transaction, then
    // asks for a push.
    QCoro::Task<> writeAndEnqueue(Write write, QString targetTable, QString action, QString recordId,
                                  Payload payload);
    template<class T>
    QCoro::Task<> softDelete(const T &table, QString id);
    // The queued rows of a branch whose creation is queued, oldest first,
    // withdrawn from a running push (see updateQueuedLocation).
    static QCoro::Task<QueuedCreation> withdrawLocationRows(storage::Transaction &tx, QString id,
                                                            QList<LocalSyncQueueItem> &rows);
    QCoro::Task<> moveBranchStock(storage::Transaction &tx, QString listingId, QString locationId, qint64 delta);
};
