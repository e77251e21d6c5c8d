#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

// A database file opened straight through SQLite, beside the typed layer: to
// build fixture files of older versions and to look at what is really stored.
// Failures throw std::runtime_error with SQLite's message.
class RawDatabaseFile
{
public:
    explicit RawDatabaseFile(const QString &path);
    ~RawDatabaseFile();

    RawDatabaseFile(const RawDatabaseFile &) = delete;
    RawDatabaseFile &operator=(const RawDatabaseFile &) = delete;

    // One or more statements of fixed test text.
    void exec(const QString &sql);
    // The first column of the first row; NULL (an invalid QVariant) when none.
    QVariant scalar(const QString &sql);

    int userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }
    QStringList tables();
    QStringList columns(const QString &table);

private:
    sqlite3 *m_db = nullptr;
};
