#pragma once

#include "storage/Statement.h"
#include "storage/Table.h"

#include <QList>

// Builds the write statements of the typed layer. Values are verified here,
// before anything reaches the worker, and are always bound.

namespace storage {

enum class InsertMode {
    Insert,
    InsertOrReplace,
    // Insert, or on a clash of the primary key update the written columns from
    // the incoming row, which SQL names "excluded".
    InsertOrUpdate,
};

namespace statements {

// Statement shapes whose SQL text depends only on the written columns.
enum Shape { InsertShape, InsertOrReplaceShape, InsertOrUpdateShape, UpdateShape, ReplaceShape };

quint64 columnMask(const Assignments &values);
QVariantList boundValues(const Assignments &values);
QString targetOf(const TableInfo &table);

QString insertSql(const TableInfo &table, const Assignments &values, InsertMode mode);
QString upsertSql(const TableInfo &table, const Assignments &values, const TableInfo &excluded);
QString updateSetSql(const TableInfo &table, const Assignments &values);

Statement update(const TableInfo &table, const Assignments &values, const Expr &where);
Statement replace(const TableInfo &table, const Assignments &values);
Statement increment(const TableInfo &table, const ColumnInfo &column, const QVariant &delta, const Expr &where);
Statement remove(const TableInfo &table, const Expr &where);

} // namespace statements

// V is the table's row record or change set.
template<class T, class V>
Statement insertStatement(const T &table, const V &values, InsertMode mode)
{
    using namespace statements;
    const Assignments written = table.writtenBy(values);
    table.verifyOrThrow(values, written, true);
    const int shape = mode == InsertMode::Insert ? InsertShape
            : mode == InsertMode::InsertOrReplace ? InsertOrReplaceShape
                                                  : InsertOrUpdateShape;
    QString sql = table.cachedSql(shape, columnMask(written), [&] {
        if (mode != InsertMode::InsertOrUpdate)
            return insertSql(table, written, mode);
        const auto excluded = table.createAlias(QStringLiteral("excluded"));
        return upsertSql(table, written, *excluded);
    });
    return {std::move(sql), boundValues(written), table.actualTableName()};
}

// Writes the present slots of the change set into the matching rows. A change
// set without any present slot gives an empty statement: nothing is written.
template<class T>
Statement updateStatement(const T &table, const typename T::Changes &changes, const Expr &where)
{
    const Assignments written = table.writtenBy(changes);
    table.verifyOrThrow(changes, written, false);
    return statements::update(table, written, where);
}

// Replaces the whole row with the same key: null fields overwrite with NULL.
// The row must meet the same rules as an insert.
template<class T>
Statement replaceStatement(const T &table, const typename T::Row &row)
{
    table.verifyOrThrow(row, table.writtenBy(row), true);
    return statements::replace(table, table.assignments(row, false));
}

// column = column + delta, in one statement, so concurrent counters never lose
// an update.
template<class T, class C>
Statement incrementStatement(const T &table, const C &column, const typename C::Plain &delta, const Expr &where)
{
    static_assert(std::is_arithmetic_v<typename C::Plain>, "only numbers can be incremented");
    return statements::increment(table, column, C::Traits::toSql(delta), where);
}

// Several writes sent to the worker together and run as one unit: all of them
// or none. This is the fast path for bulk writes.
class Batch
{
public:
    template<class T, class V>
    void insert(const T &table, const V &values)
    {
        add(insertStatement(table, values, InsertMode::Insert));
    }
    template<class T, class V>
    void insertOrReplace(const T &table, const V &values)
    {
        add(insertStatement(table, values, InsertMode::InsertOrReplace));
    }
    template<class T, class V>
    void insertOnConflictUpdate(const T &table, const V &values)
    {
        add(insertStatement(table, values, InsertMode::InsertOrUpdate));
    }
    template<class T>
    void update(const T &table, const typename T::Changes &changes, const Expr &where)
    {
        add(updateStatement(table, changes, where));
    }
    template<class T>
    void replace(const T &table, const typename T::Row &row)
    {
        add(replaceStatement(table, row));
    }
    template<class T, class C>
    void increment(const T &table, const C &column, const typename C::Plain &delta, const Expr &where)
    {
        add(incrementStatement(table, column, delta, where));
    }
    void deleteWhere(const TableInfo &table, const Expr &where) { add(statements::remove(table, where)); }
    void deleteAll(const TableInfo &table) { add(statements::remove(table, {})); }
    // A statement written out in SQL (its values bound, never spliced in).
    void statement(Statement statement) { add(std::move(statement)); }

    const QList<Statement> &statements() const { return m_statements; }

private:
    void add(Statement statement)
    {
        if (!statement.isEmpty())
            m_statements.append(std::move(statement));
    }

    QList<Statement> m_statements;
};

} // namespace storage
