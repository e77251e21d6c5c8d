#include "storage/Connection.h"

#include "storage/Column.h"
#include "storage/DatabaseError.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <limits>

namespace storage {

namespace {

// Prepared statements kept at most; past that the cache starts afresh.
constexpr qsizetype maxCachedStatements = 256;

// How long a statement waits for a lock held by another connection to the
// file (a second instance, a backup tool) before it fails.
constexpr int busyTimeoutMs = 5000;

// Changed rows of one table named in a commit's announcement at most: past
// that, reading the table again whole costs about as much as reading them.
constexpr qsizetype maxNamedRows = 64;

// The UTF-8 copies of a statement's texts, alive until the statement has been
// reset: the file keeps its text as UTF-8, so binding UTF-16 would have
// SQLite convert every text on each step.
using BoundTexts = QVarLengthArray<QByteArray, 32>;

void bindValue(sqlite3_stmt *statement, int index, const QVariant &value, BoundTexts &texts)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(statement, index);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DatabaseError(QStringLiteral("An unsigned number too large for SQLite cannot be stored"));
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QString: {
        // The copy outlives the step, so SQLite may read it in place.
        texts.append(static_cast<const QString *>(value.constData())->toUtf8());
        const QByteArray &text = texts.last();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_STATIC);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        break;
    }
    default:
        // Anything else would be stored as whatever text Qt makes of it (a
        // date in one locale's format, an empty string for a map): the
        // typed layer converts its values before they get here.
        throw DatabaseError(QStringLiteral("A value of type %1 cannot be stored")
                                    .arg(QString::fromLatin1(value.metaType().name())));
    }
}

QVariant columnValue(sqlite3_stmt *statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, index)),
                                 sqlite3_column_bytes(statement, index));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, index)),
                          sqlite3_column_bytes(statement, index));
    default:
        return {};
    }
}

} // namespace

// Leaves a prepared statement ready for its next use, however the use ended.
class Connection::Lease
{
public:
    explicit Lease(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }
    ~Lease()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

private:
    sqlite3_stmt *m_statement;
};

std::unique_ptr<Connection> Connection::open(const QString &path)
{
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("No folder for the database file"));
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("The database file %1 could not be opened: %2").arg(path, message), code);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return std::unique_ptr<Connection>(new Connection(db));
}

Connection::Connection(sqlite3 *db)
    : m_db(db)
{
    sqlite3_update_hook(m_db, &Connection::onUpdate, this);
    sqlite3_rollback_hook(m_db, &Connection::onRollback, this);
}

Connection::~Connection()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

StatementResult Connection::run(const Statement &statement)
{
    sqlite3_stmt *prepared = this->prepared(statement.sql);
    BoundTexts texts; // outlives the lease, which resets the statement
    Lease lease(prepared);
    for (int i = 0; i < statement.binds.size(); ++i)
        bindValue(prepared, i + 1, statement.binds.at(i), texts);
    const qint64 rowsSeenBefore = m_rowsSeen;
    int code;
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE)
        fail(statement.sql);
    const StatementResult result{sqlite3_changes(m_db), sqlite3_last_insert_rowid(m_db)};
    // The update hook misses a DELETE without WHERE (SQLite truncates the
    // table instead), so a write also names its own table; rows the hook did
    // not report cannot be named.
    if (!statement.writes.isEmpty() && result.changes > 0) {
        m_changed.insert(statement.writes);
        if (m_rowsSeen - rowsSeenBefore < result.changes)
            markRowsUnknown(statement.writes);
    }
    return result;
}

void Connection::query(const Statement &statement, const std::function<void(const ResultRow &)> &onRow)
{
    sqlite3_stmt *prepared = this->prepared(statement.sql);
    BoundTexts texts; // outlives the lease, which resets the statement
    Lease lease(prepared);
    for (int i = 0; i < statement.binds.size(); ++i)
        bindValue(prepared, i + 1, statement.binds.at(i), texts);
    const int columnCount = sqlite3_column_count(prepared);
    std::shared_ptr<ResultRow::Layout> layout;
    int code;
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
        if (!layout) {
            layout = std::make_shared<ResultRow::Layout>();
            for (int i = 0; i < columnCount; ++i)
                layout->insert(QString::fromUtf8(sqlite3_column_name(prepared, i)), i);
        }
        QVariantList values;
        values.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            values.append(columnValue(prepared, i));
        onRow(ResultRow(layout, std::move(values)));
    }
    if (code != SQLITE_DONE)
        fail(statement.sql);
}

QVariant Connection::scalar(const Statement &statement)
{
    QVariant result;
    bool first = true;
    query(statement, [&](const ResultRow &row) {
        if (first && !row.values().isEmpty())
            result = row.values().constFirst();
        first = false;
    });
    return result;
}

bool Connection::isAutocommit() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}

bool Connection::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void Connection::refuseWrites()
{
    execute(QStringLiteral("PRAGMA query_only = ON"));
}

void Connection::savepoint(const QString &name)
{
    execute(QStringLiteral("SAVEPOINT ") + quoted(name));
    m_savepointChanges.append(m_changed);
}

void Connection::releaseSavepoint(const QString &name)
{
    execute(QStringLiteral("RELEASE ") + quoted(name));
    if (!m_savepointChanges.isEmpty())
        m_savepointChanges.removeLast();
}

void Connection::rollbackSavepoint(const QString &name)
{
    if (isAutocommit()) {
        // SQLite has already rolled the whole transaction back (a full disk,
        // an I/O error), and the savepoint with it: the statement's own error
        // is the one to report, not a missing savepoint.
        m_savepointChanges.clear();
        forgetChanges();
        return;
    }
    execute(QStringLiteral("ROLLBACK TO ") + quoted(name));
    if (!m_savepointChanges.isEmpty()) {
        m_changed = m_savepointChanges.takeLast();
        // The rowids written since stay named: announcing a row that did
        // not change only makes its readers look at it again.
        m_lastChanged.clear();
        m_lastRows = nullptr;
    }
    execute(QStringLiteral("RELEASE ") + quoted(name));
}

ChangedRows Connection::changedRows() const
{
    ChangedRows rows;
    for (const QString &table : m_changed) {
        if (m_unknownRows.contains(table))
            continue;
        const auto named = m_changedRows.constFind(table);
        // A table named only by a statement: its rows were not reported.
        if (named == m_changedRows.constEnd())
            continue;
        rows.insert(table, QList<qint64>(named->cbegin(), named->cend()));
    }
    return rows;
}

QStringList Connection::takeChangedTables()
{
    QStringList tables(m_changed.cbegin(), m_changed.cend());
    forgetChanges();
    if (!tables.isEmpty())
        ++m_announcedCommits;
    return tables;
}

sqlite3_stmt *Connection::prepared(const QString &sql)
{
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    if (m_statements.size() >= maxCachedStatements) {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int code = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement, nullptr);
    if (code != SQLITE_OK)
        fail(sql);
    if (!statement) // only blanks or a comment
        throw DatabaseError(QStringLiteral("No statement in: %1").arg(sql));
    m_statements.insert(sql, statement);
    return statement;
}

void Connection::fail(const QString &sql) const
{
    const int code = sqlite3_extended_errcode(m_db);
    throw DatabaseError(QStringLiteral("%1 (SQLite code %2) while running: %3")
                                .arg(QString::fromUtf8(sqlite3_errmsg(m_db)))
                                .arg(code)
                                .arg(sql),
                        code);
}

void Connection::markChanged(const char *table, qint64 rowId)
{
    ++m_rowsSeen;
    if (m_lastChanged != table) {
        m_lastChanged = table;
        const QString name = QString::fromUtf8(table);
        m_changed.insert(name);
        m_lastRows = m_unknownRows.contains(name) ? nullptr : &m_changedRows[name];
    }
    if (!m_lastRows)
        return;
    m_lastRows->insert(rowId);
    if (m_lastRows->size() > maxNamedRows)
        markRowsUnknown(QString::fromUtf8(m_lastChanged));
}

void Connection::markRowsUnknown(const QString &table)
{
    m_unknownRows.insert(table);
    m_changedRows.remove(table);
    m_lastRows = nullptr;
    // The next row of a table looks its entry up again.
    m_lastChanged.clear();
}

void Connection::forgetChanges()
{
    m_changed.clear();
    m_lastChanged.clear();
    m_changedRows.clear();
    m_unknownRows.clear();
    m_lastRows = nullptr;
}

void Connection::onUpdate(void *self, int, const char *, const char *table, long long rowId)
{
    static_cast<Connection *>(self)->markChanged(table, rowId);
}

void Connection::onRollback(void *self)
{
    auto *connection = static_cast<Connection *>(self);
    connection->forgetChanges();
    connection->m_savepointChanges.clear();
}

} // namespace storage
