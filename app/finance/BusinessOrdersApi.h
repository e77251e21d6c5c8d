#pragma once

#include <QVariantMap>

#include <QCoroTask>

struct ReplyPolicy;

// The seller's side of marketplace orders. Replies are the decoded envelope
// whatever the HTTP status; a body that is not a JSON object gives
// {"status": "error", "message": "Invalid response format"}. A request that
// cannot be sent raises NetworkError to the caller.
class BusinessOrdersApi
{
public:
    // The business dashboard's figures of the day.
    static QCoro::Task<QVariantMap> getDashboardStats();

    static const ReplyPolicy &policy();
};
