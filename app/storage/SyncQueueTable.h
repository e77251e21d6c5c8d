#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

class SyncQueueTable;

// One queued change that still has to reach the backend. The id is the queue
// position: SQLite gives each new row an id above every id the table ever held.
struct LocalSyncQueueItem : storage::RowRecord<LocalSyncQueueItem, SyncQueueTable>
{
    qint64 id = 0;
    QString targetTable;
    QString action;
    QString recordId;
    QString payload;
    QDateTime createdAt;
};

struct SyncQueueCompanion : storage::ChangeSet<SyncQueueCompanion, SyncQueueTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<qint64> id;
    Value<QString> targetTable;
    Value<QString> action;
    Value<QString> recordId;
    Value<QString> payload;
    Value<QDateTime> createdAt;

    // A new queue row; the id is left to the database.
    static SyncQueueCompanion insert(const QString &targetTable, const QString &action, const QString &recordId,
                                     const QString &payload, const QDateTime &createdAt)
    {
        SyncQueueCompanion row;
        row.targetTable = targetTable;
        row.action = action;
        row.recordId = recordId;
        row.payload = payload;
        row.createdAt = createdAt;
        return row;
    }
};

class SyncQueueTable : public storage::Table<SyncQueueTable, LocalSyncQueueItem, SyncQueueCompanion>
{
public:
    explicit SyncQueueTable(const QString &alias = {})
        : Table("sync_queue", "LocalSyncQueueItem", "SyncQueueCompanion", alias)
    {
    }

    Col<qint64> id{this, "id", &Row::id, &Changes::id, {.autoIncrement = true}};
    Col<QString> targetTable{this, "target_table", &Row::targetTable, &Changes::targetTable};
    Col<QString> action{this, "action", &Row::action, &Changes::action};
    Col<QString> recordId{this, "record_id", &Row::recordId, &Changes::recordId};
    Col<QString> payload{this, "payload", &Row::payload, &Changes::payload, {.json = true}};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};

    // Every queued change, oldest first: the order in which they are pushed.
    storage::Select<SyncQueueTable> inQueueOrder() const { return select().orderBy({id.asc()}); }
};
