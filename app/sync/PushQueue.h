#pragma once

#include "storage/SyncQueueTable.h"
#include "sync/Payload.h"
#include "sync/SyncQueueOwners.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

class AppDatabase;

// The change queue as a push pass reads it, the values of a row as they are
// sent, and which rows wait behind others.
namespace PushQueue {

// The queue at the start of a pass: its rows in queue order and their owners
// (rows already sent have lost theirs).
struct Snapshot
{
    QList<LocalSyncQueueItem> rows;
    QHash<qint64, SyncQueueOwners::Owner> owners;
};
QCoro::Task<Snapshot> read(AppDatabase &database);

// A row's stored values as they go out: texts trimmed; a blank text, and a
// null, left out (but an update keeps its nulls, and the business settings
// and branches keep their blanks).
Payload cleanForSend(const QString &targetTable, const QString &action, const Payload &stored);

// Which rows of a pass wait: those behind a set-aside or failed row of the
// same record, and those naming a record whose creation waits.
struct HeldRecords
{
    QSet<QString> records;
    QSet<QString> creations;

    bool isEmpty() const { return records.isEmpty(); }
    bool holds(const LocalSyncQueueItem &row) const;
    void hold(const LocalSyncQueueItem &row);
    bool namesHeldCreation(const QJsonObject &values) const;
};

} // namespace PushQueue
