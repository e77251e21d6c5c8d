/*
 * Keeps the sync_queue_owner table, which notes beside a sync_queue row whose session it belongs
 * to, why and when it was set aside, and how often it was tried. The queue row's id ties the two
 * together, and a queue row may have no record here. recordLastInserted only builds a statement
 * for its caller to run; the coroutines run theirs on the executor they are given. A record ends
 * by being forgotten, alone or as the last step of moving its queue row to the journal.
 */
#include "sync/SyncQueueOwners.h"

#include "core/Clock.h"
#include "storage/Connection.h"
#include "storage/SqlExecutor.h"
#include "storage/SyncQueueSideTables.h"

namespace {

// A statement of the side tables, run through the database's query path;
// `writes` names the table it changes, so that watchers of it hear of it.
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
    // Names the owner table whatever the statement says, so a query that reads another table needs
    // its own list here.
    QStringList tables() const { return {SyncQueueOwners::tableName}; }
    Result run(storage::Connection &connection) const
    {
        Result rows;
        connection.query(statement, [&rows](const storage::ResultRow &row) { rows.append(row.values()); });
        return rows;
    }
};

// Keeps SQL NULL apart from an empty string: SyncPush::pushRows skips its session check for an id
// that is nullopt, but compares an empty one.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

qint64 nowSecs()
{
    return Clock::instance().nowMs() / 1000;
}

} // namespace

namespace SyncQueueOwners {

QCoro::Task<> ensureTable(storage::SqlExecutor &db)
{
    co_await db.get(RawWrite{{storage::SyncQueueSideTables::ownerCreateStatement(), {}, {}}});
}

storage::Statement recordLastInserted(const QString &businessId, const QString &userId)
{
    // last_insert_rowid() is the connection's latest insert, so this must run straight after the
    // queue row's insert, on the same connection; another insert in between would give the owner
    // to the wrong id. An empty id is stored as NULL.
    return {QStringLiteral("INSERT OR REPLACE INTO sync_queue_owner (queue_id, business_id, user_id) "
                           "VALUES (last_insert_rowid(), ?, ?)"),
            {businessId.isEmpty() ? QVariant() : QVariant(businessId), userId.isEmpty() ? QVariant() : QVariant(userId)},
            tableName};
}

QCoro::Task<> record(storage::SqlExecutor &db, qint64 queueId, QString businessId, QString userId)
{
    // REPLACE drops an existing record whole, so its set-aside reason and tries are lost too.
    co_await db.get(RawWrite{{QStringLiteral("INSERT OR REPLACE INTO sync_queue_owner "
                                             "(queue_id, business_id, user_id) VALUES (?, ?, ?)"),
                              {queueId, businessId.isEmpty() ? QVariant() : QVariant(businessId),
                               userId.isEmpty() ? QVariant() : QVariant(userId)},
                              tableName}});
}

QCoro::Task<QHash<qint64, Owner>> all(storage::SqlExecutor &db)
{
    const auto rows = co_await db.get(RawRows{
            {QStringLiteral("SELECT queue_id, business_id, user_id, set_aside, set_aside_at, tries FROM sync_queue_owner"),
             {},
             {}}});
    QHash<qint64, Owner> owners;
    for (const QVariantList &row : rows) {
        // Positions follow the SELECT's column order, and a NULL tries reads as 0.
        Owner owner{optionalText(row.value(1)), optionalText(row.value(2)), optionalText(row.value(3)),
                    std::nullopt, row.value(5).toInt()};
        // Checked first because a NULL would convert to 0, a real time in 1970.
        if (!row.value(4).isNull())
            owner.setAsideAtSecs = row.value(4).toLongLong();
        owners.insert(row.value(0).toLongLong(), owner);
    }
    co_return owners;
}

QCoro::Task<> setAside(storage::SqlExecutor &db, qint64 queueId, QString reason)
{
    // The conflict branch leaves business_id and user_id alone. A row without a record starts at 1
    // try; one with 2 tries goes to 3.
    co_await db.get(RawWrite{{QStringLiteral("INSERT INTO sync_queue_owner (queue_id, set_aside, status, set_aside_at, tries) "
                                             "VALUES (?, ?, 'SET_ASIDE', ?, 1) "
                                             "ON CONFLICT(queue_id) DO UPDATE SET set_aside = excluded.set_aside, "
                                             "status = 'SET_ASIDE', set_aside_at = excluded.set_aside_at, "
                                             "tries = tries + 1"),
                              {queueId, reason, nowSecs()},
                              tableName}});
}

QCoro::Task<> noteTry(storage::SqlExecutor &db, qint64 queueId)
{
    // Counts a try without touching the set-aside columns. A record first made here has no
    // business or user.
    co_await db.get(RawWrite{{QStringLiteral("INSERT INTO sync_queue_owner (queue_id, tries) VALUES (?, 1) "
                                             "ON CONFLICT(queue_id) DO UPDATE SET tries = tries + 1"),
                              {queueId},
                              tableName}});
}

QCoro::Task<> requeue(storage::SqlExecutor &db, qint64 queueId)
{
    // The tries, business and user stay, so counting goes on from the old number; without a record
    // nothing changes.
    co_await db.get(RawWrite{{QStringLiteral("UPDATE sync_queue_owner SET set_aside = NULL, status = 'QUEUED', "
                                             "set_aside_at = NULL WHERE queue_id = ?"),
                              {queueId},
                              tableName}});
}

// Run this inside a transaction: a failure between the steps would otherwise leave the change both
// in the journal and in the queue.
QCoro::Task<bool> moveToJournal(storage::SqlExecutor &tx, qint64 queueId, QString description, QString discardedBy)
{
    // The LEFT JOIN lets a row without an owner record be journaled too, with 0 tries. The queue
    // id is bound last, as its placeholder is in the WHERE.
    const auto copied = co_await tx.get(RawWrite{
            {QStringLiteral("INSERT INTO sync_queue_journal (queue_id, target_table, action, record_id, payload, "
                            "queued_at, business_id, user_id, message, tries, description, discarded_by, discarded_at) "
                            "SELECT q.id, q.target_table, q.action, q.record_id, q.payload, q.created_at, o.business_id, "
                            "o.user_id, o.set_aside, COALESCE(o.tries, 0), ?, ?, ? FROM sync_queue q "
                            "LEFT JOIN sync_queue_owner o ON o.queue_id = q.id WHERE q.id = ?"),
             {description, discardedBy.isEmpty() ? QVariant() : QVariant(discardedBy), nowSecs(), queueId},
             journalName}});
    // No row copied means the queue no longer has this id, so nothing is deleted.
    if (copied.changes == 0)
        co_return false;
    co_await tx.get(RawWrite{{QStringLiteral("DELETE FROM sync_queue WHERE id = ?"), {queueId},
                              QStringLiteral("sync_queue")}});
    // Comes after the copy, which reads the owner's columns.
    co_await forget(tx, queueId);
    co_return true;
}

QCoro::Task<> forget(storage::SqlExecutor &db, qint64 queueId)
{
    co_await db.get(RawWrite{
            {QStringLiteral("DELETE FROM sync_queue_owner WHERE queue_id = ?"), {queueId}, tableName}});
}

QCoro::Task<> forgetSent(storage::SqlExecutor &db)
{
    // With an empty queue this clears every record, including one written ahead of its queue row.
    co_await db.get(RawWrite{{QStringLiteral("DELETE FROM sync_queue_owner WHERE queue_id NOT IN (SELECT id FROM sync_queue)"),
                              {},
                              tableName}});
}

} // namespace SyncQueueOwners
