#include "sync/SyncQueueOwners.h"

#include "storage/Connection.h"
#include "storage/SqlExecutor.h"

namespace {

// A statement of the side table, run through the database's query path.
struct RawWrite
{
    using Result = storage::StatementResult;
    storage::Statement statement;
    QStringList tables() const { return {}; }
    Result run(storage::Connection &connection) const { return connection.run(statement); }
};

struct RawRows
{
    using Result = QList<QVariantList>;
    storage::Statement statement;
    QStringList tables() const { return {SyncQueueOwners::tableName}; }
    Result run(storage::Connection &connection) const
    {
        Result rows;
        connection.query(statement, [&rows](const storage::ResultRow &row) { rows.append(row.values()); });
        return rows;
    }
};

std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

namespace SyncQueueOwners {

QCoro::Task<> ensureTable(storage::SqlExecutor &db)
{
    co_await db.get(RawWrite{{QStringLiteral("CREATE TABLE IF NOT EXISTS sync_queue_owner ("
                                             "queue_id INTEGER NOT NULL PRIMARY KEY, "
                                             "business_id TEXT, user_id TEXT, set_aside TEXT)"),
                              {},
                              {}}});
}

QCoro::Task<> record(storage::SqlExecutor &db, qint64 queueId, QString businessId, QString userId)
{
    co_await db.get(RawWrite{{QStringLiteral("INSERT OR REPLACE INTO sync_queue_owner "
                                             "(queue_id, business_id, user_id) VALUES (?, ?, ?)"),
                              {queueId, businessId.isEmpty() ? QVariant() : QVariant(businessId),
                               userId.isEmpty() ? QVariant() : QVariant(userId)},
                              tableName}});
}

QCoro::Task<QHash<qint64, Owner>> all(storage::SqlExecutor &db)
{
    const auto rows = co_await db.get(
            RawRows{{QStringLiteral("SELECT queue_id, business_id, user_id, set_aside FROM sync_queue_owner"), {}, {}}});
    QHash<qint64, Owner> owners;
    for (const QVariantList &row : rows)
        owners.insert(row.value(0).toLongLong(), {optionalText(row.value(1)), optionalText(row.value(2)),
                                                  optionalText(row.value(3))});
    co_return owners;
}

QCoro::Task<> setAside(storage::SqlExecutor &db, qint64 queueId, QString reason)
{
    co_await db.get(RawWrite{{QStringLiteral("INSERT INTO sync_queue_owner (queue_id, set_aside) VALUES (?, ?) "
                                             "ON CONFLICT(queue_id) DO UPDATE SET set_aside = excluded.set_aside"),
                              {queueId, reason},
                              tableName}});
}

QCoro::Task<> forget(storage::SqlExecutor &db, qint64 queueId)
{
    co_await db.get(RawWrite{
            {QStringLiteral("DELETE FROM sync_queue_owner WHERE queue_id = ?"), {queueId}, tableName}});
}

QCoro::Task<> forgetSent(storage::SqlExecutor &db)
{
    co_await db.get(RawWrite{{QStringLiteral("DELETE FROM sync_queue_owner WHERE queue_id NOT IN (SELECT id FROM sync_queue)"),
                              {},
                              tableName}});
}

} // namespace SyncQueueOwners
