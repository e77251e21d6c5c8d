#pragma once

#include "storage/BusinessCustomersTable.h"
#include "storage/BusinessSettingsTable.h"
#include "storage/CategoryTables.h"
#include "storage/InventoryLedgerTable.h"
#include "storage/ListingsTable.h"
#include "storage/LocationsTable.h"
#include "storage/OrderTables.h"
#include "storage/StaffTable.h"
#include "storage/SuppliersTable.h"
#include "storage/SyncQueueTable.h"

#include <QList>

namespace storage {

// The version this build writes into SQLite's user_version field.
constexpr int schemaVersion = 16;

// The fifteen typed tables in the order a new file creates them (the change
// queue's two side tables follow them: storage/SyncQueueSideTables.h).
const QList<const TableInfo *> &schemaTables();

} // namespace storage
