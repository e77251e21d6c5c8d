#pragma once

#include "storage/TableInfo.h"

#include <QJsonObject>

namespace storage {

// The operations every row record offers, delegated to its table's engine.
template<class Self, class TableT>
struct RowRecord
{
    // Column name to the value to bind, in column order.
    ColumnMap toColumns(bool skipNulls) const { return table().toColumns(self(), skipNulls); }
    // Field name to JSON value: date-times as milliseconds since the epoch,
    // enums by name.
    QJsonObject toJson() const { return table().toJson(self()); }
    QString toString() const { return table().toString(self()); }
    size_t hashCode() const { return table().hash(self(), 0); }

    friend bool operator==(const Self &a, const Self &b) { return TableT::instance().equal(a, b); }
    friend size_t qHash(const Self &row, size_t seed = 0) { return TableT::instance().hash(row, seed); }

private:
    static const TableT &table() { return TableT::instance(); }
    const Self &self() const { return static_cast<const Self &>(*this); }
};

// The operations every change set offers, delegated to its table's engine.
template<class Self, class TableT>
struct ChangeSet
{
    // Every present slot; the flag is accepted for symmetry with row records
    // and has no effect.
    ColumnMap toColumns(bool skipNulls = false) const
    {
        Q_UNUSED(skipNulls);
        return table().toColumns(self());
    }
    QString toString() const { return table().toString(self()); }
    // A copy in which each present slot of `overrides` replaces the old one:
    //     changes.copyWith({.id = newId, .updatedAt = now})
    Self copyWith(const Self &overrides) const { return table().copyWith(self(), overrides); }

    friend bool operator==(const Self &a, const Self &b) { return TableT::instance().equal(a, b); }

private:
    static const TableT &table() { return TableT::instance(); }
    const Self &self() const { return static_cast<const Self &>(*this); }
};

} // namespace storage
