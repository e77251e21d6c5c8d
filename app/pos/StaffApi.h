#pragma once

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

struct HttpReply;
struct ReplyPolicy;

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

    static QVariantMap processResponse(const HttpReply &reply);
    // True for the map of a body that could not be read.
    static bool isUnreadable(const QVariantMap &map);

    static const ReplyPolicy &policy();
};
