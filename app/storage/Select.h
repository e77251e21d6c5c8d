#pragma once

#include "storage/Column.h"
#include "storage/Connection.h"
#include "storage/Expr.h"
#include "storage/Statement.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <optional>

namespace storage {

// Anything the database can run and watch: it names the tables it reads and
// runs on the worker's connection. Select<T> is one; joined reads are others.
template<class Q>
concept Query = std::copy_constructible<Q> && requires(const Q &query, Connection &connection) {
    typename Q::Result;
    { query.tables() } -> std::convertible_to<QStringList>;
    { query.run(connection) } -> std::same_as<typename Q::Result>;
};

// A typed select on one table, a value that can be refined, run and watched:
//
//     const auto &t = db.listings();
//     auto rows = co_await db.get(t.select().where(t.businessId == id).orderBy({t.name.asc()}));
template<class T>
class Select
{
public:
    using Table = T;
    using Row = typename T::Row;
    using Result = QList<Row>;

    explicit Select(const T &table)
        : m_table(&table)
    {
    }

    // Adds a condition; several are joined with AND.
    Select where(const Expr &condition) const
    {
        Select copy = *this;
        copy.m_where = m_where && condition;
        return copy;
    }
    Select orderBy(QList<OrderingTerm> terms) const
    {
        Select copy = *this;
        copy.m_order = std::move(terms);
        return copy;
    }
    Select limit(int count, int offset = 0) const
    {
        Select copy = *this;
        copy.m_limit = count;
        copy.m_offset = offset;
        return copy;
    }

    const T &table() const { return *m_table; }
    QStringList tables() const { return {m_table->actualTableName()}; }

    Statement statement() const
    {
        Statement s;
        s.sql = QStringLiteral("SELECT ") + m_table->selectList() + QStringLiteral(" FROM ")
                + quoted(m_table->actualTableName());
        if (m_table->aliasedName() != m_table->actualTableName())
            s.sql += u' ' + quoted(m_table->aliasedName());
        if (!m_where.isEmpty()) {
            s.sql += QStringLiteral(" WHERE ") + m_where.sql();
            s.binds = m_where.binds();
        }
        if (!m_order.isEmpty()) {
            QStringList terms;
            for (const OrderingTerm &term : m_order)
                terms.append(term.sql);
            s.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        if (m_limit >= 0) {
            s.sql += QStringLiteral(" LIMIT ? OFFSET ?");
            s.binds << qint64(m_limit) << qint64(m_offset);
        }
        return s;
    }

    Result run(Connection &connection) const
    {
        Result rows;
        connection.query(statement(), [&](const ResultRow &row) { rows.append(m_table->map(row)); });
        return rows;
    }

    // ---- following a result row by row ----
    // A result can be brought up to date by reading only the rows a commit
    // changed when nothing but those rows can have changed in it: no limit
    // (a row leaving would let another in) and an order by plain columns.

    struct RowState
    {
        Row row;
        bool matches = false; // passes the select's condition
    };

    bool followsRows() const
    {
        return m_limit < 0
            && std::all_of(m_order.cbegin(), m_order.cend(), [this](const OrderingTerm &t) {
                   return t.column && t.column->tableName() == m_table->aliasedName();
               });
    }

    // The rows of the table with these rowids as they are now, each with
    // whether this select would list it. Rows that are gone are missing.
    QList<RowState> runRows(Connection &connection, const QList<qint64> &rowIds) const
    {
        Statement s;
        s.sql = QStringLiteral("SELECT ") + m_table->selectList() + QStringLiteral(", COALESCE((")
                + (m_where.isEmpty() ? QStringLiteral("1") : m_where.sql()) + QStringLiteral("), 0) AS ")
                + quoted(QStringLiteral("select_matches")) + QStringLiteral(" FROM ")
                + quoted(m_table->actualTableName());
        if (m_table->aliasedName() != m_table->actualTableName())
            s.sql += u' ' + quoted(m_table->aliasedName());
        s.binds = m_where.binds();
        QStringList marks;
        for (qint64 id : rowIds) {
            marks << QStringLiteral("?");
            s.binds << id;
        }
        s.sql += QStringLiteral(" WHERE rowid IN (") + marks.join(u',') + u')';
        QList<RowState> states;
        connection.query(s, [&](const ResultRow &row) {
            const QVariant *matches = row.find(QStringLiteral("select_matches"));
            states.append({m_table->map(row), matches && matches->toLongLong() != 0});
        });
        return states;
    }

    // Brings `rows`, a result of this select, up to date with `now` (rows of
    // its table as runRows gave them) where that keeps it exact: a row that
    // is listed and still matches, with the same values in the ordering
    // columns, is replaced where it stands; a row neither listed nor matching
    // is left out. Gives the positions that changed; nothing, with `rows`
    // left as it was, when a row joins, leaves or moves: then the select is
    // run again whole.
    std::optional<QList<int>> applyInPlace(Result &rows, const QList<RowState> &now) const
    {
        const QList<const ColumnInfo *> key = m_table->primaryKey();
        if (key.isEmpty())
            return std::nullopt;
        const auto sameKey = [&](const Row &a, const Row &b) {
            return std::all_of(key.cbegin(), key.cend(), [&](const ColumnInfo *c) {
                return m_table->valueOf(a, c) == m_table->valueOf(b, c);
            });
        };
        QList<std::pair<int, const Row *>> replaced;
        for (const RowState &state : now) {
            const auto listed = std::find_if(rows.cbegin(), rows.cend(), [&](const Row &r) { return sameKey(r, state.row); });
            if (listed == rows.cend()) {
                if (state.matches)
                    return std::nullopt;
                continue;
            }
            if (!state.matches)
                return std::nullopt;
            for (const OrderingTerm &term : m_order) {
                if (m_table->valueOf(*listed, term.column) != m_table->valueOf(state.row, term.column))
                    return std::nullopt;
            }
            if (!m_table->equal(*listed, state.row))
                replaced.append({int(listed - rows.cbegin()), &state.row});
        }
        QList<int> changed;
        for (const auto &[at, row] : replaced) {
            rows[at] = *row;
            changed.append(at);
        }
        return changed;
    }

private:
    const T *m_table;
    Expr m_where;
    QList<OrderingTerm> m_order;
    int m_limit = -1;
    int m_offset = 0;
};

} // namespace storage
