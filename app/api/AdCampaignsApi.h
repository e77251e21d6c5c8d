#pragma once

#include "api/ApiResult.h"
#include "core/Money.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

struct ReplyPolicy;

// What the backend says to an ad action it accepted.
struct AdActionReply
{
    QString message; // its "message", when it gave one as text
    QVariantMap data; // its "data" when that is an object
};

// The advertising endpoints: ad credit, campaigns, their funding, and the
// click of a sponsored item. Replies are decoded whatever the HTTP status.
// Reads wrap a JSON value that is not an object as {"status": "success",
// "data": value}; actions give {"status": "error", "message": "Invalid
// response format"} for it. Both give that error map for a body that is not
// JSON. A request that cannot be sent raises NetworkError.
class AdCampaignsApi
{
public:
    static QCoro::Task<QVariantMap> getAdCreditBalance();
    static QCoro::Task<QVariantMap> getCampaigns();
    static QCoro::Task<QVariantMap> launchCampaign(QString listingId, qint64 dailyBudget, qint64 bidAmount,
                                                   bool isFeatured);
    static QCoro::Task<QVariantMap> requestFundingOtp(qint64 amountCents);
    static QCoro::Task<QVariantMap> verifyFundingOtp(QString otp);
    static QCoro::Task<QVariantMap> initializeGatewayFunding(qint64 amountCents);
    static QCoro::Task<QVariantMap> verifyGatewayFunding(QString transactionId);
    // Anonymous: no token, no body, and a 401 signs nobody out. Callers start
    // it without waiting and ignore the outcome.
    static QCoro::Task<QVariantMap> registerClick(QString campaignId);

    // The two reads as their callers take them (see ApiResult).
    // The ad credit: "balance_cents" of the document, a number or text
    // holding one (zero when absent). A document that is not an object, or
    // a balance of another kind, fails.
    static QCoro::Task<ApiResult<Money>> creditBalance();
    // The business's campaigns, a list as sent; another value fails.
    static QCoro::Task<ApiResult<QVariantList>> campaigns();

    // The actions as their callers take them. A refusal carries the
    // backend's message (for a body it could not read: "Invalid response
    // format"); a failure, the text of what raised.
    static QCoro::Task<ApiResult<AdActionReply>> launch(QString listingId, qint64 dailyBudget, qint64 bidAmount,
                                                        bool isFeatured);
    static QCoro::Task<ApiResult<AdActionReply>> askFundingCode(Money amount);
    static QCoro::Task<ApiResult<AdActionReply>> confirmFundingCode(QString otp);
    static QCoro::Task<ApiResult<AdActionReply>> startGatewayFunding(Money amount);
    static QCoro::Task<ApiResult<AdActionReply>> confirmGatewayFunding(QString transactionId);

    static const ReplyPolicy &readPolicy();
    static const ReplyPolicy &actionPolicy();
};
