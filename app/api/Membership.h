#pragma once

#include "api/ApiResult.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class QJsonValue;

// One of the user's business memberships, as the memberships list sends it.
struct Membership
{
    QString businessId; // as text, whatever the backend sent
    std::optional<QString> name; // none when absent or null
    QString role; // empty when absent
    // Only an explicit false reads as inactive.
    bool active = true;

    // A record that is not an object is a membership without fields.
    static Membership from(const QVariant &record);

    // The memberships reply: the bare list, or a success whose "data" is the
    // list. A success whose "data" is something else fails; any other reply
    // is a refusal. The entries are handed on as sent.
    static ApiResult<QVariantList> listOf(const QJsonValue &reply);
};
