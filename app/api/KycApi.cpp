/*
 * Asks the backend for the identity-check status and starts a verification session. The two lower
 * calls decode their reply under a policy that raises KycError for an unexpected HTTP status or an
 * unreadable body. The two upper calls turn those errors into failures: status() leaves that to
 * ApiReplies::settle(), while start() catches them and reads the envelope itself. The policies
 * differ in the HTTP statuses they decode and in their error text.
 */
#include "api/KycApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QUrlQuery>

namespace {

// A plain function, so that a policy can hold it as its raise hook and errors of this family leave
// as KycError.
[[noreturn]] void raiseKyc(const QString &message)
{
    throw KycError(message);
}

// The identity-check family raises rather than handing back error maps: an
// unexpected status gives the operation's own fixed text, a body that is not
// a JSON object "Invalid response format". No "statusCode" is added.
ReplyPolicy kycPolicy(QList<int> statuses, const QString &unexpectedStatusText)
{
    return ReplyPolicy{
        .family = QStringLiteral("identity check"),
        .decodedStatuses = std::move(statuses),
        .unexpectedStatusText = unexpectedStatusText,
        .undecodable = ReplyPolicy::Undecodable::Raise,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
        .raise = raiseKyc,
    };
}

const ReplyPolicy &statusPolicy()
{
    // Built once on first use and kept for the life of the program, so the pointer to it that
    // status() passes on stays valid across the await.
    static const ReplyPolicy policy = kycPolicy({200}, QStringLiteral("Failed to fetch KYC status"));
    return policy;
}

// A refusal with 400 is decoded like a 200 so that its "message" reaches the user.
const ReplyPolicy &startPolicy()
{
    static const ReplyPolicy policy = kycPolicy({200, 400}, QStringLiteral("Failed to initiate KYC"));
    return policy;
}

} // namespace

// The text is stored as UTF-8, which is why start() reads what() back with fromUtf8().
KycError::KycError(const QString &message)
    : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString())
{
}

QString KycApi::baseUrl()
{
    return AppConfig::apiUrl() + QLatin1String("/kyc");
}

QCoro::Task<QVariantMap> KycApi::getKycStatus()
{
    const ApiResponse response = co_await ApiClient::get(baseUrl() + QLatin1String("/status"));
    co_return ReplyDecoder::map(statusPolicy(), response);
}

QCoro::Task<QVariantMap> KycApi::initiateVerification()
{
    // One constant feeds both the query ("/verify?type=user") and the JSON body, so the two cannot
    // disagree.
    const QString type = QStringLiteral("user");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), type);
    const QString url = baseUrl() + QLatin1String("/verify?") + query.toString(QUrl::FullyEncoded);
    const ApiResponse response
        = co_await ApiClient::post(url, true, JsonBody(QVariantMap{{QStringLiteral("type"), type}}));
    co_return ReplyDecoder::map(startPolicy(), response);
}

QCoro::Task<ApiResult<KycStatus>> KycApi::status()
{
    const ApiResult<QVariant> reply = co_await ApiReplies::settle(getKycStatus(), &statusPolicy());
    if (!reply.ok())
        co_return ApiResult<KycStatus>::sameAs(reply);
    // A success without data is still a success here: from() then gives the default states, with
    // hasDocument false.
    co_return ApiResult<KycStatus>::success(KycStatus::from(reply.value()));
}

QCoro::Task<ApiResult<QString>> KycApi::start()
{
    QVariantMap reply;
    // Only the request is guarded. An error raised by it, KycError included, becomes a failure
    // that keeps the error's text.
    try {
        reply = co_await initiateVerification();
    } catch (const std::exception &error) {
        co_return ApiResult<QString>::failure(QString::fromUtf8(error.what()));
    }
    const QVariant data = reply.value(QStringLiteral("data"));
    // A decoded 400 arrives here like a 200, so the envelope's "status" tells them apart. A
    // success whose "data" is null or a list is turned away as well, as there is no session to
    // read.
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")
        || data.typeId() != QMetaType::QVariantMap) {
        // A message that is not text is replaced by an empty one rather than converted.
        const QVariant message = reply.value(QStringLiteral("message"));
        co_return ApiResult<QString>::refusal(0,
                                              message.typeId() == QMetaType::QString ? message.toString() : QString());
    }
    const QVariant url = data.toMap().value(QStringLiteral("url"));
    // A missing address still counts as a success, so the caller must test for an empty text
    // before opening the page.
    co_return ApiResult<QString>::success(url.isValid() && !url.isNull() ? url.toString() : QString());
}
