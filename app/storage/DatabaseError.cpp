/*
 * Builds the texts of storage errors; an InvalidDataError flattens its VerificationResult into one
 * message for the base class and keeps the result itself for field-by-field use.
 */
#include "storage/DatabaseError.h"

namespace storage {

namespace {

QString invalidDataText(const QString &instanceText, const VerificationResult &result)
{
    QString text = QStringLiteral("Sorry, ") + instanceText
            + QStringLiteral(" cannot be used for that because: \n");
    // Each failure adds one line, in the order it was added; without failures only the heading
    // remains.
    for (const auto &failure : result.failures())
        text += QStringLiteral("• ") + failure.field + QStringLiteral(": ") + failure.message + u'\n';
    return text;
}

} // namespace

// what() gets a UTF-8 copy, while message() returns the QString unconverted.
DatabaseError::DatabaseError(const QString &message, int sqliteCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqliteCode(sqliteCode)
{
}

const QString VerificationResult::notNullableMessage = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QString VerificationResult::requiredMessage = QStringLiteral("This value was required, but isn't present");

InvalidDataError::InvalidDataError(const QString &instanceText, const VerificationResult &result)
    : DatabaseError(invalidDataText(instanceText, result))
    , m_result(result)
{
}

} // namespace storage
