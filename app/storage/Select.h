#pragma once

#include "storage/Column.h"
#include "storage/Connection.h"
#include "storage/Expr.h"
#include "storage/Statement.h"

#include <QList>
#include <QStringList>

#include <concepts>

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

private:
    const T *m_table;
    Expr m_where;
    QList<OrderingTerm> m_order;
    int m_limit = -1;
    int m_offset = 0;
};

} // namespace storage
