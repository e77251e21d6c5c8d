#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace storage {

// Any failure of the local database: opening, migrating, running a statement or
// reading a row. The message never holds bound values.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int sqliteCode = 0);

    QString message() const { return m_message; }
    // The extended SQLite result code, 0 when the error did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

private:
    QString m_message;
    int m_sqliteCode;
};

// What validateIntegrity found wrong with a row or change set, field by field in
// column order. Fields are named as in the row record (camelCase).
class VerificationResult
{
public:
    struct Failure
    {
        QString field;
        QString message;
    };

    static const QString notNullableMessage;
    static const QString requiredMessage;

    void add(const QString &field, const QString &message) { m_failures.append({field, message}); }
    bool isValid() const { return m_failures.isEmpty(); }
    const QList<Failure> &failures() const { return m_failures; }

private:
    QList<Failure> m_failures;
};

// Raised before a write whose values fail verification; nothing is written.
class InvalidDataError : public DatabaseError
{
public:
    InvalidDataError(const QString &instanceText, const VerificationResult &result);

    const VerificationResult &result() const { return m_result; }

private:
    VerificationResult m_result;
};

} // namespace storage
