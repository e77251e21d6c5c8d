/*
 * Reads typed values from the reply map, treating absent, null and wrongly typed entries as
 * separate cases. storedText() and isEmailVerified() give a default for an absent key and nullopt
 * for null, while kycStatus() and flag() use one default for both. A value of another type throws
 * through wrongType().
 */
#include "account/UserProfile.h"

#include <stdexcept>

namespace {

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw std::runtime_error(std::string("\"") + key + "\" is not " + expected);
}

} // namespace

std::optional<QString> UserProfile::storedText(const char *key) const
{
    const auto found = m_data.constFind(QLatin1String(key));
    // Validity is tested first because isNull() is also true for an invalid variant, which would
    // turn "absent" into "leave the stored value alone".
    if (found == m_data.constEnd() || !found->isValid())
        return QString();
    if (found->isNull())
        return std::nullopt;
    if (found->typeId() != QMetaType::QString)
        wrongType(key, "a text");
    return found->toString();
}

std::optional<bool> UserProfile::isEmailVerified() const
{
    const auto found = m_data.constFind(QStringLiteral("is_email_verified"));
    if (found == m_data.constEnd() || !found->isValid())
        return false;
    if (found->isNull())
        return std::nullopt;
    if (found->typeId() != QMetaType::Bool)
        wrongType("is_email_verified", "a boolean");
    return found->toBool();
}

QString UserProfile::kycStatus() const
{
    const QVariant value = m_data.value(QStringLiteral("kyc_status"));
    if (!value.isValid() || value.isNull())
        return QStringLiteral("UNVERIFIED");
    if (value.typeId() != QMetaType::QString)
        wrongType("kyc_status", "a text");
    return value.toString();
}

bool UserProfile::flag(const char *key, bool fallback) const
{
    const QVariant value = m_data.value(QLatin1String(key));
    // With a fallback of true, a null "push_notifications" reads as switched on.
    if (!value.isValid() || value.isNull())
        return fallback;
    if (value.typeId() != QMetaType::Bool)
        wrongType(key, "a boolean");
    return value.toBool();
}
