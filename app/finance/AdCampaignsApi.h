#pragma once

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

struct ReplyPolicy;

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

    static const ReplyPolicy &readPolicy();
    static const ReplyPolicy &actionPolicy();
};
