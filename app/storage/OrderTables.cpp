/*
 * Builds the filtered sales select and clears old sales from all three tables in one batch.
 */
#include "storage/OrderTables.h"

#include "storage/SqlExecutor.h"
#include "storage/SyncQueueTable.h"

storage::Select<SubOrdersTable> SubOrdersTable::sales(const QString &business, const SalesFilter &filter) const
{
    // The business condition is fixed; the filters present only narrow it, and with both upper
    // bounds set the stricter one decides.
    storage::Expr where = businessId == business;
    if (filter.affiliateCode)
        where = where && affiliateCode == *filter.affiliateCode;
    if (filter.from)
        where = where && createdAt >= *filter.from;
    if (filter.to)
        where = where && createdAt <= *filter.to;
    if (filter.before)
        where = where && createdAt < *filter.before;
    return select().where(where).orderBy({createdAt.desc()});
}

// windowStart is taken by value so that it outlives a suspension; the database must stay alive
// until the task ends.
QCoro::Task<> OrdersTable::deleteSalesCreatedBefore(storage::SqlExecutor &database, QDateTime windowStart) const
{
    const auto &queued = SyncQueueTable::instance().recordId;
    const auto &subOrders = SubOrdersTable::instance();
    const auto &items = OrderItemsTable::instance();
    co_await database.batch([&](storage::Batch &batch) {
        // All three deletes test the order's id against the queue, so a waiting sale keeps its
        // parts together.
        batch.deleteWhere(subOrders,
                          subOrders.createdAt < windowStart && subOrders.orderId.isNotInColumn(queued));
        batch.deleteWhere(*this, createdAt < windowStart && id.isNotInColumn(queued));
        batch.deleteWhere(items, items.createdAt < windowStart && items.orderId.isNotInColumn(queued));
    });
}
