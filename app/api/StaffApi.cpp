/*
 * Talks to the staff endpoints: the list of sales representatives, the two payout steps and the
 * permit code. Each request coroutine awaits ApiClient and reduces the reply to a map with a
 * "status" through processResponse, except that getSalesReps answers for itself on a status other
 * than 200. The ApiResult methods wrap those coroutines with ApiReplies and pick out the fields
 * their callers need. One shared policy builds the map for an unreadable body and later recognises
 * it, so both sides must keep using the same one.
 */
#include "api/StaffApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

namespace {

// The action must begin with a slash: id 7 with "/permit-code" gives "/staff/7/permit-code" after
// the API base.
QString staffPath(const QString &staffId, const QString &action)
{
    return AppConfig::apiUrl() + QStringLiteral("/staff/") + ApiClient::pathSegment(staffId) + action;
}

} // namespace

const ReplyPolicy &StaffApi::policy()
{
    // Non-object bodies are passed through so that processResponse can treat
    // them by status (wrapped on success, unreadable on an error status); the
    // status code stays out of the maps.
    static const ReplyPolicy staffPolicy{
        .family = QStringLiteral("staff"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("An unexpected error occurred."),
        .nonObject = ReplyPolicy::NonObject::PassThrough,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return staffPolicy;
}

QVariantMap StaffApi::processResponse(const HttpReply &reply)
{
    const DecodedReply decoded = ReplyDecoder::decode(policy(), reply);
    if (!decoded.decoded)
        return decoded.map;
    // Under the pass-through policy a valid value means a list, text or number; for an object the
    // value stays invalid and the content is in the map.
    const bool isObject = !decoded.value.isValid();
    // The HTTP status alone chooses the branch. A 200 object whose own "status" is "error" is
    // returned unchanged, and judging it is left to whoever reads the map.
    if (reply.statusCode >= 200 && reply.statusCode < 300) {
        if (isObject)
            return decoded.map;
        return {{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), decoded.value}};
    }
    // Yields the same map as a body that is not JSON, so isUnreadable covers both cases.
    if (!isObject)
        return ReplyDecoder::errorMap(policy(), reply.statusCode);
    // Just a non-empty text counts as a message, and the body's other keys are dropped. A 503 with
    // {"message": 7} therefore gives "Request failed with status 503".
    const QVariant message = decoded.map.value(QStringLiteral("message"));
    const bool hasMessage = message.typeId() == QMetaType::QString && !message.toString().isEmpty();
    return {{QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("message"),
             hasMessage ? message.toString() : QStringLiteral("Request failed with status %1").arg(reply.statusCode)}};
}

bool StaffApi::isUnreadable(const QVariantMap &map)
{
    return ReplyDecoder::isErrorMap(policy(), map);
}

QCoro::Task<QVariantMap> StaffApi::getSalesReps()
{
    const ApiResponse reply = co_await ApiClient::get(AppConfig::apiUrl() + QStringLiteral("/staff/sales-reps"));
    // Only a 200 carries the list; any other answer is a failed load, whatever
    // its body says.
    if (reply.statusCode != 200)
        co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")},
                              {QStringLiteral("message"), QStringLiteral("Failed to load sales reps")}};
    co_return processResponse(reply);
}

QCoro::Task<QVariantMap> StaffApi::requestPayoutOtp(QString staffId)
{
    const ApiResponse reply = co_await ApiClient::post(staffPath(staffId, QStringLiteral("/payout/request-otp")), true);
    co_return processResponse(reply);
}

QCoro::Task<QVariantMap> StaffApi::confirmPayout(QString staffId, QString otp, QString method)
{
    const QVariantMap body{{QStringLiteral("otp"), otp}, {QStringLiteral("method"), method}};
    const ApiResponse reply =
        co_await ApiClient::post(staffPath(staffId, QStringLiteral("/payout/confirm")), true, JsonBody(body));
    co_return processResponse(reply);
}

QCoro::Task<QVariantMap> StaffApi::generatePermitCode(QString staffId)
{
    const ApiResponse reply = co_await ApiClient::post(staffPath(staffId, QStringLiteral("/permit-code")), true);
    co_return processResponse(reply);
}

QCoro::Task<ApiResult<SalesReps>> StaffApi::salesReps()
{
    // Keeps the whole map, not just its "data", because "currency" sits beside "data" and is read
    // further down.
    const ApiResult<QVariantMap> reply = co_await ApiReplies::fetched(getSalesReps());
    if (!reply.ok())
        co_return ApiResult<SalesReps>::sameAs(reply);
    // Used for its verdict alone: a refused or unreadable reply leaves here, and the fields are
    // then read from the map itself.
    const ApiResult<QVariant> answer = ApiReplies::read(reply.value(), &policy());
    if (!answer.ok())
        co_return ApiResult<SalesReps>::sameAs(answer);
    try {
        const ReplyReader reader(reply.value());
        SalesReps reps;
        // An absent "data" is a valid empty list, so it is tested before reading; a "data" of the
        // wrong type raises and ends in the catch below as a failure.
        if (reader.has(QStringLiteral("data")))
            reps.reps = reader.list(QStringLiteral("data"));
        reps.currency = reader.textOr(QStringLiteral("currency"), QString());
        co_return ApiResult<SalesReps>::success(reps);
    } catch (const std::exception &error) {
        co_return ApiResult<SalesReps>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<QString>> StaffApi::askPayoutCode(QString staffId)
{
    // The policy's address may outlive this call because policy() returns a function-local static,
    // which stays in place while the task is pending.
    return ApiReplies::acknowledged(requestPayoutOtp(std::move(staffId)), &policy());
}

QCoro::Task<ApiResult<QString>> StaffApi::payOut(QString staffId, QString otp, QString method)
{
    return ApiReplies::acknowledged(confirmPayout(std::move(staffId), std::move(otp), std::move(method)), &policy());
}

QCoro::Task<ApiResult<QString>> StaffApi::permitCode(QString staffId)
{
    const ApiResult<QVariantMap> reply = co_await ApiReplies::fetched(generatePermitCode(std::move(staffId)));
    if (!reply.ok())
        co_return ApiResult<QString>::sameAs(reply);
    // No policy is passed, unlike in salesReps, and that is why an unreadable body becomes a
    // refusal here and not a failure.
    const ApiResult<QVariant> answer = ApiReplies::read(reply.value());
    if (!answer.ok())
        co_return ApiResult<QString>::sameAs(answer);
    // Text or a number: anything else names no code, and an empty one would
    // show a permit that nobody can hand over.
    const QVariant code = reply.value().value(QStringLiteral("code"));
    // A boolean has to be kept out by type, since toString would turn true into the code "true". A
    // number is accepted and becomes its digits, so 4821 gives "4821".
    const bool readable = code.typeId() == QMetaType::QString || code.typeId() == QMetaType::Double
        || code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Int;
    if (!readable || code.toString().isEmpty())
        co_return ApiResult<QString>::refusal(0, QString());
    co_return ApiResult<QString>::success(code.toString());
}
