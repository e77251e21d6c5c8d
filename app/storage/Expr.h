#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace storage {

// A boolean SQL expression with its bound values, built from column objects:
//
//     t.businessId == businessId && t.deletedAt.isNull()
//
// Values never enter the SQL text; each one becomes a "?" placeholder. An empty
// expression means "no condition".
class Expr
{
public:
    Expr() = default;
    explicit Expr(QString sql, QVariantList binds = {});

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString &sql() const { return m_sql; }
    const QVariantList &binds() const { return m_binds; }

    friend Expr operator&&(const Expr &a, const Expr &b);
    friend Expr operator||(const Expr &a, const Expr &b);
    friend Expr operator!(const Expr &a);

private:
    QString m_sql;
    QVariantList m_binds;
};

class ColumnInfo;

// One term of an ORDER BY clause; `column` is the column it orders by, when
// it is a plain column.
struct OrderingTerm
{
    QString sql;
    const ColumnInfo *column = nullptr;
};

} // namespace storage
