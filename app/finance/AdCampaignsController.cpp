/*
 * Holds the ad credit balance, campaign records and advertisable listings, and runs the launch and
 * funding dialogues. fetchAll() loads the three sets side by side; raw records and amounts stay in
 * members and become display text when a getter reads them. Each submit call refuses while
 * m_submitting is on, then starts a flow coroutine that checks the typed text and awaits a request
 * step. The steps pass their reply through settled(), which shows failures, and a completed launch
 * or funding refetches what it changed. Funding takes two requests on either route: ask for a code
 * or payment link, then confirm.
 */
#include "finance/AdCampaignsController.h"

#include "api/AdCampaignsApi.h"
#include "business/BusinessSettingsSource.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "storage/AppDatabase.h"
#include "sync/SyncSupport.h"
#include "ui/AppColor.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QLocale>
#include <QLoggingCategory>

namespace {

// Reads a backend number through double and cuts it to a whole number towards zero, so 12.9 and
// "12.9" both give 12. An absent, null or non-numeric value gives the fallback, so campaignRow()
// can format a partial record.
qint64 wholeNumber(const QVariant &value, qint64 fallback = 0)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && value.isValid() && !value.isNull() ? qint64(number) : fallback;
}

// The palette's colour as a "#RRGGBB" text.
QString statusColor(const QString &status) { return AppColor::campaignStatusColor(status).name().toUpper(); }

} // namespace

AdCampaignsController::AdCampaignsController(QObject *parent) : Controller(parent)
{
    m_settings = BusinessSettingsSource::obtain();
    if (m_settings)
        connect(m_settings, &BusinessSettingsSource::defaultCurrencyChanged, this, [this] {
            // The balance text and campaign rows are formatted with the currency when read, so
            // both must be announced as well; otherwise bound views would keep the old symbol
            // although no amount changed.
            Q_EMIT currencyChanged();
            Q_EMIT balanceChanged();
            Q_EMIT campaignsChanged();
        });
}

AdCampaignsController *AdCampaignsController::obtain()
{
    if (auto *registered = Services::find<AdCampaignsController>())
        return registered;
    auto *made = new AdCampaignsController;
    // Registered before init(), so that a call to obtain() made while the first load starts finds
    // this object instead of building a second one.
    Services::add<AdCampaignsController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void AdCampaignsController::init()
{
    fetchData();
}

QString AdCampaignsController::currency() const
{
    // m_settings is a QPointer and turns null once the settings source is destroyed, so it is
    // tested at each read and not only in the constructor.
    const QString code = m_settings ? m_settings->defaultCurrency() : QString();
    return code.isEmpty() ? QStringLiteral("NGN") : code;
}

QString AdCampaignsController::currencySymbol() const { return Money(0, currency()).symbol().trimmed(); }

QString AdCampaignsController::balanceText() const { return Money(m_balanceCents, currency()).grouped(); }

// Rows are built afresh on each read from the raw records, so a changed currency shows without
// another request.
QVariantList AdCampaignsController::campaigns() const
{
    QVariantList rows;
    const QString code = currency();
    for (const QVariant &record : m_campaigns)
        rows.append(campaignRow(record.toMap(), code));
    return rows;
}

QVariantMap AdCampaignsController::campaignRow(const QVariantMap &record, const QString &currency)
{
    const QString status = record.value(QStringLiteral("status")).toString();
    const QString name = record.value(QStringLiteral("listing_name")).toString();
    const qint64 clicks = wholeNumber(record.value(QStringLiteral("clicks")));
    // A recorded spend wins, zero included. When it is absent or null, spend is estimated as
    // clicks times the bid: 40 clicks at a bid of 2500 give 100000 minor units. A recorded value
    // that is not a number counts as 0 and does not lead to the estimate.
    const qint64 spend = record.contains(QStringLiteral("spend_cents"))
                                 && !record.value(QStringLiteral("spend_cents")).isNull()
                                 ? wholeNumber(record.value(QStringLiteral("spend_cents")))
                                 : clicks * wholeNumber(record.value(QStringLiteral("bid_amount")));
    QString launched;
    // The server time is turned to local time before the date is taken, so 23:30 UTC shows as the
    // next day at UTC+1. A missing or unreadable time leaves the text empty.
    if (const auto at = syncutil::parseServerTime(record.value(QStringLiteral("created_at")).toString()))
        launched = QLocale(QLocale::English, QLocale::UnitedStates)
                           .toString(at->toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
    const QString shownStatus = status.isEmpty() ? QStringLiteral("UNKNOWN") : status;
    return {
        {QStringLiteral("listingName"), name.isEmpty() ? QStringLiteral("Unknown Listing") : name},
        {QStringLiteral("status"), shownStatus},
        {QStringLiteral("statusColor"), statusColor(shownStatus)},
        {QStringLiteral("launched"), launched},
        {QStringLiteral("impressions"), QString::number(wholeNumber(record.value(QStringLiteral("impressions"))))},
        {QStringLiteral("clicks"), QString::number(clicks)},
        {QStringLiteral("spend"), Money(spend, currency).grouped()},
        {QStringLiteral("budget"),
         Money(wholeNumber(record.value(QStringLiteral("daily_budget"))), currency).grouped() + QStringLiteral("/d")}};
}

std::optional<qint64> AdCampaignsController::positiveAmount(const QString &text)
{
    // Text that does not parse, zero and negative amounts all end as nothing, so the flows need a
    // single test before they send an amount.
    const auto cents = Money::parse(text);
    if (!cents || !cents->isPositive())
        return std::nullopt;
    return cents->minor();
}

void AdCampaignsController::setLoading(bool on)
{
    assignAndNotify(this, m_loading, on, &AdCampaignsController::loadingChanged);
}

void AdCampaignsController::setSubmitting(bool on)
{
    assignAndNotify(this, m_submitting, on, &AdCampaignsController::submittingChanged);
}

void AdCampaignsController::fetchData()
{
    launch(fetchAll(), QStringLiteral("Ad campaigns load"));
}

QCoro::Task<> AdCampaignsController::fetchAll()
{
    const BusyScope busy = holdBusy(&AdCampaignsController::setLoading);
    // Started together; each swallows its own failures.
    auto campaigns = fetchCampaigns();
    auto listings = fetchPublishedListings();
    auto balance = fetchAdCreditBalance();
    // QCoro tasks run from the moment they are called, so waiting for them in turn takes about as
    // long as the slowest, not the sum of the three. The busy scope keeps loading on until the
    // last one has ended.
    co_await std::move(campaigns);
    co_await std::move(listings);
    co_await std::move(balance);
}

QCoro::Task<> AdCampaignsController::fetchAdCreditBalance()
{
    // Anything but a balance leaves the one shown, silently.
    const ApiResult<Money> reply = co_await guarded(AdCampaignsApi::creditBalance());
    if (reply.ok())
        assignAndNotify(this, m_balanceCents, reply.value().minor(), &AdCampaignsController::balanceChanged);
}

QCoro::Task<> AdCampaignsController::fetchCampaigns()
{
    const ApiResult<QVariantList> reply = co_await guarded(AdCampaignsApi::campaigns());
    // A failed load keeps the campaigns already shown instead of emptying the list.
    if (!reply.ok())
        co_return;
    m_campaigns = reply.value();
    Q_EMIT campaignsChanged();
}

QCoro::Task<> AdCampaignsController::fetchPublishedListings()
{
    // A missing database is thrown into the same handler as a failed query, so both are logged and
    // leave the previous listings in place.
    try {
        auto *db = Services::find<AppDatabase>();
        if (!db)
            throw std::runtime_error("no local database");
        const auto &t = db->listings();
        const QString business = SessionManager::getBusinessId();
        const QList<LocalListing> rows = co_await guarded(
                db->get(t.select().where(t.businessId == business && t.isPublic == true && t.deletedAt.isNull())));
        QVariantList listings;
        for (const LocalListing &row : rows)
            listings.append(QVariantMap{{QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.name}});
        m_publishedListings = listings;
        Q_EMIT publishedListingsChanged();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Error fetching published listings:" << error.what();
    }
}

// A caller that gets nothing back has only to stop, because the error notice is already out.
// Success notices are left to the callers, as some prefer the backend's message and others use a
// fixed text.
std::optional<AdActionReply> AdCampaignsController::settled(const ApiResult<AdActionReply> &reply,
                                                            const QString &fallback, const QString &raisedText)
{
    if (reply.ok())
        return reply.value();
    ToastHelper::showError(reply.refused() ? reply.messageOr(fallback) : raisedText);
    return std::nullopt;
}

QCoro::Task<bool> AdCampaignsController::launchCampaign(QString listingId, qint64 dailyBudget, qint64 bidAmount,
                                                        bool featured)
{
    const BusyScope busy = holdBusy(&AdCampaignsController::setSubmitting);
    // A launch that could not be sent says so, rather than failing silently.
    const auto reply = settled(co_await guarded(AdCampaignsApi::launch(listingId, dailyBudget, bidAmount, featured)),
                               QStringLiteral("Failed to launch"), QStringLiteral("An error occurred"));
    if (!reply)
        co_return false;
    ToastHelper::showSuccess(QStringLiteral("Campaign launched"));
    // Awaited before returning, so submitting stays on and launchSucceeded() waits until the
    // reload has ended. The launch counts as done even if the reload brings no list.
    co_await guarded(fetchCampaigns());
    co_return true;
}

void AdCampaignsController::submitLaunch(const QString &listingId, const QString &budgetText, const QString &bidText,
                                         bool featured)
{
    // The flag is shared by launching, both funding routes and the code check, so a launch is
    // refused while a request of one of them is pending.
    if (m_submitting)
        return;
    runOnce(QStringLiteral("launchCampaign"), [&] { return launchFlow(listingId, budgetText, bidText, featured); });
}

// Takes its texts by value because the coroutine can go on after submitLaunch() has returned, when
// references to the caller's strings could dangle.
QCoro::Task<> AdCampaignsController::launchFlow(QString listingId, QString budgetText, QString bidText, bool featured)
{
    // Both amounts are checked before the listing, so with both wrong the user is told about the
    // amounts first.
    const auto budget = positiveAmount(budgetText);
    const auto bid = positiveAmount(bidText);
    if (!budget || !bid) {
        ToastHelper::showError(QStringLiteral("Enter valid amounts"));
        co_return;
    }
    if (listingId.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Select a listing"));
        co_return;
    }
    if (co_await launchCampaign(listingId, *budget, *bid, featured))
        Q_EMIT launchSucceeded();
}

QCoro::Task<bool> AdCampaignsController::requestFundingOtp(qint64 amountCents)
{
    const BusyScope busy = holdBusy(&AdCampaignsController::setSubmitting);
    const auto reply = settled(co_await guarded(AdCampaignsApi::askFundingCode(Money(amountCents))),
                               QStringLiteral("Failed to send OTP"), QStringLiteral("An error occurred"));
    if (!reply)
        co_return false;
    ToastHelper::showSuccess(reply->message.isEmpty() ? QStringLiteral("OTP sent to your email") : reply->message);
    co_return true;
}

QCoro::Task<bool> AdCampaignsController::verifyFundingOtp(QString code)
{
    const BusyScope busy = holdBusy(&AdCampaignsController::setSubmitting);
    const auto reply = settled(co_await guarded(AdCampaignsApi::confirmFundingCode(code)),
                               QStringLiteral("Failed to verify OTP"), QStringLiteral("An error occurred"));
    if (!reply)
        co_return false;
    ToastHelper::showSuccess(QStringLiteral("Ad Credits funded successfully!"));
    // The funded amount is not known here, since only the code is passed in, so the new balance is
    // read from the backend instead of being added up.
    co_await guarded(fetchAdCreditBalance());
    co_return true;
}

QCoro::Task<std::optional<QString>> AdCampaignsController::fundViaGateway(qint64 amountCents)
{
    // Ends with this step, so submitting is released before fundingFlow() opens the payment page
    // and is not held while the user pays; verifyGatewayPayment() takes it again.
    const BusyScope busy = holdBusy(&AdCampaignsController::setSubmitting);
    const auto reply = settled(co_await guarded(AdCampaignsApi::startGatewayFunding(Money(amountCents))),
                               QStringLiteral("Failed to initialize payment"), QStringLiteral("An error occurred"));
    if (!reply)
        co_return std::nullopt;
    const QString link = reply->data.value(QStringLiteral("payment_link")).toString();
    if (link.isEmpty())
        co_return std::nullopt;
    co_return link;
}

QCoro::Task<bool> AdCampaignsController::verifyGatewayPayment(QString transactionId)
{
    const BusyScope busy = holdBusy(&AdCampaignsController::setSubmitting);
    const auto reply =
        settled(co_await guarded(AdCampaignsApi::confirmGatewayFunding(transactionId)),
                QStringLiteral("Payment verification failed"), QStringLiteral("An error occurred during verification"));
    if (!reply)
        co_return false;
    ToastHelper::showSuccess(reply->message.isEmpty() ? QStringLiteral("Ad Credits funded successfully!")
                                                      : reply->message);
    co_await guarded(fetchAdCreditBalance());
    co_return true;
}

void AdCampaignsController::submitFunding(const QString &method, const QString &amountText)
{
    if (m_submitting)
        return;
    runOnce(QStringLiteral("fundAds"), [&] { return fundingFlow(method, amountText); });
}

QCoro::Task<> AdCampaignsController::fundingFlow(QString method, QString amountText)
{
    const auto amount = positiveAmount(amountText);
    if (!amount) {
        ToastHelper::showError(QStringLiteral("Invalid amount"));
        co_return;
    }
    // A method other than "gateway" takes the wallet route, which stops after the code request;
    // its second half starts with submitOtp().
    if (method != QLatin1String("gateway")) {
        if (co_await requestFundingOtp(*amount))
            Q_EMIT fundingContinued(QStringLiteral("otp"));
        co_return;
    }
    const auto link = co_await fundViaGateway(*amount);
    if (!link)
        co_return;
    // Emitted before the page is pushed, because the await below resumes only once that page has
    // given its result, too late for closing the sheet.
    Q_EMIT fundingContinued(QStringLiteral("payment"));
    const QVariant result = co_await guarded(Navigator::instance().pushForResult(
            QString::fromLatin1(OrdersRoutes::paymentPage),
            QVariantMap{{QStringLiteral("payment_link"), *link},
                        {QStringLiteral("title"), QStringLiteral("Complete Payment")},
                        {QStringLiteral("callback_pattern"), QStringLiteral("/business/ad-campaigns/verify")}}));
    // Only a text result counts as a transaction id. A boolean false would otherwise become the
    // text "false" and be sent for verification.
    const QString transactionId = result.typeId() == QMetaType::QString ? result.toString() : QString();
    if (transactionId.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Payment was cancelled or failed."));
        co_return;
    }
    co_await verifyGatewayPayment(transactionId);
}

void AdCampaignsController::submitOtp(const QString &code)
{
    if (m_submitting)
        return;
    runOnce(QStringLiteral("confirmAdsCode"), [&] { return otpFlow(code); });
}

QCoro::Task<> AdCampaignsController::otpFlow(QString code)
{
    // Spaces around the code are dropped before counting, so " 123456 " passes with 6 characters.
    // Only the length is tested here; the backend decides whether the code is right.
    const QString trimmed = code.trimmed();
    if (trimmed.size() != 6) {
        ToastHelper::showError(QStringLiteral("Invalid OTP format"));
        co_return;
    }
    if (co_await verifyFundingOtp(trimmed))
        Q_EMIT otpAccepted();
}
