/*
 * Creates the two side tables of the change queue and brings an existing owner table up to the
 * present set of columns. createOrComplete runs the steps in a fixed order: create the owner
 * table, add what it lacks, correct old statuses, then create the journal. Running it again
 * changes nothing that is already complete.
 */
#include "storage/SyncQueueSideTables.h"

#include "storage/Connection.h"

namespace storage::SyncQueueSideTables {

namespace {

struct AddedColumn
{
    const char *name;
    // Must match the column in ownerCreateStatement, or new and upgraded databases would differ.
    // SQLite adds a NOT NULL column only with a non-null default, hence the DEFAULT parts.
    const char *definition;
};

// The owner table's columns that older builds did not create.
const AddedColumn addedOwnerColumns[] = {
        {"status", "\"status\" TEXT NOT NULL DEFAULT 'QUEUED'"},
        {"set_aside_at", "\"set_aside_at\" INTEGER NULL"},
        {"tries", "\"tries\" INTEGER NOT NULL DEFAULT 0"},
};

// The query yields 1 when the column is there and no row otherwise, which shows as an invalid
// value.
bool columnExists(Connection &connection, const QString &table, const QString &column)
{
    return connection
            .scalar({QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column}, {}})
            .isValid();
}

} // namespace

QString ownerCreateStatement()
{
    // "set_aside" holds the backend's message while the row is set aside.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_queue_owner\" ("
                          "\"queue_id\" INTEGER NOT NULL PRIMARY KEY, "
                          "\"business_id\" TEXT NULL, \"user_id\" TEXT NULL, \"set_aside\" TEXT NULL, "
                          "\"status\" TEXT NOT NULL DEFAULT 'QUEUED', \"set_aside_at\" INTEGER NULL, "
                          "\"tries\" INTEGER NOT NULL DEFAULT 0)");
}

// queue_id is not unique here, and AUTOINCREMENT keeps the id of a removed entry from being used
// again. A column added to this text would not reach a journal that already exists.
QString journalCreateStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_queue_journal\" ("
                          "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                          "\"queue_id\" INTEGER NOT NULL, \"target_table\" TEXT NOT NULL, \"action\" TEXT NOT NULL, "
                          "\"record_id\" TEXT NOT NULL, \"payload\" TEXT NOT NULL, \"queued_at\" INTEGER NOT NULL, "
                          "\"business_id\" TEXT NULL, \"user_id\" TEXT NULL, \"message\" TEXT NULL, "
                          "\"tries\" INTEGER NOT NULL DEFAULT 0, \"description\" TEXT NULL, "
                          "\"discarded_by\" TEXT NULL, \"discarded_at\" INTEGER NOT NULL)");
}

void createOrComplete(Connection &connection)
{
    connection.execute(ownerCreateStatement());
    // CREATE TABLE IF NOT EXISTS leaves an older table as it is, and ADD COLUMN fails on a column
    // that exists, so each one is looked up first. A freshly created table has them all.
    for (const AddedColumn &column : addedOwnerColumns) {
        if (!columnExists(connection, ownerTable, QString::fromLatin1(column.name)))
            connection.execute(QStringLiteral("ALTER TABLE \"sync_queue_owner\" ADD COLUMN ")
                               + QString::fromLatin1(column.definition));
    }
    // A row an older build set aside (a sale whose order was gone) keeps
    // its reason and now says so in its status.
    connection.execute(QStringLiteral("UPDATE \"sync_queue_owner\" SET \"status\" = 'SET_ASIDE' "
                                      "WHERE \"set_aside\" IS NOT NULL AND \"status\" = 'QUEUED'"));
    connection.execute(journalCreateStatement());
}

} // namespace storage::SyncQueueSideTables
