/*
 * Prepares a push pass: reads the queue with its owners, turns stored values into those to send,
 * and tells which rows must wait. HeldRecords is filled through hold() as rows are held back;
 * holds() then finds later rows of the same record, and namesHeldCreation() finds rows that refer
 * to a record not yet created.
 */
#include "sync/PushQueue.h"

#include "storage/AppDatabase.h"

#include <QJsonArray>

namespace {

bool isBlankKeeping(const QString &targetTable)
{
    return targetTable == QLatin1StringView("business_settings") || targetTable == QLatin1StringView("locations");
}

// The records a queued row names by their id, by the table that creates them:
// a row naming a record whose creation waits (set aside, or not yet through)
// waits too, since the backend would refuse it for the missing record.
const QList<std::pair<QString, QString>> &namedRecordKeys()
{
    static const QList<std::pair<QString, QString>> keys{
        {QStringLiteral("listing_id"), QStringLiteral("listings")},
        {QStringLiteral("category_id"), QStringLiteral("categories")},
        {QStringLiteral("location_id"), QStringLiteral("locations")},
        {QStringLiteral("business_customer_id"), QStringLiteral("business_customers")},
    };
    return keys;
}

// The separator keeps table and id apart: without it, "ab" with "c" and "a" with "bc" would give
// the same key.
QString recordKey(const QString &table, const QString &recordId) { return table + QChar(0x1f) + recordId; }

} // namespace

namespace PushQueue {

QCoro::Task<Snapshot> read(AppDatabase &database)
{
    co_await SyncQueueOwners::ensureTable(database);
    // Runs before the owners are read, so that the snapshot carries none for rows already sent.
    co_await SyncQueueOwners::forgetSent(database);
    Snapshot snapshot;
    snapshot.rows = co_await database.get(database.syncQueue().inQueueOrder());
    snapshot.owners = co_await SyncQueueOwners::all(database);
    co_return snapshot;
}

Payload cleanForSend(const QString &targetTable, const QString &action, const Payload &stored)
{
    const bool keepNulls = action == QLatin1StringView("UPDATE");
    const bool keepBlanks = isBlankKeeping(targetTable);
    Payload cleaned;
    for (const auto &[key, value] : stored.entries()) {
        QJsonValue sent = value;
        if (value.isString()) {
            const QString text = value.toString();
            const QString trimmed = text.trimmed();
            // A blank becomes null first and the null rule below decides: two spaces are left out
            // of an INSERT but sent as null in an UPDATE. Where blanks are kept, they go out as an
            // empty text. Texts inside nested lists or objects are not touched.
            if (trimmed.isEmpty() && !keepBlanks)
                sent = QJsonValue(QJsonValue::Null);
            else if (trimmed.size() != text.size())
                sent = QJsonValue(trimmed);
        }
        if (sent.isNull() && !keepNulls)
            continue;
        cleaned.set(key, sent);
    }
    return cleaned;
}

bool HeldRecords::holds(const LocalSyncQueueItem &row) const
{
    return records.contains(recordKey(row.targetTable, row.recordId));
}

void HeldRecords::hold(const LocalSyncQueueItem &row)
{
    records.insert(recordKey(row.targetTable, row.recordId));
    // A held update or delete blocks just the rows of its own record; a held creation also blocks
    // the rows that name it.
    if (row.action == QLatin1StringView("INSERT"))
        creations.insert(recordKey(row.targetTable, row.recordId));
}

bool HeldRecords::namesHeldCreation(const QJsonObject &values) const
{
    if (creations.isEmpty())
        return false;
    for (const auto &[key, table] : namedRecordKeys()) {
        const QJsonValue id = values.value(key);
        if (id.isString() && creations.contains(recordKey(table, id.toString())))
            return true;
    }
    // A sale names its listings inside the cart lines, not at the top level: while the creation of
    // listing L1 is held, a sale with one line for L1 waits whole. Without cart_items the list is
    // empty and nothing matches.
    const QJsonArray lines = values.value(QStringLiteral("cart_items")).toArray();
    for (const QJsonValue &line : lines) {
        const QJsonValue id = line.toObject().value(QStringLiteral("listing_id"));
        if (id.isString() && creations.contains(recordKey(QStringLiteral("listings"), id.toString())))
            return true;
    }
    return false;
}

} // namespace PushQueue
