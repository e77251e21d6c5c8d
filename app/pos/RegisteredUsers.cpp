/*
 * Reduces a user map to four text fields, with fallbacks for name and phone. The result holds all
 * four keys even when the input lacks them; such values are empty strings.
 */
#include "pos/RegisteredUsers.h"

QVariantMap registeredUserRecord(const QVariantMap &user)
{
    QString name = user.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        // Trimming removes the joining space when one part is missing, and leaves nothing when
        // both are.
        name = (user.value(QStringLiteral("first_name")).toString() + u' '
                + user.value(QStringLiteral("last_name")).toString())
                       .trimmed();
    }
    QString phone = user.value(QStringLiteral("phone")).toString();
    if (phone.isEmpty())
        phone = user.value(QStringLiteral("phone_number")).toString();
    return {{QStringLiteral("id"), user.value(QStringLiteral("id")).toString()},
            {QStringLiteral("name"), name},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("email"), user.value(QStringLiteral("email")).toString()}};
}
