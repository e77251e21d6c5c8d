#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "storage/Statement.h"

namespace storage {
class SqlExecutor;
}

// The bookkeeping of each queued change, in the side table sync_queue_owner:
// who wrote it (the business and user signed in when it was queued) and how
// its sending stands.
//
// The push sends only the rows of the signed-in business and user, so nothing
// goes out under another business's or user's token; rows queued before owners
// were recorded have none and go out as they always did.
//
// A row the backend refused is set aside with the backend's message, the time
// and how many times it was tried: it keeps its place and its payload, but
// leaves the push order until a person retries it (it is queued again) or
// discards it (it moves to the journal, sync_queue_journal).
namespace SyncQueueOwners {

struct Owner
{
    std::optional<QString> businessId;
    std::optional<QString> userId;
    // The backend's message while the row is set aside; none while it is queued.
    std::optional<QString> setAsideReason;
    std::optional<qint64> setAsideAtSecs;
    int tries = 0;

    bool isSetAside() const { return setAsideReason.has_value(); }
};

inline const QString tableName = QStringLiteral("sync_queue_owner");
inline const QString journalName = QStringLiteral("sync_queue_journal");

// The store makes the table when it opens; this only covers a store whose
// file was opened by nothing yet.
QCoro::Task<> ensureTable(storage::SqlExecutor &db);
QCoro::Task<> record(storage::SqlExecutor &db, qint64 queueId, QString businessId, QString userId);
// The same record for the queue row inserted just before it on the same
// connection (SQLite's last insert rowid), so that a batch carries both.
storage::Statement recordLastInserted(const QString &businessId, const QString &userId);
QCoro::Task<QHash<qint64, Owner>> all(storage::SqlExecutor &db);
// Sets the row aside with the message, now, counting one more try.
QCoro::Task<> setAside(storage::SqlExecutor &db, qint64 queueId, QString reason);
// Counts one more try of a row that stays queued.
QCoro::Task<> noteTry(storage::SqlExecutor &db, qint64 queueId);
// Puts a set-aside row back in the push order; its tries stay counted.
QCoro::Task<> requeue(storage::SqlExecutor &db, qint64 queueId);
// Moves the row, with its owner, message and tries, into the journal and out
// of the queue, in the caller's transaction. False when the row is gone.
QCoro::Task<bool> moveToJournal(storage::SqlExecutor &tx, qint64 queueId, QString description, QString discardedBy);
QCoro::Task<> forget(storage::SqlExecutor &db, qint64 queueId);
// Drops the owners of rows that have left the queue.
QCoro::Task<> forgetSent(storage::SqlExecutor &db);

} // namespace SyncQueueOwners
