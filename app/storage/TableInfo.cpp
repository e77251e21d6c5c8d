/*
 * Builds the SQL text and the checks that need just a table's column list, not its row type. The
 * methods walk m_columns in declaration order, and verify also relies on the assignments being in
 * that same order. Generated statements are kept in a map guarded by a mutex, so const calls from
 * several threads can share them.
 */
#include "storage/TableInfo.h"

#include <QMutexLocker>
#include <QStringList>

namespace storage {

TableInfo::TableInfo(const char *name, const char *rowClass, const char *changesClass, const QString &alias)
    : m_name(QString::fromLatin1(name))
    , m_alias(alias)
    , m_rowClass(QString::fromLatin1(rowClass))
    , m_changesClass(QString::fromLatin1(changesClass))
{
}

const ColumnInfo *TableInfo::columnNamed(QStringView sqlName) const
{
    for (const ColumnInfo *column : m_columns) {
        if (column->name() == sqlName)
            return column;
    }
    return nullptr;
}

QList<const ColumnInfo *> TableInfo::primaryKey() const
{
    QList<const ColumnInfo *> key;
    for (const ColumnInfo *column : m_columns) {
        if (column->isPrimaryKey())
            key.append(column);
    }
    return key;
}

// A table has one primary key, so the closing PRIMARY KEY clause is left out as soon as one column
// is auto-increment. Otherwise the key columns are listed there, which also allows a key of
// several columns.
QString TableInfo::createTableStatement() const
{
    QStringList parts;
    bool keyInColumn = false;
    for (const ColumnInfo *column : m_columns) {
        parts.append(column->definition());
        keyInColumn = keyInColumn || column->isAutoIncrement();
    }
    QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(m_name) + QStringLiteral(" (")
            + parts.join(QStringLiteral(", "));
    if (!keyInColumn) {
        QStringList key;
        for (const ColumnInfo *column : primaryKey())
            key.append(quoted(column->name()));
        text += QStringLiteral(", PRIMARY KEY (") + key.join(QStringLiteral(", ")) + u')';
    }
    return text + QStringLiteral(");");
}

QString TableInfo::selectList(const QString &prefix) const
{
    QStringList parts;
    for (const ColumnInfo *column : m_columns) {
        QString part = column->qualifiedName();
        if (!prefix.isEmpty())
            part += QStringLiteral(" AS ") + quoted(prefix + u'.' + column->name());
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

// Walks columns and values side by side. With columns 0, 1, 2 and values for 0 and 2, column 1
// finds value 2 waiting, counts as absent, and next stays put until column 2. A value out of
// column order would block the ones behind it. Absent columns matter only when inserting.
VerificationResult TableInfo::verify(const Assignments &values, bool isInserting) const
{
    VerificationResult result;
    qsizetype next = 0;
    for (const ColumnInfo *column : m_columns) {
        const bool present = next < values.size() && values[next].column->index() == column->index();
        if (present) {
            if (!values[next].value.isValid() && !column->isNullable())
                result.add(column->fieldName(), VerificationResult::notNullableMessage);
            ++next;
        } else if (isInserting && column->isRequiredOnInsert()) {
            result.add(column->fieldName(), VerificationResult::requiredMessage);
        }
    }
    return result;
}

ColumnMap TableInfo::columnMap(const Assignments &values) const
{
    ColumnMap map;
    map.reserve(values.size());
    for (const Assignment &value : values)
        map.append({value.column->name(), value.value});
    return map;
}

// The text from build must depend on nothing but the shape and the mask, since later calls with
// the same key get the first result. build runs with the mutex held, so it must not call cachedSql
// on the same table: QMutex is not recursive and the thread would deadlock.
QString TableInfo::cachedSql(int shape, quint64 columnMask, const std::function<QString()> &build) const
{
    const QPair<int, quint64> key(shape, columnMask);
    QMutexLocker lock(&m_sqlMutex);
    auto it = m_sql.constFind(key);
    if (it == m_sql.cend())
        it = m_sql.insert(key, build());
    return *it;
}

} // namespace storage
