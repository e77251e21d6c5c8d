/*
 * Turns column assignments into SQL text with ? marks and pairs it with the values in the same
 * order. Text that depends only on the written columns can be cached under a shape and a column
 * mask, while the WHERE clause is appended afterwards because it differs from call to call. The
 * templates in Statements.h verify row records and change sets before they call in here.
 */
#include "storage/Statements.h"

#include <QStringList>

namespace storage::statements {

namespace {

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QString columnList(const Assignments &values)
{
    QStringList names;
    for (const Assignment &value : values)
        names.append(quoted(value.column->name()));
    return names.join(QStringLiteral(", "));
}

// An empty condition gives no WHERE at all, so the statement then covers the whole table;
// Batch::deleteAll relies on this.
QString whereClause(const Expr &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql();
}

QString insertInto(const TableInfo &table, const Assignments &values, QLatin1StringView verb)
{
    // SQLite accepts no empty column list, so an insert without values needs this form.
    if (values.isEmpty())
        return verb + quoted(table.actualTableName()) + QStringLiteral(" DEFAULT VALUES");
    return verb + quoted(table.actualTableName()) + QStringLiteral(" (") + columnList(values)
            + QStringLiteral(") VALUES (") + placeholders(values.size()) + u')';
}

} // namespace

// Sets one bit per written column: indexes 0, 2 and 3 give 1 + 4 + 8 = 13. An index must stay
// below 64, the width of the mask. The mask loses the order of the columns, yet works as a cache
// key because TableOf::assignments lists them in table order.
quint64 columnMask(const Assignments &values)
{
    quint64 mask = 0;
    for (const Assignment &value : values)
        mask |= quint64(1) << value.column->index();
    return mask;
}

QVariantList boundValues(const Assignments &values)
{
    QVariantList binds;
    binds.reserve(values.size());
    for (const Assignment &value : values)
        binds.append(value.value);
    return binds;
}

// The statement's table, with the alias when the table object has one.
QString targetOf(const TableInfo &table)
{
    QString target = quoted(table.actualTableName());
    if (table.aliasedName() != table.actualTableName())
        target += QStringLiteral(" AS ") + quoted(table.aliasedName());
    return target;
}

QString insertSql(const TableInfo &table, const Assignments &values, InsertMode mode)
{
    return insertInto(table, values,
                      mode == InsertMode::InsertOrReplace ? QLatin1StringView("INSERT OR REPLACE INTO ")
                                                          : QLatin1StringView("INSERT INTO "));
}

QString upsertSql(const TableInfo &table, const Assignments &values, const TableInfo &excluded)
{
    QStringList key;
    for (const ColumnInfo *column : table.primaryKey())
        key.append(quoted(column->name()));
    QStringList updates;
    for (const Assignment &value : values) {
        if (value.column->isPrimaryKey())
            continue;
        // The same column taken from the alias object, so that its qualified name refers to the
        // incoming row.
        const ColumnInfo *incoming = excluded.columns().at(value.column->index());
        updates.append(quoted(value.column->name()) + QStringLiteral(" = ") + incoming->qualifiedName());
    }
    QString sql = insertInto(table, values, QLatin1StringView("INSERT INTO ")) + QStringLiteral(" ON CONFLICT (")
            + key.join(QStringLiteral(", ")) + u')';
    // Only key columns were written, so a clash leaves nothing to update.
    if (updates.isEmpty())
        return sql + QStringLiteral(" DO NOTHING");
    return sql + QStringLiteral(" DO UPDATE SET ") + updates.join(QStringLiteral(", "));
}

QString updateSetSql(const TableInfo &table, const Assignments &values)
{
    QStringList sets;
    for (const Assignment &value : values)
        sets.append(quoted(value.column->name()) + QStringLiteral(" = ?"));
    return QStringLiteral("UPDATE ") + targetOf(table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
}

Statement update(const TableInfo &table, const Assignments &values, const Expr &where)
{
    if (values.isEmpty())
        return {};
    const QString set = table.cachedSql(UpdateShape, columnMask(values),
                                        [&] { return updateSetSql(table, values); });
    // The SET marks precede those of the WHERE, so their values are bound first.
    return {set + whereClause(where), boundValues(values) + where.binds(), table.actualTableName()};
}

// Key columns go into the WHERE and the rest into the SET. The values must include the key:
// without it the condition stays empty and the update would reach the whole table.
Statement replace(const TableInfo &table, const Assignments &values)
{
    Assignments set;
    Expr byKey;
    for (const Assignment &value : values) {
        if (value.column->isPrimaryKey())
            byKey = byKey && Expr(value.column->qualifiedName() + QStringLiteral(" = ?"), {value.value});
        else
            set.append(value);
    }
    return update(table, set, byKey);
}

// The delta is bound ahead of the condition's values, as its mark comes first. A delta of 2 turns
// 5 into 7, while a NULL stays NULL.
Statement increment(const TableInfo &table, const ColumnInfo &column, const QVariant &delta, const Expr &where)
{
    const QString name = quoted(column.name());
    return {QStringLiteral("UPDATE ") + targetOf(table) + QStringLiteral(" SET ") + name + QStringLiteral(" = ")
                    + name + QStringLiteral(" + ?") + whereClause(where),
            QVariantList{delta} + where.binds(), table.actualTableName()};
}

Statement remove(const TableInfo &table, const Expr &where)
{
    return {QStringLiteral("DELETE FROM ") + targetOf(table) + whereClause(where), where.binds(),
            table.actualTableName()};
}

} // namespace storage::statements
