/*
 * Opens a SQLite file through the C API and runs plain SQL on it, over one connection held for the
 * object's lifetime. Reads go through a single-value query, and the table and column lists build
 * on it by having SQLite join the names into one text. Failures to open, execute or prepare are
 * thrown as std::runtime_error with SQLite's message.
 */
#include "RawDatabaseFile.h"

#include <sqlite3.h>

#include <stdexcept>

RawDatabaseFile::RawDatabaseFile(const QString &path)
{
    // A missing file is created, not reported as an error.
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

RawDatabaseFile::~RawDatabaseFile()
{
    sqlite3_close(m_db);
}

void RawDatabaseFile::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied first because sqlite3_free releases the buffer it lives in.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QVariant RawDatabaseFile::scalar(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    // Stays an invalid QVariant when there is no row, or when the first column is NULL or a blob.
    QVariant value;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(statement, 0));
            break;
        case SQLITE_FLOAT:
            value = sqlite3_column_double(statement, 0);
            break;
        case SQLITE_TEXT:
            // Copied into a QString here, since SQLite's buffer is gone once the statement is
            // finalized.
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            break;
        default:
            break;
        }
    }
    sqlite3_finalize(statement);
    return value;
}

QStringList RawDatabaseFile::tables()
{
    const QString names = scalar(QStringLiteral(
            "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
            "AND name NOT LIKE 'sqlite_%' ORDER BY name)")).toString();
    // With no tables, group_concat gives NULL and so an empty string, which split would turn into
    // a list of one empty name.
    return names.isEmpty() ? QStringList() : names.split(u',');
}

QStringList RawDatabaseFile::columns(const QString &table)
{
    // An unknown table has no rows here, so it gives an empty list instead of an exception.
    const QString names =
            scalar(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1')").arg(table))
                    .toString();
    return names.isEmpty() ? QStringList() : names.split(u',');
}
