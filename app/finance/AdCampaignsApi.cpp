/*
 * Sends the ad campaign requests and turns each reply into a map. Every call builds its URL with
 * endpoint(), awaits ApiClient and hands the reply to ReplyDecoder with one of two policies:
 * readPolicy() for the GET calls, actionPolicy() for the POST calls. POST calls with a JSON body
 * share action().
 */
#include "finance/AdCampaignsApi.h"

#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

namespace {

QString endpoint(const QString &rest)
{
    // The collection keeps its trailing slash: the backend routes on it.
    return AppConfig::apiUrl() + QStringLiteral("/ad-campaigns/") + rest;
}

// The URL and body are taken by value so that the coroutine frame owns them across the co_await;
// references could dangle if a caller kept the task and awaited it later.
QCoro::Task<QVariantMap> action(QString url, OrderedJson body)
{
    const ApiResponse reply = co_await ApiClient::post(std::move(url), true, JsonBody(body));
    co_return ReplyDecoder::map(AdCampaignsApi::actionPolicy(), reply);
}

} // namespace

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. It differs from actionPolicy() only in nonObject: a read wraps a reply that is not an
// object, an action treats it as undecodable.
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

// Posts to the collection itself, the URL that getCampaigns() reads. The two amounts go out as the
// integers given, with no conversion here.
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

// Only the otp is sent; the amount given to requestFundingOtp() is not repeated.
QCoro::Task<QVariantMap> AdCampaignsApi::verifyFundingOtp(QString otp)
{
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
    body.add(QStringLiteral("transaction_id"), transactionId);
    co_return co_await action(endpoint(QStringLiteral("fund/gateway/verify")), body);
}

// The id becomes part of the path, so it goes through pathSegment() first. This call does not use
// action(), which always sends a body and passes true where this one passes false.
QCoro::Task<QVariantMap> AdCampaignsApi::registerClick(QString campaignId)
{
    const ApiResponse reply =
            co_await ApiClient::post(endpoint(ApiClient::pathSegment(campaignId) + QStringLiteral("/click")), false);
    co_return ReplyDecoder::map(actionPolicy(), reply);
}
