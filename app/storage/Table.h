#pragma once

#include "storage/ResultRow.h"
#include "storage/RowRecord.h"
#include "storage/Select.h"
#include "storage/TableColumn.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace storage {

// The generic engine for one row record and change set: every table operation
// is driven by the column list, so a table class only declares its columns.
template<class RowT, class ChangesT>
class TableOf : public TableInfo
{
public:
    using Row = RowT;
    using Changes = ChangesT;
    template<class T>
    using Col = TableColumn<Row, Changes, T>;

    // Non-nullable fields always; nullable ones when set, or as NULL when
    // skipNulls is false.
    Assignments assignments(const Row &row, bool skipNulls) const
    {
        Assignments result;
        result.reserve(m_fields.size());
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            QVariant value = m_fields[i]->rowSql(row);
            if (skipNulls && !value.isValid() && columns()[i]->isNullable())
                continue;
            result.append({columns()[i], std::move(value)});
        }
        return result;
    }
    // Every present slot, a present null as NULL.
    Assignments assignments(const Changes &changes) const
    {
        Assignments result;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (auto value = m_fields[i]->slotSql(changes))
                result.append({columns()[i], std::move(*value)});
        }
        return result;
    }
    // What a write of these values binds: a row record leaves its nulls to the
    // table's defaults.
    Assignments writtenBy(const Row &row) const { return assignments(row, true); }
    Assignments writtenBy(const Changes &changes) const { return assignments(changes); }

    VerificationResult validateIntegrity(const Row &row, bool isInserting = false) const
    {
        return verify(writtenBy(row), isInserting);
    }
    VerificationResult validateIntegrity(const Changes &changes, bool isInserting = false) const
    {
        return verify(writtenBy(changes), isInserting);
    }
    // Raises the invalid-data error when the values may not be written.
    template<class V>
    void verifyOrThrow(const V &values, const Assignments &written, bool isInserting) const
    {
        const VerificationResult result = verify(written, isInserting);
        if (!result.isValid())
            throw InvalidDataError(toString(values), result);
    }

    // The row record of a result row; a missing or NULL value for a column that
    // cannot be null fails instead of giving a half-filled record.
    Row map(const ResultRow &row, const QString &tablePrefix = {}) const
    {
        Row record;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const ColumnInfo *column = columns()[i];
            const QString key = tablePrefix.isEmpty() ? column->name() : tablePrefix + u'.' + column->name();
            const QVariant *value = row.find(key);
            if (!column->isNullable() && (!value || !value->isValid()))
                throw DatabaseError(QStringLiteral("No value for the column \"%1\" of %2, which cannot be null")
                                            .arg(column->name(), actualTableName()));
            m_fields[i]->setFromSql(record, value ? *value : QVariant());
        }
        return record;
    }
    // The row of an outer-joined table, or nothing when the join found none.
    std::optional<Row> mapJoined(const ResultRow &row, const QString &tablePrefix) const
    {
        for (const ColumnInfo *key : primaryKey()) {
            const QVariant *value = row.find(tablePrefix + u'.' + key->name());
            if (!value || !value->isValid())
                return std::nullopt;
        }
        return map(row, tablePrefix);
    }

    ColumnMap toColumns(const Row &row, bool skipNulls) const { return columnMap(assignments(row, skipNulls)); }
    ColumnMap toColumns(const Changes &changes) const { return columnMap(assignments(changes)); }

    QJsonObject toJson(const Row &row) const
    {
        QJsonObject json;
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            json.insert(columns()[i]->fieldName(), m_fields[i]->rowJson(row));
        return json;
    }

    QString toString(const Row &row) const
    {
        QStringList parts;
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            parts.append(columns()[i]->fieldName() + QStringLiteral(": ") + m_fields[i]->rowText(row));
        return rowClassName() + u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    QString toString(const Changes &changes) const
    {
        QStringList parts;
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            parts.append(columns()[i]->fieldName() + QStringLiteral(": ") + m_fields[i]->slotText(changes));
        if constexpr (requires { changes.rowid; }) {
            parts.append(QStringLiteral("rowid: ")
                         + (changes.rowid.isPresent()
                                    ? QStringLiteral("Value(%1)").arg(changes.rowid.value())
                                    : QStringLiteral("Value.absent()")));
        }
        return changesClassName() + u'(' + parts.join(QStringLiteral(", ")) + u')';
    }

    // Sets one of this table's columns in a row record or a change set from a
    // value of the column's own type (see FieldAccess::setRowValue).
    void setValue(Row &row, const ColumnInfo *column, const QVariant &value) const
    {
        m_fields[column->index()]->setRowValue(row, value);
    }
    void setValue(Changes &changes, const ColumnInfo *column, const QVariant &value) const
    {
        m_fields[column->index()]->setSlotValue(changes, value);
    }

    // The SQL value of one of this table's columns in a row record.
    QVariant valueOf(const Row &row, const ColumnInfo *column) const { return m_fields[column->index()]->rowSql(row); }

    bool equal(const Row &a, const Row &b) const
    {
        for (const auto *field : m_fields) {
            if (!field->rowsEqual(a, b))
                return false;
        }
        return true;
    }
    size_t hash(const Row &row, size_t seed) const
    {
        for (const auto *field : m_fields)
            seed = field->rowHash(row, seed);
        return seed;
    }
    bool equal(const Changes &a, const Changes &b) const
    {
        for (const auto *field : m_fields) {
            if (!field->slotsEqual(a, b))
                return false;
        }
        return true;
    }
    Changes copyWith(const Changes &base, const Changes &overrides) const
    {
        Changes copy = base;
        for (const auto *field : m_fields)
            field->overrideSlot(copy, overrides);
        return copy;
    }

    void adoptColumn(const ColumnInfo *column, const FieldAccess<Row, Changes> *field)
    {
        adopt(column);
        m_fields.append(field);
    }

protected:
    using TableInfo::TableInfo;

private:
    QList<const FieldAccess<Row, Changes> *> m_fields;
};

// The base of each table class (`ListingsTable`): the database's own object is
// `instance()`; `createAlias` gives another object of the same table under an
// alias, whose columns carry the alias.
template<class Self, class RowT, class ChangesT>
class Table : public TableOf<RowT, ChangesT>
{
public:
    static const Self &instance()
    {
        static const Self table;
        return table;
    }

    std::unique_ptr<Self> createAlias(const QString &alias) const { return std::make_unique<Self>(alias); }

    Select<Self> select() const { return Select<Self>(static_cast<const Self &>(*this)); }
    // The same, filtered and ordered: t.select(t.businessId == id, {t.name.asc()})
    Select<Self> select(const Expr &where, QList<OrderingTerm> order = {}) const
    {
        return select().where(where).orderBy(std::move(order));
    }

protected:
    Table(const char *name, const char *rowClass, const char *changesClass, const QString &alias)
        : TableOf<RowT, ChangesT>(name, rowClass, changesClass, alias)
    {
    }
};

// The rows of one business that are not soft-deleted: what every reader of the
// business's own data selects.
template<class T>
Select<T> liveRowsOf(const T &table, const QString &businessId)
{
    return table.select().where(table.businessId == businessId && table.deletedAt.isNull());
}

} // namespace storage
