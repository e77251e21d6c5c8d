#pragma once

#include <QHash>
#include <QList>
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

// The rows a commit changed, by table: the rowids of each table whose changed
// rows are few and all known. A changed table missing here had rows changed
// that cannot be named (many of them, or a whole-table delete): its readers
// read it again whole.
using ChangedRows = QHash<QString, QList<qint64>>;

struct StatementResult
{
    int changes = 0;
    qint64 lastInsertRowId = 0;
};

} // namespace storage
