/*
 * Builds and runs one joined select that gives a business's restocks together with the listing,
 * supplier and staff member they name. The column list, the joins and the row mapping share the
 * same table names, so a row is unpacked with the prefixes it was selected under. tables() names
 * the same four tables for a watcher, and run() does the reading on the connection it is handed.
 */
#include "storage/InventoryLedgerTable.h"

#include "storage/Connection.h"

QStringList RestockHistoryQuery::tables() const
{
    // The joined tables count too: a renamed supplier must refresh a watched history although no
    // ledger row changed.
    return {InventoryLedgerTable::instance().actualTableName(), ListingsTable::instance().actualTableName(),
            SuppliersTable::instance().actualTableName(), StaffTable::instance().actualTableName()};
}

RestockHistoryQuery::Result RestockHistoryQuery::run(storage::Connection &connection) const
{
    using storage::quoted;
    const auto &ledger = InventoryLedgerTable::instance();
    const auto &listings = ListingsTable::instance();
    const auto &suppliers = SuppliersTable::instance();
    const auto &staff = StaffTable::instance();

    // selectList() and the mappers below must get the same prefix, since several of these tables
    // have columns called id and business_id.
    const QString prefixL = ledger.actualTableName();
    // Outer joins keep a restock whose supplier or staff id is null; inner joins would drop it
    // from the history.
    const QString sql = QStringLiteral("SELECT ") + ledger.selectList(prefixL) + QStringLiteral(", ")
            + listings.selectList(listings.actualTableName()) + QStringLiteral(", ")
            + suppliers.selectList(suppliers.actualTableName()) + QStringLiteral(", ")
            + staff.selectList(staff.actualTableName()) + QStringLiteral(" FROM ") + quoted(prefixL)
            + QStringLiteral(" LEFT OUTER JOIN ") + quoted(listings.actualTableName()) + QStringLiteral(" ON ")
            + listings.id.qualifiedName() + QStringLiteral(" = ") + ledger.listingId.qualifiedName()
            + QStringLiteral(" LEFT OUTER JOIN ") + quoted(suppliers.actualTableName()) + QStringLiteral(" ON ")
            + suppliers.id.qualifiedName() + QStringLiteral(" = ") + ledger.supplierId.qualifiedName()
            + QStringLiteral(" LEFT OUTER JOIN ") + quoted(staff.actualTableName()) + QStringLiteral(" ON ")
            + staff.id.qualifiedName() + QStringLiteral(" = ") + ledger.staffId.qualifiedName();
    // The values travel through binds() and not in the SQL text.
    const storage::Expr where = ledger.businessId == m_businessId && ledger.type == LedgerType::restock;

    Result entries;
    connection.query({sql + QStringLiteral(" WHERE ") + where.sql() + QStringLiteral(" ORDER BY ")
                              + ledger.createdAt.desc().sql,
                      where.binds(),
                      {}},
                     [&](const storage::ResultRow &row) {
                         entries.append({ledger.map(row, prefixL),
                                         listings.mapJoined(row, listings.actualTableName()),
                                         suppliers.mapJoined(row, suppliers.actualTableName()),
                                         staff.mapJoined(row, staff.actualTableName())});
                     });
    return entries;
}
