#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace storage {
class SqlExecutor;
}

// Who wrote each queued change: the business and user signed in when it was
// queued. The push sends only the rows of the signed-in business and user, so
// nothing goes out under another business's or user's token; rows queued
// before owners were recorded have none and go out as they always did. A row
// set aside (a counter sale whose order is gone) stays stored but is no
// longer pushed.
//
// Kept in a side table beside sync_queue, created on first use.
namespace SyncQueueOwners {

struct Owner
{
    std::optional<QString> businessId;
    std::optional<QString> userId;
    std::optional<QString> setAsideReason;
};

inline const QString tableName = QStringLiteral("sync_queue_owner");

QCoro::Task<> ensureTable(storage::SqlExecutor &db);
QCoro::Task<> record(storage::SqlExecutor &db, qint64 queueId, QString businessId, QString userId);
QCoro::Task<QHash<qint64, Owner>> all(storage::SqlExecutor &db);
QCoro::Task<> setAside(storage::SqlExecutor &db, qint64 queueId, QString reason);
QCoro::Task<> forget(storage::SqlExecutor &db, qint64 queueId);
// Drops the owners of rows that have left the queue.
QCoro::Task<> forgetSent(storage::SqlExecutor &db);

} // namespace SyncQueueOwners

