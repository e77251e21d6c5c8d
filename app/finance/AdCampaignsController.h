#pragma once

#include "api/AdCampaignsApi.h"
#include "ui/Controller.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BusinessSettingsSource;

// The business home's "campaigns" tab: the ad credit balance, the campaigns
// with their figures, launching a campaign for a published listing, and
// funding the ad credit from the wallet (e-mailed code) or through the hosted
// payment page. Amounts leave here as whole minor units.
class AdCampaignsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through FinanceTabs.campaigns()")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    // One display row per campaign, in the backend's order (see campaignRow).
    Q_PROPERTY(QVariantList campaigns READ campaigns NOTIFY campaignsChanged)
    // {"id", "name"} of each listing that can be advertised.
    Q_PROPERTY(QVariantList publishedListings READ publishedListings NOTIFY publishedListingsChanged)
    Q_PROPERTY(qint64 balanceCents READ balanceCents NOTIFY balanceChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceChanged)
    // The settings' default currency ("NGN" until they are known).
    Q_PROPERTY(QString currency READ currency NOTIFY currencyChanged)
    Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencyChanged)

public:
    explicit AdCampaignsController(QObject *parent = nullptr);

    // The tab's controller: the registered one, else a new one registered and
    // started.
    static AdCampaignsController *obtain();

    void init() override;

    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    QVariantList campaigns() const;
    QVariantList campaignRecords() const { return m_campaigns; }
    QVariantList publishedListings() const { return m_publishedListings; }
    qint64 balanceCents() const { return m_balanceCents; }
    QString balanceText() const;
    QString currency() const;
    QString currencySymbol() const;

    // The page's refresh.
    Q_INVOKABLE void fetchData();
    // The launch sheet's "Launch Campaign": checks the typed amounts, then
    // launches. launchSucceeded() tells the sheet to close.
    Q_INVOKABLE void submitLaunch(const QString &listingId, const QString &budgetText, const QString &bidText,
                                  bool featured);
    // The funding sheet's "Continue" with the method "wallet" or "gateway".
    // fundingContinued(next) tells the sheet to close; next is "otp" when the
    // code sheet follows, "payment" when the payment page opened.
    Q_INVOKABLE void submitFunding(const QString &method, const QString &amountText);
    // The code sheet's "Verify & Fund". otpAccepted() tells it to close.
    Q_INVOKABLE void submitOtp(const QString &code);

    // The steps, awaitable for tests.
    QCoro::Task<> fetchAll();
    QCoro::Task<> fetchAdCreditBalance();
    QCoro::Task<> fetchCampaigns();
    QCoro::Task<> fetchPublishedListings();
    QCoro::Task<bool> launchCampaign(QString listingId, qint64 dailyBudget, qint64 bidAmount, bool featured);
    QCoro::Task<bool> requestFundingOtp(qint64 amountCents);
    QCoro::Task<bool> verifyFundingOtp(QString code);
    QCoro::Task<std::optional<QString>> fundViaGateway(qint64 amountCents);
    QCoro::Task<bool> verifyGatewayPayment(QString transactionId);

    // A campaign record as its card shows it: "listingName", "status",
    // "statusColor", "launched", "impressions", "clicks", "spend", "budget".
    static QVariantMap campaignRow(const QVariantMap &record, const QString &currency);
    // A typed amount in minor units when it is a plain decimal above 0.
    static std::optional<qint64> positiveAmount(const QString &text);

Q_SIGNALS:
    void loadingChanged();
    void submittingChanged();
    void campaignsChanged();
    void publishedListingsChanged();
    void balanceChanged();
    void currencyChanged();
    void launchSucceeded();
    void fundingContinued(const QString &next);
    void otpAccepted();

private:
    void setLoading(bool on);
    void setSubmitting(bool on);
    QCoro::Task<> launchFlow(QString listingId, QString budgetText, QString bidText, bool featured);
    QCoro::Task<> fundingFlow(QString method, QString amountText);
    QCoro::Task<> otpFlow(QString code);
    // The accepted reply, or none after the notice that says why not: the
    // backend's message (else the fallback), or `raisedText` when the
    // request raised.
    static std::optional<AdActionReply> settled(const ApiResult<AdActionReply> &reply, const QString &fallback,
                                                const QString &raisedText);

    QPointer<BusinessSettingsSource> m_settings;
    bool m_loading = false;
    bool m_submitting = false;
    QVariantList m_campaigns;
    QVariantList m_publishedListings;
    qint64 m_balanceCents = 0;
};
