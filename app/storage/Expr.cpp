/*
 * Joins SQL conditions so that their bound values stay in the order of the "?" placeholders.
 */
#include "storage/Expr.h"

namespace storage {

namespace {

Expr combine(const Expr &a, const Expr &b, QLatin1StringView op)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    // The parentheses keep the grouping: (a OR b) joined with c gives ((a OR b) AND c).
    return Expr(u'(' + a.sql() + op + b.sql() + u')', a.binds() + b.binds());
}

} // namespace

Expr::Expr(QString sql, QVariantList binds)
    : m_sql(std::move(sql))
    , m_binds(std::move(binds))
{
}

Expr operator&&(const Expr &a, const Expr &b)
{
    return combine(a, b, QLatin1StringView(" AND "));
}

Expr operator||(const Expr &a, const Expr &b)
{
    return combine(a, b, QLatin1StringView(" OR "));
}

Expr operator!(const Expr &a)
{
    // An empty operand would otherwise give "(NOT )", which is invalid SQL.
    if (a.isEmpty())
        return a;
    return Expr(QStringLiteral("(NOT ") + a.sql() + u')', a.binds());
}

} // namespace storage
