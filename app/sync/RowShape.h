#pragma once

#include "storage/TableInfo.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// How the rows of one local table arrive in the backend's JSON objects.
//
// Every column the table declares is read from the key of its own name, by a
// strict reader chosen by the column's kind: a column that cannot be null
// needs its key, a nullable one takes an absent key or null as null, and a
// column with an SQL default takes that default for either. What a table
// needs beyond that is stated as a rule per column (a key of another name, a
// value for an absent key, a whole number read from its text, a value given
// by the enclosing record, a column not pulled at all), so a column added to
// a table is pulled without another line of code.
class RowShape
{
public:
    class Rule
    {
    public:
        explicit Rule(const char *column)
            : m_column(QString::fromLatin1(column))
        {}

        // Read from this key instead of the column's name.
        Rule from(const char *key) const { return with(&Rule::m_key, QString::fromLatin1(key)); }
        // The value when the key is absent or null, of the column's own type.
        Rule absentAs(const QVariant &value) const { return with(&Rule::m_absent, value); }
        // A whole decimal number read from the value's text form ("1500" and
        // 1500 alike); anything else is 0. Amounts in minor units and counts.
        Rule whole() const { return with(&Rule::m_whole, true); }
        // Not read: the caller gives it from the record that encloses this one.
        Rule given() const { return with(&Rule::m_given, true); }
        // Not pulled: an insert leaves it to its default, an update leaves the
        // local value.
        Rule leftOut() const { return with(&Rule::m_leftOut, true); }

    private:
        friend class RowShape;
        QString m_column;
        QString m_key;
        QVariant m_absent;
        bool m_whole = false;
        bool m_given = false;
        bool m_leftOut = false;

        template<class T>
        Rule with(T Rule::*member, T value) const
        {
            Rule rule = *this;
            rule.*member = std::move(value);
            return rule;
        }
    };

    // Raises std::logic_error when a rule names no column of the table, or
    // names one twice: a misspelt rule would otherwise be silently ignored.
    RowShape(const storage::TableInfo &table, const QList<Rule> &rules);

    // A row record or a change set of the table, filled in column order (the
    // first malformed value is the one reported). Columns left out stay as
    // the record's defaults, or absent from the change set. Raises the reply
    // decoder's error for a missing or malformed value.
    template<class Target, class Table>
    Target read(const Table &table, const QJsonObject &object, const QVariantMap &given = {}) const
    {
        Target target;
        for (const Key &key : m_keys)
            table.setValue(target, key.column, key.given ? given.value(key.column->name()) : value(key, object));
        return target;
    }

    // The columns that are pulled, by name, in order.
    QStringList pulledColumns() const;

private:
    struct Key
    {
        const storage::ColumnInfo *column;
        QString key;
        QVariant absent;
        bool whole = false;
        bool given = false;
    };
    QVariant value(const Key &key, const QJsonObject &object) const;

    QList<Key> m_keys;
};
