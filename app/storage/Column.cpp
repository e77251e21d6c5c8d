/*
 * Turns column descriptions into SQL text: definitions for creating tables, and conditions for
 * queries. Names are quoted and written into the text, while compared values become ? placeholders
 * and travel in the Expr as binds, in the order of their placeholders. Declared defaults are the
 * exception and are written out as literals, since a table definition takes no parameters.
 */
#include "storage/Column.h"

namespace storage {

namespace {

// An underscore is dropped and raises the next letter: label_width_mm gives labelWidthMm. Several
// in a row count as one, and a leading one makes the first letter upper case.
QString camelCase(QLatin1StringView snake)
{
    QString result;
    result.reserve(snake.size());
    bool upper = false;
    for (const QChar c : QString(snake)) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        result += upper ? c.toUpper() : c;
        upper = false;
    }
    return result;
}

QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        QString text = value.toString();
        // Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return realText(value.toDouble());
    // Meant for the integer types; callers must first rule out an invalid value, which would come
    // out as 0.
    default:
        return QString::number(value.toLongLong());
    }
}

} // namespace

QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

ColumnInfo::ColumnInfo(const QString &tableName, const QString &actualTableName, int index, const char *name,
                       ValueKind kind, bool nullable, ColumnOptions options)
    : m_name(QString::fromLatin1(name))
    , m_fieldName(camelCase(QLatin1StringView(name)))
    , m_tableName(tableName)
    , m_actualTableName(actualTableName)
    , m_qualifiedName(quoted(tableName) + u'.' + quoted(m_name))
    , m_index(index)
    , m_kind(kind)
    , m_nullable(nullable)
    , m_options(std::move(options))
{
}

QString ColumnInfo::sqlType() const
{
    switch (m_kind) {
    case ValueKind::Text:
    case ValueKind::JsonText:
    case ValueKind::EnumByName:
        return QStringLiteral("TEXT");
    case ValueKind::Real:
        return QStringLiteral("REAL");
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString ColumnInfo::defaultLiteral() const
{
    return hasDefault() ? literal(m_options.defaultValue) : QString();
}

QString ColumnInfo::extraConstraint() const
{
    // AUTOINCREMENT comes with its own PRIMARY KEY, as SQLite requires. A column marked only
    // primaryKey gets nothing here, so its key has to be declared outside the column text.
    if (m_options.autoIncrement)
        return QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    if (m_kind == ValueKind::Boolean)
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoted(m_name));
    return {};
}

// A required boolean x with default true gives "x" INTEGER NOT NULL DEFAULT 1 CHECK ("x" IN (0,
// 1)).
QString ColumnInfo::definition() const
{
    QString text = quoted(m_name) + u' ' + sqlType();
    text += m_nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault())
        text += QStringLiteral(" DEFAULT ") + defaultLiteral();
    if (const QString constraint = extraConstraint(); !constraint.isEmpty())
        text += u' ' + constraint;
    return text;
}

Expr ColumnInfo::isNull() const
{
    return Expr(m_qualifiedName + QStringLiteral(" IS NULL"));
}

Expr ColumnInfo::isNotNull() const
{
    return Expr(m_qualifiedName + QStringLiteral(" IS NOT NULL"));
}

Expr ColumnInfo::isInColumn(const ColumnInfo &other, const Expr &where) const
{
    return subquery(QLatin1StringView(" IN "), other, where);
}

// If the subquery yields a NULL, NOT IN is never true and no row matches; exclude NULLs through
// where when other is nullable.
Expr ColumnInfo::isNotInColumn(const ColumnInfo &other, const Expr &where) const
{
    return subquery(QLatin1StringView(" NOT IN "), other, where);
}

// The operator brings its own spaces. A NULL in the column matches no comparison, not even <>.
Expr ColumnInfo::compare(QLatin1StringView op, const QVariant &value) const
{
    return Expr(m_qualifiedName + op + u'?', {value});
}

Expr ColumnInfo::isIn(const QVariantList &values) const
{
    // No values means no match, so the condition is the constant false.
    if (values.isEmpty())
        return Expr(QStringLiteral("0"));
    QString placeholders = QStringLiteral("?");
    for (qsizetype i = 1; i < values.size(); ++i)
        placeholders += QStringLiteral(", ?");
    return Expr(m_qualifiedName + QStringLiteral(" IN (") + placeholders + u')', values);
}

Expr ColumnInfo::subquery(QLatin1StringView op, const ColumnInfo &other, const Expr &where) const
{
    QString sql = m_qualifiedName + op + QStringLiteral("(SELECT ") + other.qualifiedName()
            + QStringLiteral(" FROM ") + quoted(other.actualTableName());
    // An aliased table is named twice, as in FROM "categories" "c", because the selected column
    // and where refer to it by alias.
    if (other.tableName() != other.actualTableName())
        sql += u' ' + quoted(other.tableName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    // Only where contributes placeholders, so its binds pass through unchanged.
    return Expr(sql + u')', where.binds());
}

} // namespace storage
