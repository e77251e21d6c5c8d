#pragma once

#include "storage/Column.h"
#include "storage/DatabaseError.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>

namespace storage {

// A value bound to a column by a write.
struct Assignment
{
    const ColumnInfo *column;
    QVariant value;
};
using Assignments = QList<Assignment>; // in column order

// A column name and its value, as toColumns gives them.
using ColumnMap = QList<QPair<QString, QVariant>>;

// What every table object knows regardless of its row type: names, columns in
// declaration order, the definition text and verification.
class TableInfo
{
public:
    TableInfo(const TableInfo &) = delete;
    TableInfo &operator=(const TableInfo &) = delete;
    virtual ~TableInfo() = default;

    // The table name, alias or not ("listings").
    const QString &actualTableName() const { return m_name; }
    // The alias if one is set, else the table name.
    const QString &aliasedName() const { return m_alias.isEmpty() ? m_name : m_alias; }
    const QList<const ColumnInfo *> &columns() const { return m_columns; }
    const ColumnInfo *columnNamed(QStringView sqlName) const;
    QList<const ColumnInfo *> primaryKey() const;
    // CREATE TABLE IF NOT EXISTS "name" (...);
    QString createTableStatement() const;

    // Every column for a SELECT list; with a prefix each is named "prefix.column"
    // so that joined tables can be told apart.
    QString selectList(const QString &prefix = {}) const;
    VerificationResult verify(const Assignments &values, bool isInserting) const;
    ColumnMap columnMap(const Assignments &values) const;

    // SQL texts depend only on which columns a statement writes: each is built
    // once per shape and reused, which also lets the worker reuse its prepared
    // statement.
    QString cachedSql(int shape, quint64 columnMask, const std::function<QString()> &build) const;

protected:
    TableInfo(const char *name, const char *rowClass, const char *changesClass, const QString &alias);

    void adopt(const ColumnInfo *column) { m_columns.append(column); }
    const QString &rowClassName() const { return m_rowClass; }
    const QString &changesClassName() const { return m_changesClass; }

private:
    QString m_name;
    QString m_alias;
    QString m_rowClass;
    QString m_changesClass;
    QList<const ColumnInfo *> m_columns;
    mutable QMutex m_sqlMutex;
    mutable QHash<QPair<int, quint64>, QString> m_sql;
};

} // namespace storage
