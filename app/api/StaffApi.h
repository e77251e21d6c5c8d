#pragma once

#include "api/ApiResult.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

struct HttpReply;
struct ReplyPolicy;

// The business's sales representatives as their list sends them.
struct SalesReps
{
    QVariantList reps; // the records as sent; none when "data" is absent or null
    QString currency; // the list's "currency"; empty when it gave none
};

// The sales representatives of the open business and their payouts, and the
// permit code a representative hands over for a cash payout.
//
// Every reply becomes one map (processResponse): a 2xx JSON object as it
// came, any other 2xx JSON value as {"status": "success", "data": value};
// any other status {"status": "error", "message": the body's "message", else
// "Request failed with status N"}; a body that is not JSON, or an error
// status whose body is not an object, {"status": "error", "message":
// "An unexpected error occurred."}. A request that cannot be sent raises
// NetworkError to the caller.
class StaffApi
{
public:
    // GET "/staff/sales-reps": {"status", "data": [representative], "currency"}.
    static QCoro::Task<QVariantMap> getSalesReps();
    // POST "/staff/{id}/payout/request-otp", no body: mails a one-time code
    // to the business's administrator.
    static QCoro::Task<QVariantMap> requestPayoutOtp(QString staffId);
    // POST "/staff/{id}/payout/confirm" {"otp", "method": "wallet" | "manual"}.
    static QCoro::Task<QVariantMap> confirmPayout(QString staffId, QString otp, QString method);
    // POST "/staff/{id}/permit-code", no body: the signed-in representative's
    // own code for a cash payout. The caller reads "status" and the code.
    static QCoro::Task<QVariantMap> generatePermitCode(QString staffId);

    // The same operations as their callers read them (see ApiResult). A body
    // that could not be read fails with the family's text, as does a request
    // not sent (with the error's text); a success whose fields have the wrong
    // type fails too.
    static QCoro::Task<ApiResult<SalesReps>> salesReps();
    // The backend's message of a sent code or a payout, when it gave one.
    static QCoro::Task<ApiResult<QString>> askPayoutCode(QString staffId);
    static QCoro::Task<ApiResult<QString>> payOut(QString staffId, QString otp, QString method);
    // The permit code as text (sent as text or a number). Unlike the others,
    // a body that could not be read is a refusal with the family's text, and
    // so is a success without a code or with an empty one (with no message).
    static QCoro::Task<ApiResult<QString>> permitCode(QString staffId);

    static QVariantMap processResponse(const HttpReply &reply);
    // True for the map of a body that could not be read.
    static bool isUnreadable(const QVariantMap &map);

    static const ReplyPolicy &policy();
};
