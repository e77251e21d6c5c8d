#pragma once

#include <QString>
#include <QVariant>

namespace storage {

// One SQL statement with its bound values, built on the caller's side and run
// by the worker. `writes` names the table a write statement changes, so that
// watches can be told after the commit.
struct Statement
{
    QString sql;
    QVariantList binds;
    QString writes;

    bool isEmpty() const { return sql.isEmpty(); }
};

struct StatementResult
{
    int changes = 0;
    qint64 lastInsertRowId = 0;
};

} // namespace storage
