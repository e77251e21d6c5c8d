#pragma once

#include "storage/Expr.h"
#include "storage/FieldTraits.h"

#include <QString>
#include <QVariant>

namespace storage {

// What a column declaration may add to its type: the key, JSON text, an SQL
// default. Defaults are SQL constants in the table definition; nothing is filled
// in on the client side.
struct ColumnOptions
{
    bool primaryKey = false;
    bool autoIncrement = false; // INTEGER PRIMARY KEY AUTOINCREMENT, assigned by SQLite
    bool json = false;          // a JSON document kept as text
    QVariant defaultValue;      // QString, bool, qint64/int or double; invalid when none
};

// Quotes an SQL identifier ("name").
QString quoted(const QString &identifier);

// One column of a table object: its SQL name, the name of its row field, the
// table (or alias) it belongs to, its kind and constraints.
class ColumnInfo
{
public:
    ColumnInfo(const ColumnInfo &) = delete;
    ColumnInfo &operator=(const ColumnInfo &) = delete;

    const QString &name() const { return m_name; }
    // The row record field: the SQL name in camelCase (business_id is businessId).
    const QString &fieldName() const { return m_fieldName; }
    // The alias when the table object has one, else the table name.
    const QString &tableName() const { return m_tableName; }
    const QString &actualTableName() const { return m_actualTableName; }
    // "table"."column", as expressions name it.
    const QString &qualifiedName() const { return m_qualifiedName; }
    // Position in the table's column list.
    int index() const { return m_index; }

    ValueKind kind() const { return m_kind; }
    QString sqlType() const;
    bool isNullable() const { return m_nullable; }
    bool isPrimaryKey() const { return m_options.primaryKey || m_options.autoIncrement; }
    bool isAutoIncrement() const { return m_options.autoIncrement; }
    bool hasDefault() const { return m_options.defaultValue.isValid(); }
    // The SQL default as declared; invalid when none.
    const QVariant &defaultValue() const { return m_options.defaultValue; }
    QString defaultLiteral() const;
    QString extraConstraint() const;
    // Not nullable, no SQL default and not assigned by SQLite.
    bool isRequiredOnInsert() const { return !m_nullable && !hasDefault() && !isAutoIncrement(); }
    // The text of this column in a table definition or an ADD COLUMN.
    QString definition() const;

    Expr isNull() const;
    Expr isNotNull() const;
    // This column's value is one of the values of `other` in the rows matching `where`.
    Expr isInColumn(const ColumnInfo &other, const Expr &where = {}) const;
    Expr isNotInColumn(const ColumnInfo &other, const Expr &where = {}) const;
    OrderingTerm asc() const { return {m_qualifiedName + QStringLiteral(" ASC"), this}; }
    OrderingTerm desc() const { return {m_qualifiedName + QStringLiteral(" DESC"), this}; }

protected:
    ColumnInfo(const QString &tableName, const QString &actualTableName, int index, const char *name,
               ValueKind kind, bool nullable, ColumnOptions options);
    ~ColumnInfo() = default;

    Expr compare(QLatin1StringView op, const QVariant &value) const;
    Expr isIn(const QVariantList &values) const;
    Expr subquery(QLatin1StringView op, const ColumnInfo &other, const Expr &where) const;

private:
    QString m_name;
    QString m_fieldName;
    QString m_tableName;
    QString m_actualTableName;
    QString m_qualifiedName;
    int m_index;
    ValueKind m_kind;
    bool m_nullable;
    ColumnOptions m_options;
};

// A column whose row field has type T (std::optional<...> when nullable); its
// comparisons take plain values of that type and bind them.
template<class T>
class TypedColumn : public ColumnInfo
{
public:
    using FieldType = T;
    using Plain = typename Field<T>::Plain;
    using Traits = typename Field<T>::Traits;

    Expr operator==(const Plain &v) const { return compare(QLatin1StringView(" = "), Traits::toSql(v)); }
    Expr operator!=(const Plain &v) const { return compare(QLatin1StringView(" <> "), Traits::toSql(v)); }
    Expr operator<(const Plain &v) const { return compare(QLatin1StringView(" < "), Traits::toSql(v)); }
    Expr operator<=(const Plain &v) const { return compare(QLatin1StringView(" <= "), Traits::toSql(v)); }
    Expr operator>(const Plain &v) const { return compare(QLatin1StringView(" > "), Traits::toSql(v)); }
    Expr operator>=(const Plain &v) const { return compare(QLatin1StringView(" >= "), Traits::toSql(v)); }

    Expr isIn(const QList<Plain> &values) const
    {
        QVariantList binds;
        binds.reserve(values.size());
        for (const auto &v : values)
            binds.append(Traits::toSql(v));
        return ColumnInfo::isIn(binds);
    }
    // Both ends inclusive.
    Expr isBetween(const Plain &low, const Plain &high) const
    {
        return Expr(qualifiedName() + QStringLiteral(" BETWEEN ? AND ?"), {Traits::toSql(low), Traits::toSql(high)});
    }

protected:
    using ColumnInfo::ColumnInfo;
    ~TypedColumn() = default;

    static ValueKind kindFor(const ColumnOptions &options)
    {
        return options.json ? ValueKind::JsonText : Traits::kind;
    }
};

} // namespace storage
