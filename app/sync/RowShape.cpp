/*
 * Resolves a table's columns and their rules once into an ordered key list, then reads JSON
 * objects against that list. The constructor fixes each column's key name, fallback and flags;
 * value() picks a reader by the column's kind and works through the fallbacks when that reader
 * yields nothing. Keys hold pointers to the table's column objects, which must therefore outlive
 * the shape.
 */
#include "sync/RowShape.h"

#include "storage/Column.h"
#include "sync/SyncSupport.h"

#include <QHash>

#include <algorithm>

#include <stdexcept>

using namespace syncutil;

RowShape::RowShape(const storage::TableInfo &table, const QList<Rule> &rules)
{
    QHash<QString, Rule> byColumn;
    for (const Rule &rule : rules) {
        const bool declared =
            std::any_of(table.columns().begin(), table.columns().end(),
                        [&](const storage::ColumnInfo *column) { return column->name() == rule.m_column; });
        if (!declared || byColumn.contains(rule.m_column))
            throw std::logic_error(("A pulled row of " + table.actualTableName() + " has a rule for "
                                    + (declared ? "the column twice: " : "no column: ") + rule.m_column)
                                       .toStdString());
        byColumn.insert(rule.m_column, rule);
    }
    // Walking the columns rather than the rules keeps the keys in column order, however the rules
    // are listed.
    for (const storage::ColumnInfo *column : table.columns()) {
        const Rule rule = byColumn.value(column->name(), Rule(""));
        if (rule.m_leftOut)
            continue;
        // A rule's own value wins over the column's default. If neither is valid, the fallback
        // stays invalid and value() decides by nullability.
        const QVariant absent = rule.m_absent.isValid() ? rule.m_absent : column->defaultValue();
        m_keys.append({column, rule.m_key.isEmpty() ? column->name() : rule.m_key, absent, rule.m_whole, rule.m_given});
    }
}

// Columns given by the caller are included, although they are not read from the JSON object.
QStringList RowShape::pulledColumns() const
{
    QStringList names;
    for (const Key &key : m_keys)
        names.append(key.column->name());
    return names;
}

namespace {

template<class T>
QVariant variantOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The strict reader of a column's kind (an absent key and null give nothing,
// any other wrong kind raises), and what a required key of that kind must be.
struct KindReader
{
    QVariant (*read)(const QJsonObject &, const QString &);
    const char *required;
};

// Gives readers with different optional types one signature, so KindReader can hold any of them as
// a plain function pointer.
template<auto Read>
QVariant readAs(const QJsonObject &object, const QString &key)
{
    return variantOf(Read(object, key));
}

KindReader readerOf(storage::ValueKind kind)
{
    switch (kind) {
    case storage::ValueKind::Text:
    case storage::ValueKind::EnumByName:
        return {readAs<readOptionalText>, "a text"};
    case storage::ValueKind::JsonText:
        return {readAs<readJsonText>, "a JSON value"};
    case storage::ValueKind::Integer:
        return {readAs<readOptionalInteger>, "an integer"};
    case storage::ValueKind::Real:
        return {readAs<readOptionalReal>, "a number"};
    case storage::ValueKind::Boolean:
        return {readAs<readOptionalBool>, "a boolean"};
    case storage::ValueKind::DateTime:
        // A time is a text first.
        return {readAs<readOptionalTime>, "a text"};
    }
    // A new ValueKind needs its own case above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

QVariant RowShape::value(const Key &key, const QJsonObject &object) const
{
    // Tested first, so a whole-number rule bypasses the fallback value, the default and
    // nullability.
    if (key.whole)
        return QVariant::fromValue(readWhole(object, key.key));
    const KindReader reader = readerOf(key.column->kind());
    const QVariant value = reader.read(object, key.key);
    if (value.isValid())
        return value;
    // Comes before the null test: a nullable column with default 0 reads an absent key as 0, not
    // null.
    if (key.absent.isValid())
        return key.absent;
    if (key.column->isNullable())
        return {};
    wrongKind(key.key, reader.required);
}
