#include "storage/SchemaMigrator.h"

#include "storage/Connection.h"
#include "storage/DatabaseError.h"
#include "storage/Schema.h"
#include "storage/SyncQueueSideTables.h"

namespace storage {

namespace {

// One rung of the ladder: runs for files older than `runsBelow`; creates the
// table, or adds the listed columns to it.
struct UpgradeStep
{
    int runsBelow;
    const TableInfo *table;
    QList<const char *> addedColumns;
};

QList<UpgradeStep> upgradeLadder()
{
    return {
            {2, &StaffTable::instance(), {"user_name", "user_email", "user_phone"}},
            {3, &GlobalCategoriesTable::instance(), {}},
            {3, &GlobalSubcategoriesTable::instance(), {}},
            {4, &BusinessCustomersTable::instance(), {}},
            {8, &OrdersTable::instance(), {}},
            {8, &SubOrdersTable::instance(), {}},
            {8, &OrderItemsTable::instance(), {}},
            {9, &StaffTable::instance(), {"invite_status"}},
            {10, &InventoryLedgerTable::instance(), {"staff_id"}},
            {11, &BusinessSettingsTable::instance(), {}},
            {12, &InventoryLedgerTable::instance(), {"reason_code"}},
            {13, &BusinessCustomersTable::instance(), {"voucher_code", "voucher_balance"}},
            {14, &ListingsTable::instance(), {"approval_status", "rejection_reason"}},
            {15, &ListingsTable::instance(), {"store_stocks"}},
    };
}

bool columnExists(Connection &connection, const QString &table, const QString &column)
{
    return connection
            .scalar({QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column}, {}})
            .isValid();
}

// A column that is already there (a table created by an earlier rung with its
// current definition, or a half-finished upgrade by an older build) is skipped,
// so every column ends up exactly once.
void addColumn(Connection &connection, const TableInfo &table, const char *name)
{
    const ColumnInfo *column = table.columnNamed(QString::fromLatin1(name));
    Q_ASSERT(column);
    if (columnExists(connection, table.actualTableName(), column->name()))
        return;
    connection.execute(QStringLiteral("ALTER TABLE ") + quoted(table.actualTableName())
                       + QStringLiteral(" ADD COLUMN ") + column->definition());
}

void create(Connection &connection)
{
    for (const TableInfo *table : schemaTables())
        connection.execute(table->createTableStatement());
    SyncQueueSideTables::createOrComplete(connection);
}

void upgrade(Connection &connection, int from)
{
    for (const UpgradeStep &step : upgradeLadder()) {
        if (from >= step.runsBelow)
            continue;
        if (step.addedColumns.isEmpty())
            connection.execute(step.table->createTableStatement());
        for (const char *column : step.addedColumns)
            addColumn(connection, *step.table, column);
    }
    // Version 16: the change queue's owner table (until then made by the
    // sync engine on first use) with the state of each row's sending, and
    // the journal of discarded rows.
    if (from < 16)
        SyncQueueSideTables::createOrComplete(connection);
}

// The stored version. Reading the schema as well makes SQLite check the file
// now: a file that is not a database, or one cut short, fails here rather
// than at some later statement.
int readVersion(Connection &connection)
{
    connection.scalar({QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, {}});
    return connection.scalar({QStringLiteral("PRAGMA user_version"), {}, {}}).toInt();
}

} // namespace

SchemaMigrator::Opened SchemaMigrator::migrate(Connection &connection)
{
    if (migrateSchema(connection)) {
        connection.refuseWrites();
        return Opened::NewerSchema;
    }
    ensureLookupIndexes(connection);
    return connection.isReadOnly() ? Opened::ReadOnlyFile : Opened::Writable;
}

void SchemaMigrator::ensureLookupIndexes(Connection &connection)
{
    // A file written by a newer build may lack the table as we know it, and a
    // read-only file cannot take the index: it only makes look-ups faster, so
    // neither stops the open.
    try {
        if (connection.scalar({QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                               {QStringLiteral("idx_listings_business_barcode")},
                               {}})
                    .isValid())
            return;
        connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_listings_business_barcode "
                                          "ON listings (business_id, barcode)"));
    } catch (const DatabaseError &) {
    }
}

bool SchemaMigrator::migrateSchema(Connection &connection)
{
    int stored = 0;
    try {
        stored = readVersion(connection);
    } catch (const DatabaseError &error) {
        throw DatabaseError(QStringLiteral("The database file could not be read: %1").arg(error.message()),
                            error.sqliteCode());
    }
    if (stored >= schemaVersion)
        return stored > schemaVersion;

    try {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        // Another instance may have upgraded the file while we waited.
        stored = readVersion(connection);
        if (stored < schemaVersion) {
            if (stored == 0)
                create(connection);
            else
                upgrade(connection, stored);
            // A constant of ours, not a value from outside: PRAGMA takes no binds.
            connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        }
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError &error) {
        if (!connection.isAutocommit()) {
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (const DatabaseError &) {
                // The original error is the one worth reporting.
            }
        }
        const QString what = stored == 0 ? QStringLiteral("The new database file could not be set up")
                                         : QStringLiteral("The database file could not be upgraded from version "
                                                          "%1 to %2")
                                                   .arg(stored)
                                                   .arg(schemaVersion);
        throw DatabaseError(what + QStringLiteral(": ") + error.message(), error.sqliteCode());
    }
    // Another instance may also have brought it past this build's version.
    return stored > schemaVersion;
}

} // namespace storage
