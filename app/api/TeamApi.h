#pragma once

#include "api/ApiResult.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

class OrderedJson;

// A reply of the staff and branch endpoints: the status, the decoded body
// (an error map when it is not a JSON object) and the raw text, which a
// refused invitation resend shows as it came.
struct TeamReply
{
    int statusCode = 0;
    QVariantMap map;
    QString bodyText;
    // False when the body was not a JSON object (map is then the error map).
    bool decoded = false;

    // The backend's own "message", else the fallback.
    QString messageOr(const QString &fallback) const;
};

// The staff invitations and the branches of the open business. Every
// operation raises NetworkError when its request cannot be sent (time-outs
// included); callers decide by status what counts as accepted.
class TeamApi
{
public:
    // POST "/staff": {"user_email", "role", "permissions": [keys]}.
    static QCoro::Task<TeamReply> inviteStaff(QString email, QString role, QStringList permissions);
    // POST "/staff/resend": {"user_email"}.
    static QCoro::Task<TeamReply> resendInvite(QString email);

    static QCoro::Task<TeamReply> getLocations();
    // The branch records (the entries of "data" that are objects). Only a
    // 200 whose "status" is "success" and whose "data" is a list carries
    // them; any other answer is a refusal, and a request not sent a failure.
    static QCoro::Task<ApiResult<QVariantList>> locations();
    static QCoro::Task<TeamReply> createLocation(OrderedJson body);
    static QCoro::Task<TeamReply> updateLocation(QString id, OrderedJson body);
    static QCoro::Task<TeamReply> deleteLocation(QString id);
};
