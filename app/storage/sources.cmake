list(APPEND TRADVALE_SOURCES
    storage/AppDatabase.h storage/AppDatabase.cpp
    storage/BusinessCustomersTable.h
    storage/BusinessSettingsTable.h
    storage/CategoryTables.h
    storage/Column.h storage/Column.cpp
    storage/Connection.h storage/Connection.cpp
    storage/DatabaseError.h storage/DatabaseError.cpp
    storage/DatabaseWorker.h storage/DatabaseWorker.cpp
    storage/Expr.h storage/Expr.cpp
    storage/FieldTraits.h storage/FieldTraits.cpp
    storage/InventoryLedgerTable.h storage/InventoryLedgerTable.cpp
    storage/ListingsTable.h
    storage/OfferedListings.h
    storage/LocationsTable.h
    storage/OrderTables.h storage/OrderTables.cpp
    storage/QueryWatch.h storage/QueryWatch.cpp
    storage/ResultRow.h storage/ResultRow.cpp
    storage/RowRecord.h
    storage/Schema.h storage/Schema.cpp
    storage/SchemaMigrator.h storage/SchemaMigrator.cpp
    storage/Select.h
    storage/SqlExecutor.h storage/SqlExecutor.cpp
    storage/StaffTable.h
    storage/Statement.h
    storage/Statements.h storage/Statements.cpp
    storage/SuppliersTable.h
    storage/SyncQueueSideTables.h storage/SyncQueueSideTables.cpp
    storage/SyncQueueTable.h
    storage/Table.h
    storage/TableColumn.h
    storage/TableInfo.h storage/TableInfo.cpp
    storage/Value.h
)
