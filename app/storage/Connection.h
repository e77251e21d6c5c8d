#pragma once

#include "storage/ResultRow.h"
#include "storage/Statement.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

// The one SQLite connection, used only on the database worker's thread. It keeps
// prepared statements for reuse and collects the tables that writes changed
// until they are committed.
class Connection
{
public:
    // Opens (and creates) the file; raises DatabaseError when it cannot.
    static std::unique_ptr<Connection> open(const QString &path);
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    StatementResult run(const Statement &statement);
    void execute(const QString &sql) { run(Statement{sql, {}, {}}); }
    void query(const Statement &statement, const std::function<void(const ResultRow &)> &onRow);
    // The first column of the first row, NULL when there is none.
    QVariant scalar(const Statement &statement);

    // False while a transaction is open.
    bool isAutocommit() const;
    // SQLite opened the file for reading only (the file or its folder cannot
    // be written by this user).
    bool isReadOnly() const;
    // Every later write fails ("attempt to write a readonly database"),
    // reads go on.
    void refuseWrites();

    // Savepoints keep the changed-table record right when a part is undone.
    void savepoint(const QString &name);
    void releaseSavepoint(const QString &name);
    // Undoes everything since the savepoint and ends it.
    void rollbackSavepoint(const QString &name);

    // The tables changed since the last call; meaningful once nothing is open.
    // Each call that finds changes counts as one announced commit.
    QStringList takeChangedTables();
    // The rows changed since the last announcement, for the tables whose
    // changed rows are all known; read before takeChangedTables().
    ChangedRows changedRows() const;
    // How many commits have been announced: a query stamped with it reflects
    // exactly those.
    quint64 announcedCommits() const { return m_announcedCommits; }
    void discardChangedTables() { forgetChanges(); }

private:
    explicit Connection(sqlite3 *db);

    class Lease;
    sqlite3_stmt *prepared(const QString &sql);
    [[noreturn]] void fail(const QString &sql) const;
    void markChanged(const char *table, qint64 rowId);
    void markRowsUnknown(const QString &table);
    void forgetChanges();

    static void onUpdate(void *self, int operation, const char *database, const char *table, long long rowId);
    static void onRollback(void *self);

    sqlite3 *m_db;
    QHash<QString, sqlite3_stmt *> m_statements;
    QSet<QString> m_changed;
    QByteArray m_lastChanged; // saves a set insert per row of a bulk write
    // The rowids of the changed rows by table, until there are too many of
    // them to be worth naming; then the table joins m_unknownRows.
    QHash<QString, QSet<qint64>> m_changedRows;
    QSet<qint64> *m_lastRows = nullptr; // the entry of m_lastChanged, or null
    QSet<QString> m_unknownRows;
    qint64 m_rowsSeen = 0; // rows the update hook has reported
    QList<QSet<QString>> m_savepointChanges;
    quint64 m_announcedCommits = 0;
};

} // namespace storage
