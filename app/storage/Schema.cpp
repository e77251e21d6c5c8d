/*
 * Gathers the table singletons into the list that SchemaMigrator walks, front to back, to create
 * the tables of a new file.
 */
#include "storage/Schema.h"

namespace storage {

const QList<const TableInfo *> &schemaTables()
{
    // Upgrades don't read this list: a table added here reaches existing files only through a step
    // in upgradeLadder.
    static const QList<const TableInfo *> tables{
            &ListingsTable::instance(),
            &CategoriesTable::instance(),
            &SubcategoriesTable::instance(),
            &InventoryLedgerTable::instance(),
            &LocationsTable::instance(),
            &StaffTable::instance(),
            &SuppliersTable::instance(),
            &SyncQueueTable::instance(),
            &GlobalCategoriesTable::instance(),
            &GlobalSubcategoriesTable::instance(),
            &BusinessCustomersTable::instance(),
            &OrdersTable::instance(),
            &SubOrdersTable::instance(),
            &OrderItemsTable::instance(),
            &BusinessSettingsTable::instance(),
    };
    return tables;
}

} // namespace storage
