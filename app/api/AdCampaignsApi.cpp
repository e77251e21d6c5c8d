/*
 * Talks to the ad campaign endpoints in two layers. The lower methods send a request and return
 * the decoded reply as a map, under one policy for reads and another for actions. The upper ones
 * turn that map into an ApiResult: reads pass through ApiReplies::settle(), actions through
 * accepted(). Funding takes two calls on either route, a request or initialize step and then a
 * verify step.
 */
#include "api/AdCampaignsApi.h"

#include "api/ApiReplies.h"
#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

namespace {

// rest is appended as it stands, so it must not begin with a slash; an empty one addresses the
// collection itself.
QString endpoint(const QString &rest)
{
    // The collection keeps its trailing slash: the backend routes on it.
    return AppConfig::apiUrl() + QStringLiteral("/ad-campaigns/") + rest;
}

QCoro::Task<QVariantMap> action(QString url, OrderedJson body)
{
    const ApiResponse reply = co_await ApiClient::post(std::move(url), true, JsonBody(body));
    co_return ReplyDecoder::map(AdCampaignsApi::actionPolicy(), reply);
}

// Turns an action's map into a typed result. The task is taken by value, so this coroutine's frame
// keeps the request alive until it has finished.
QCoro::Task<ApiResult<AdActionReply>> accepted(QCoro::Task<QVariantMap> call)
{
    QVariantMap reply;
    try {
        reply = co_await std::move(call);
    } catch (const std::exception &error) {
        // An exception from the request or its decoding becomes a failure with the same text, so
        // callers have one error path.
        co_return ApiResult<AdActionReply>::failure(QString::fromUtf8(error.what()));
    }
    const ApiResult<QVariant> read = ApiReplies::read(reply);
    if (!read.ok())
        co_return ApiResult<AdActionReply>::sameAs(read);
    AdActionReply accepted;
    // The message is read from the whole reply, beside the payload. It is optional: when absent or
    // not text, the field keeps its default and the action still succeeds.
    const QVariant message = reply.value(QStringLiteral("message"));
    if (message.typeId() == QMetaType::QString)
        accepted.message = message.toString();
    // A payload that is not an object is left out without failing the action.
    if (read.value().typeId() == QMetaType::QVariantMap)
        accepted.data = read.value().toMap();
    co_return ApiResult<AdActionReply>::success(accepted);
}

} // namespace

// Built on the first call and kept until the program ends, so the address handed to
// ApiReplies::settle() stays valid while a request is suspended.
const ReplyPolicy &AdCampaignsApi::readPolicy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("ad campaigns"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::WrapAsData,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

// Differs from readPolicy() only in nonObject: a reply that is not an object, such as a bare list,
// is wrapped as data for a read but counts as undecodable for an action.
const ReplyPolicy &AdCampaignsApi::actionPolicy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("ad campaigns"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

QCoro::Task<QVariantMap> AdCampaignsApi::getAdCreditBalance()
{
    co_return ReplyDecoder::map(readPolicy(), co_await ApiClient::get(endpoint(QStringLiteral("balance"))));
}

QCoro::Task<QVariantMap> AdCampaignsApi::getCampaigns()
{
    co_return ReplyDecoder::map(readPolicy(), co_await ApiClient::get(endpoint(QString())));
}

QCoro::Task<QVariantMap> AdCampaignsApi::launchCampaign(QString listingId, qint64 dailyBudget, qint64 bidAmount,
                                                        bool isFeatured)
{
    OrderedJson body;
    body.add(QStringLiteral("listing_id"), listingId)
            .add(QStringLiteral("daily_budget"), dailyBudget)
            .add(QStringLiteral("bid_amount"), bidAmount)
            .add(QStringLiteral("is_featured"), isFeatured);
    co_return co_await action(endpoint(QString()), body);
}

QCoro::Task<QVariantMap> AdCampaignsApi::requestFundingOtp(qint64 amountCents)
{
    OrderedJson body;
    body.add(QStringLiteral("amount_cents"), amountCents);
    co_return co_await action(endpoint(QStringLiteral("fund/request")), body);
}

QCoro::Task<QVariantMap> AdCampaignsApi::verifyFundingOtp(QString otp)
{
    // Only the code is sent; the amount went out with requestFundingOtp(), so that call has to
    // come first.
    OrderedJson body;
    body.add(QStringLiteral("otp"), otp);
    co_return co_await action(endpoint(QStringLiteral("fund/verify")), body);
}

QCoro::Task<QVariantMap> AdCampaignsApi::initializeGatewayFunding(qint64 amountCents)
{
    OrderedJson body;
    body.add(QStringLiteral("amount_cents"), amountCents);
    co_return co_await action(endpoint(QStringLiteral("fund/gateway/initialize")), body);
}

QCoro::Task<QVariantMap> AdCampaignsApi::verifyGatewayFunding(QString transactionId)
{
    OrderedJson body;
    // The id alone names the payment to confirm; the amount was given to
    // initializeGatewayFunding().
    body.add(QStringLiteral("transaction_id"), transactionId);
    co_return co_await action(endpoint(QStringLiteral("fund/gateway/verify")), body);
}

QCoro::Task<QVariantMap> AdCampaignsApi::registerClick(QString campaignId)
{
    // The id becomes part of the path here, not of a JSON body, so it goes through pathSegment();
    // a raw "/" in it would address another path.
    const ApiResponse reply =
            co_await ApiClient::post(endpoint(ApiClient::pathSegment(campaignId) + QStringLiteral("/click")), false);
    co_return ReplyDecoder::map(actionPolicy(), reply);
}

QCoro::Task<ApiResult<Money>> AdCampaignsApi::creditBalance()
{
    const ApiResult<QVariantMap> document =
        ApiReplies::object(co_await ApiReplies::settle(getAdCreditBalance(), &readPolicy()));
    if (!document.ok())
        co_return ApiResult<Money>::sameAs(document);
    const QVariant balance = document.value().value(QStringLiteral("balance_cents"));
    // A missing or null balance is a successful zero, not an error.
    if (!balance.isValid() || balance.isNull())
        co_return ApiResult<Money>::success(Money());
    // A number, or text holding one; anything else is not a balance.
    bool readable = false;
    // The conversion only tests the text: " 1500 " is trimmed and accepted, "n/a" is not. The
    // number is discarded, and Money::fromMinorValue() below receives the original variant.
    if (balance.typeId() == QMetaType::QString)
        balance.toString().trimmed().toDouble(&readable);
    else
        readable = balance.typeId() == QMetaType::Int || balance.typeId() == QMetaType::LongLong
            || balance.typeId() == QMetaType::Double;
    if (!readable)
        co_return ApiResult<Money>::failure(QStringLiteral("reply field data.balance_cents is not a number"));
    co_return ApiResult<Money>::success(Money::fromMinorValue(balance));
}

QCoro::Task<ApiResult<QVariantList>> AdCampaignsApi::campaigns()
{
    const ApiResult<QVariant> reply = co_await ApiReplies::settle(getCampaigns(), &readPolicy());
    // Only successful replies are checked for a list; a failed one goes on to ApiReplies::list()
    // with its own error.
    if (reply.ok() && reply.value().typeId() != QMetaType::QVariantList)
        co_return ApiResult<QVariantList>::failure(QStringLiteral("Invalid response format"));
    co_return ApiReplies::list(reply);
}

QCoro::Task<ApiResult<AdActionReply>> AdCampaignsApi::launch(QString listingId, qint64 dailyBudget, qint64 bidAmount,
                                                             bool isFeatured)
{
    // Not a coroutine itself: it moves the request task into accepted() and returns that task, so
    // nothing here has to outlive the call.
    return accepted(launchCampaign(std::move(listingId), dailyBudget, bidAmount, isFeatured));
}

QCoro::Task<ApiResult<AdActionReply>> AdCampaignsApi::askFundingCode(Money amount)
{
    // The endpoint takes minor units: an amount whose minor() is 2500 is sent as amount_cents
    // 2500.
    return accepted(requestFundingOtp(amount.minor()));
}

QCoro::Task<ApiResult<AdActionReply>> AdCampaignsApi::confirmFundingCode(QString otp)
{
    return accepted(verifyFundingOtp(std::move(otp)));
}

QCoro::Task<ApiResult<AdActionReply>> AdCampaignsApi::startGatewayFunding(Money amount)
{
    return accepted(initializeGatewayFunding(amount.minor()));
}

QCoro::Task<ApiResult<AdActionReply>> AdCampaignsApi::confirmGatewayFunding(QString transactionId)
{
    // Takes the same path as the other actions, so a refused confirmation arrives as a failed
    // ApiResult, not as an exception.
    return accepted(verifyGatewayFunding(std::move(transactionId)));
}
