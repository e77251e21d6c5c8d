#include "finance/PaymentsController.h"

#include "account/AccountRouteNames.h"
#include "account/KycApi.h"
#include "api/PaymentsApi.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/PayoutBankForm.h"
#include "finance/RevenueRules.h"
#include "net/SessionManager.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "pos/StaffApi.h"
#include "sync/BusinessApi.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <chrono>

namespace {

bool isSuccess(const QVariant &reply)
{
    return reply.typeId() == QMetaType::QVariantMap
           && reply.toMap().value(QStringLiteral("status")).toString() == QLatin1String("success");
}

// "data" of a successful reply, when present.
std::optional<QVariant> dataOf(const QVariant &reply)
{
    if (!isSuccess(reply))
        return std::nullopt;
    const QVariant data = reply.toMap().value(QStringLiteral("data"));
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    return data;
}

QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

PaymentsController::PaymentsController(QObject *parent)
    : Controller(parent), m_bankForm(new PayoutBankForm(this))
{
    m_context = Services::find<BusinessContext>();
    if (m_context)
        connect(m_context, &BusinessContext::contextChanged, this, &PaymentsController::onContextChanged);
}

PaymentsController::~PaymentsController() = default;

PaymentsController *PaymentsController::obtain()
{
    if (auto *registered = Services::find<PaymentsController>())
        return registered;
    auto *made = new PaymentsController;
    Services::add<PaymentsController>(made);
    // The business home's context goes with the home: the countdown and the
    // controller go with it, as with a sign-out or another business.
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void PaymentsController::init()
{
    fetchData();
}

void PaymentsController::close()
{
    // Stops the PIN countdown.
    ++m_permitRun;
}

void PaymentsController::setLoading(bool on)
{
    assignAndNotify(this, m_isLoading, on, &PaymentsController::isLoadingChanged);
}

void PaymentsController::setSubmitting(bool on)
{
    assignAndNotify(this, m_isSubmitting, on, &PaymentsController::isSubmittingChanged);
}

void PaymentsController::setGeneratingPin(bool on)
{
    if (m_isGeneratingPin == on)
        return;
    m_isGeneratingPin = on;
    Q_EMIT permitChanged();
}

bool PaymentsController::isSalesRep() const
{
    return m_context && m_context->userRole() == QLatin1String("SALES_REP");
}

QString PaymentsController::title() const
{
    return isSalesRep() ? QStringLiteral("Affiliate Earnings & Payouts") : QStringLiteral("Revenue");
}

QString PaymentsController::businessCurrency() const
{
    return m_context ? m_context->businessCurrency() : QString();
}

QString PaymentsController::affiliateCode() const
{
    return m_context ? m_context->affiliateCode() : QString();
}

QString PaymentsController::balanceText() const { return Money(m_balanceCents, m_walletCurrency).grouped(); }

QString PaymentsController::commissionText() const
{
    // A representative is paid in the business's currency, whichever wallet
    // the balance was read from.
    return Money(m_balanceCents, businessCurrency()).grouped();
}

QVariantList PaymentsController::transactionRows() const
{
    QVariantList rows;
    for (const QVariant &transaction : m_transactions)
        rows.append(RevenueRules::transactionRow(transaction.toMap(), m_walletCurrency));
    return rows;
}

QVariantMap PaymentsController::shownBank() const
{
    return RevenueRules::shownBank(m_banks);
}

QString PaymentsController::shownBankState() const
{
    const QVariantMap bank = shownBank();
    return bank.isEmpty() ? QString() : RevenueRules::bankState(bank);
}

QString PaymentsController::shownBankLine() const
{
    const QVariantMap bank = shownBank();
    const QString bankName = textOf(bank, "bank_name");
    const QString currency = textOf(bank, "currency");
    return (bankName.isEmpty() ? QString() : bankName + QStringLiteral(" • ")) + textOf(bank, "account_number")
           + QStringLiteral(" (") + (currency.isEmpty() ? m_walletCurrency : currency) + u')';
}

QString PaymentsController::shownBankName() const
{
    const QVariantMap bank = shownBank();
    for (const char *key : {"account_name", "account_holder_name"})
        if (const QString name = textOf(bank, key); !name.isEmpty())
            return name;
    return QStringLiteral("Bank Account");
}

QString PaymentsController::shownBankRouting() const
{
    const QString routing = textOf(shownBank(), "routing_code");
    return routing.isEmpty() ? QString() : QStringLiteral("Routing / Sort Code: ") + routing;
}

QString PaymentsController::permitExpiry() const
{
    return QStringLiteral("Expires in ") + RevenueRules::countdownText(m_permitSecondsLeft);
}

QVariantList PaymentsController::payoutBanks() const
{
    QVariantList entries;
    for (const QVariant &bank : RevenueRules::payoutBanks(m_banks, m_walletCurrency)) {
        const QVariantMap map = bank.toMap();
        entries.append(QVariantMap{{QStringLiteral("id"), textOf(map, "id")},
                                   {QStringLiteral("name"), textOf(map, "bank_name") + QStringLiteral(" (")
                                                                    + textOf(map, "account_number") + u')'}});
    }
    return entries;
}

void PaymentsController::onContextChanged()
{
    Q_EMIT contextChanged();
    Q_EMIT walletChanged();
    // The wallet follows the business currency, also when it arrives after
    // the wallets.
    const QString target = businessCurrency();
    if (m_wallets.isEmpty() || target == m_chosenFor)
        return;
    const int index = RevenueRules::chooseWallet(m_wallets, target);
    if (index >= 0 && m_wallets.at(index).toMap() != m_selectedWallet.value_or(QVariantMap()))
        launch(selectWallet(m_wallets.at(index).toMap()), QStringLiteral("Revenue wallet choice"));
    m_chosenFor = target;
}

void PaymentsController::fetchData()
{
    launch(fetchAll(), QStringLiteral("Revenue load"));
}

QCoro::Task<> PaymentsController::fetchAll()
{
    const BusyScope busy = holdBusy(&PaymentsController::setLoading);
    auto wallets = fetchWallets();
    auto banks = fetchBanks();
    auto transactions = fetchTransactions();
    auto currencies = fetchSupportedCurrencies();
    auto kyc = fetchKycStatus();
    co_await std::move(wallets);
    co_await std::move(banks);
    co_await std::move(transactions);
    co_await std::move(currencies);
    co_await std::move(kyc);
}

QCoro::Task<> PaymentsController::fetchWallets()
{
    QVariant reply;
    try {
        reply =
            co_await guarded(PaymentsApi::getWalletList(QStringLiteral("business"), SessionManager::getBusinessId()));
    } catch (const std::exception &) {
        reply = QVariant();
    }
    // Without wallets the withdrawals are those of the default currency.
    const auto data = dataOf(reply);
    if (!data || data->typeId() != QMetaType::QVariantList) {
        co_await fetchWithdrawals();
        co_return;
    }
    m_wallets = data->toList();
    Q_EMIT walletChanged();
    if (m_wallets.isEmpty()) {
        co_await fetchTransactions();
        co_await fetchWithdrawals();
        co_return;
    }
    m_chosenFor = businessCurrency();
    co_await selectWallet(m_wallets.at(RevenueRules::chooseWallet(m_wallets, m_chosenFor)).toMap());
}

QCoro::Task<> PaymentsController::selectWallet(QVariantMap wallet)
{
    ++m_walletEpoch;
    m_selectedWallet = wallet;
    m_balanceCents = RevenueRules::walletBalance(wallet);
    const QString currency = textOf(wallet, "currency");
    m_walletCurrency = currency.isEmpty() ? QStringLiteral("USD") : currency;
    // A sheet open on the old wallet's figures starts again.
    m_fee.reset();
    m_withdrawalBankId.clear();
    Q_EMIT walletChanged();
    Q_EMIT banksChanged();
    Q_EMIT withdrawalChanged();
    const std::optional<QString> filter = currency.isEmpty() ? std::nullopt : std::optional<QString>(currency);
    auto banks = fetchBanks(filter);
    auto transactions = fetchTransactions(filter);
    auto withdrawals = fetchWithdrawals();
    co_await std::move(banks);
    co_await std::move(transactions);
    co_await std::move(withdrawals);
}

QCoro::Task<> PaymentsController::fetchTransactions(std::optional<QString> currency)
{
    const quint64 epoch = m_walletEpoch;
    try {
        const QVariant reply = co_await guarded(PaymentsApi::getWalletTransactions(
                currency.value_or(QStringLiteral("USD")), QStringLiteral("business"), SessionManager::getBusinessId()));
        const auto data = dataOf(reply);
        if (epoch != m_walletEpoch || !data || data->typeId() != QMetaType::QVariantList)
            co_return;
        m_transactions = data->toList();
        Q_EMIT transactionsChanged();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> PaymentsController::fetchWithdrawals()
{
    // The withdrawals of the wallet shown; asked again when it changes, and
    // a reply for a wallet no longer shown is dropped.
    const quint64 epoch = m_walletEpoch;
    try {
        const QVariant reply =
                co_await guarded(PaymentsApi::getWithdrawals(SessionManager::getBusinessId(), m_walletCurrency));
        if (epoch != m_walletEpoch)
            co_return;
        if (const auto data = dataOf(reply); data && data->typeId() == QMetaType::QVariantList)
            m_withdrawals = data->toList();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> PaymentsController::fetchBanks(std::optional<QString> currency)
{
    const quint64 epoch = m_walletEpoch;
    try {
        const QVariant reply = co_await guarded(PaymentsApi::getBanks(SessionManager::getBusinessId(), currency));
        const auto data = dataOf(reply);
        if (epoch != m_walletEpoch || !data || data->typeId() != QMetaType::QVariantList)
            co_return;
        m_banks = data->toList();
        Q_EMIT banksChanged();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> PaymentsController::fetchSupportedCurrencies()
{
    try {
        const QJsonObject reply = co_await guarded(BusinessApi::getCurrencies());
        if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success")
            && reply.value(QStringLiteral("data")).isArray())
            m_supportedCurrencies = reply.value(QStringLiteral("data")).toArray().toVariantList();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> PaymentsController::fetchKycStatus()
{
    try {
        const QVariantMap reply = co_await guarded(KycApi::getKycStatus());
        const auto data = dataOf(reply);
        if (!data)
            co_return;
        const QVariantMap status = data->toMap();
        QString user = textOf(status, "user_kyc_status");
        if (user.isEmpty())
            user = textOf(status, "kyc_status");
        const QString business = textOf(status, "business_kyc_status");
        m_userKycStatus = user.isEmpty() ? QStringLiteral("UNVERIFIED") : user;
        m_businessKycStatus = business.isEmpty() ? QStringLiteral("UNVERIFIED") : business;
        m_kycStatus = m_userKycStatus;
        Q_EMIT kycChanged();
    } catch (const std::exception &) {
    }
}

QCoro::Task<std::optional<QVariantMap>> PaymentsController::addBank(OrderedJson body, bool modify)
{
    const BusyScope busy = holdBusy(&PaymentsController::setSubmitting);
    try {
        const QVariantMap reply =
                co_await guarded(modify ? PaymentsApi::modifyBank(body) : PaymentsApi::addBank(body));
        if (isSuccess(reply)) {
            ToastHelper::showSuccess(messageOr(reply, modify ? QStringLiteral("Bank modification OTP sent to email")
                                                             : QStringLiteral("Bank OTP sent to email")));
            co_return reply;
        }
        ToastHelper::showError(messageOr(reply,
                                         modify ? QStringLiteral("Failed to modify bank account")
                                                : QStringLiteral("Failed to add bank account")));
    } catch (const std::exception &error) {
        ToastHelper::showError((modify ? QStringLiteral("Error modifying bank account: ")
                                       : QStringLiteral("Error adding bank account: "))
                               + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> PaymentsController::verifyBank(QVariant bankAccountId, QString code)
{
    const BusyScope busy = holdBusy(&PaymentsController::setSubmitting);
    try {
        const QVariantMap reply = co_await guarded(PaymentsApi::verifyBank(bankAccountId, code));
        if (isSuccess(reply)) {
            ToastHelper::showSuccess(QStringLiteral("Bank account verified successfully"));
            co_await fetchBanks();
            co_return true;
        }
        ToastHelper::showError(messageOr(reply, QStringLiteral("Failed to verify bank account")));
    } catch (const std::exception &error) {
        ToastHelper::showError(QStringLiteral("Error verifying bank account: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

void PaymentsController::showDialog(const QString &title, const QString &body)
{
    m_dialogTitle = title;
    m_dialogBody = body;
    Q_EMIT dialogChanged();
}

void PaymentsController::closeDialog(bool toProfile)
{
    showDialog({}, {});
    if (toProfile)
        Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
}

QCoro::Task<bool> PaymentsController::requestWithdrawal(QString bankAccountId, qint64 amountCents)
{
    co_await fetchKycStatus();
    if (m_userKycStatus != QLatin1String("VERIFIED")) {
        showDialog(QStringLiteral("User KYC Verification Required"),
                   QStringLiteral("User Identity KYC Verification is required before withdrawing funds from your "
                                  "personal wallet or business revenue."));
        co_return false;
    }
    const BusyScope busy = holdBusy(&PaymentsController::setSubmitting);
    try {
        const QVariantMap reply = co_await guarded(PaymentsApi::requestWithdrawal(bankAccountId, amountCents));
        if (isSuccess(reply)) {
            ToastHelper::showSuccess(QStringLiteral("Withdrawal requested successfully"));
            co_await fetchWallets();
            co_await fetchWithdrawals();
            co_return true;
        }
        if (reply.value(QStringLiteral("code")).toString() == QLatin1String("EMAIL_NOT_VERIFIED")) {
            showDialog(QStringLiteral("Email Verification Required"),
                       QStringLiteral("You must verify your email address before withdrawing funds."));
            co_return false;
        }
        ToastHelper::showError(messageOr(reply, QStringLiteral("Withdrawal failed")));
    } catch (const std::exception &) {
        ToastHelper::showError(QStringLiteral("An error occurred during withdrawal request"));
    }
    co_return false;
}

void PaymentsController::openWithdrawal()
{
    if (m_balanceCents <= 0) {
        ToastHelper::showError(QStringLiteral("Insufficient balance"));
        return;
    }
    // Only a verified account in the wallet's currency can receive it.
    const QVariantList usable = payoutBanks();
    if (usable.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Add a verified bank account for %1 first").arg(m_walletCurrency));
        return;
    }
    m_withdrawalBankId = usable.first().toMap().value(QStringLiteral("id")).toString();
    m_withdrawalAmountText.clear();
    m_withdrawalAmount.reset();
    m_fee.reset();
    Q_EMIT withdrawalChanged();
    Q_EMIT withdrawalSheetRequested();
}

void PaymentsController::setWithdrawalAmountText(const QString &text)
{
    if (text == m_withdrawalAmountText)
        return;
    m_withdrawalAmountText = text;
    const auto typed = Money::parse(text);
    m_withdrawalAmount = typed ? std::optional<qint64>(typed->minor()) : std::nullopt;
    if (m_withdrawalAmount && *m_withdrawalAmount > 0)
        launch(fetchFee(*m_withdrawalAmount, m_walletCurrency), QStringLiteral("Withdrawal fee"));
    else
        m_calculatingFee = false;
    Q_EMIT withdrawalChanged();
}

QCoro::Task<> PaymentsController::fetchFee(qint64 amountCents, QString currency)
{
    const quint64 request = ++m_feeRequest;
    m_calculatingFee = true;
    Q_EMIT withdrawalChanged();
    std::optional<qint64> fee;
    try {
        const QVariant reply = co_await guarded(PaymentsApi::getWithdrawalFee(amountCents, currency));
        if (const auto data = dataOf(reply))
            fee = Money::fromMinorValue(data->toMap().value(QStringLiteral("transfer_fee_cents"))).minor();
    } catch (const std::exception &) {
    }
    // Only the fee of the amount and wallet now shown counts; an older
    // reply arriving late changes nothing.
    if (currency != m_walletCurrency || m_withdrawalAmount != amountCents)
        co_return;
    // A refused or unsent request leaves no fee: a fee of an earlier amount
    // would make a wrong total.
    if (fee) {
        m_fee = std::make_pair(amountCents, *fee);
        m_feeFailedFor.reset();
    } else {
        m_fee.reset();
        m_feeFailedFor = amountCents;
    }
    if (request == m_feeRequest)
        m_calculatingFee = false;
    Q_EMIT withdrawalChanged();
}

bool PaymentsController::showsWithdrawalSummary() const
{
    return m_withdrawalAmount && *m_withdrawalAmount > 0;
}

QString PaymentsController::withdrawalAmountLine() const
{
    return Money(m_withdrawalAmount.value_or(0), m_walletCurrency).coded();
}

QString PaymentsController::withdrawalFeeLine() const
{
    if (!m_calculatingFee && m_feeFailedFor && m_feeFailedFor == m_withdrawalAmount)
        return QStringLiteral("Could not be calculated");
    if (m_calculatingFee || !m_fee || m_fee->first != m_withdrawalAmount)
        return QStringLiteral("Calculating...");
    return Money(m_fee->second, m_walletCurrency).coded();
}

QString PaymentsController::withdrawalTotalLine() const
{
    if (!m_calculatingFee && m_feeFailedFor && m_feeFailedFor == m_withdrawalAmount)
        return QStringLiteral("-");
    const qint64 fee = m_fee && m_fee->first == m_withdrawalAmount ? m_fee->second : 0;
    return Money(m_withdrawalAmount.value_or(0) + fee, m_walletCurrency).coded();
}

void PaymentsController::submitWithdrawal()
{
    // One request per press, from the press on (the fee check waits first).
    runOnce(QStringLiteral("withdraw"), [this] { return withdrawalFlow(); });
}

QCoro::Task<> PaymentsController::withdrawalFlow()
{
    // Exactly the typed amount in minor units, at least one.
    const auto typed = Money::parse(m_withdrawalAmountText);
    const auto amount = typed ? std::optional<qint64>(typed->minor()) : std::nullopt;
    if (!amount || *amount < 1) {
        ToastHelper::showError(QStringLiteral("Invalid amount"));
        co_return;
    }
    const QString bankId = m_withdrawalBankId;
    bool usable = false;
    for (const QVariant &bank : payoutBanks())
        usable = usable || bank.toMap().value(QStringLiteral("id")).toString() == bankId;
    if (bankId.isEmpty() || !usable) {
        ToastHelper::showError(QStringLiteral("Please select a bank account"));
        co_return;
    }
    // The check waits for the fee of this exact amount.
    if (!m_fee || m_fee->first != *amount)
        co_await fetchFee(*amount, m_walletCurrency);
    if (!m_fee || m_fee->first != *amount) {
        ToastHelper::showError(QStringLiteral("The transfer fee could not be calculated. Try again."));
        co_return;
    }
    if (*amount + m_fee->second > m_balanceCents) {
        ToastHelper::showError(QStringLiteral("Total debit (amount + fee) exceeds available balance"));
        co_return;
    }
    if (co_await requestWithdrawal(bankId, *amount))
        Q_EMIT withdrawalDone();
}

void PaymentsController::generatePin()
{
    if (m_isGeneratingPin)
        return;
    if (m_balanceCents <= 0) {
        ToastHelper::showError(QStringLiteral("No unpaid commission balance to claim"));
        return;
    }
    launch(generatePermitCode(), QStringLiteral("Permit PIN"));
}

QCoro::Task<> PaymentsController::generatePermitCode()
{
    const QString staffId = m_context ? m_context->staffId() : QString();
    if (staffId.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Staff record not found"));
        co_return;
    }
    const BusyScope busy = holdBusy(&PaymentsController::setGeneratingPin);
    try {
        const QVariantMap reply = co_await guarded(StaffApi::generatePermitCode(staffId));
        const QVariant code = reply.value(QStringLiteral("code"));
        if (isSuccess(reply) && code.isValid() && !code.isNull()) {
            m_permitPin = code.toString();
            m_permitSecondsLeft = permitLifetimeSeconds;
            Q_EMIT permitChanged();
            startPermitCountdown();
            ToastHelper::showSuccess(QStringLiteral("Payout Permit PIN generated successfully"));
            co_return;
        }
        ToastHelper::showError(messageOr(reply, QStringLiteral("Failed to generate PIN")));
    } catch (const std::exception &error) {
        ToastHelper::showError(QStringLiteral("Error generating PIN: ") + QString::fromUtf8(error.what()));
    }
}

void PaymentsController::startPermitCountdown()
{
    launch(permitCountdown(++m_permitRun), QStringLiteral("Permit countdown"));
}

QCoro::Task<> PaymentsController::permitCountdown(quint64 run)
{
    // One tick a second on the process clock; a newer PIN or the
    // controller's close ends this run.
    while (run == m_permitRun && !isClosed()) {
        co_await guarded(Clock::instance().sleep(std::chrono::seconds(1)));
        if (run != m_permitRun)
            co_return;
        if (m_permitSecondsLeft < 1) {
            m_permitPin.clear();
            Q_EMIT permitChanged();
            co_return;
        }
        --m_permitSecondsLeft;
        Q_EMIT permitChanged();
    }
}

void PaymentsController::copyPin()
{
    if (m_permitPin.isEmpty())
        return;
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(m_permitPin);
    ToastHelper::showSuccess(QStringLiteral("PIN copied to clipboard"));
}
