/*
 * Takes a withdrawal from the typed amount to the server: it looks up the fee for that amount,
 * checks the bank account and the balance, confirms the user's identity status and sends the
 * request. Wallet, currency, balance and bank accounts belong to the payments tab and are read
 * from it each time, so they may change during any wait. The fee is therefore stored together with
 * its amount, and replies are compared with what is shown now before they count. Opening the sheet
 * resets the entry, typing starts fee requests, and submitting repeats the checks before anything
 * is sent.
 */
#include "finance/WithdrawalController.h"

#include "account/AccountRouteNames.h"
#include "api/KycApi.h"
#include "api/PaymentsApi.h"
#include "finance/PaymentsController.h"
#include "finance/PayoutBanksController.h"
#include "net/SessionManager.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

// The tab must not be null: the methods here use it without asking.
WithdrawalController::WithdrawalController(PaymentsController *tab)
    : Controller(tab)
    , m_tab(tab)
{}

QString WithdrawalController::walletCurrency() const { return m_tab->walletCurrency(); }

void WithdrawalController::walletChosen()
{
    // Fee and bank account belong to the previous wallet's currency, so neither may carry over.
    // The typed amount stays.
    m_fee.reset();
    m_withdrawalBankId.clear();
    Q_EMIT withdrawalChanged();
}

QCoro::Task<> WithdrawalController::fetchWithdrawals()
{
    // The withdrawals of the wallet shown; asked again when it changes, and
    // a reply for a wallet no longer shown is dropped.
    const quint64 epoch = m_tab->walletEpoch();
    const ApiResult<QVariantList> reply =
        co_await guarded(PaymentsApi::withdrawals(SessionManager::getBusinessId(), walletCurrency()));
    // A refused or unsent request also keeps the list already loaded.
    if (epoch == m_tab->walletEpoch() && reply.ok())
        m_withdrawals = reply.value();
}

QCoro::Task<> WithdrawalController::fetchKycStatus()
{
    // No document (refused, unsent, or none in the reply) leaves the states
    // as they were.
    const ApiResult<KycStatus> reply = co_await guarded(KycApi::status());
    if (!reply.ok() || !reply.value().hasDocument)
        co_return;
    m_userKycStatus = reply.value().userKycStatus;
    m_businessKycStatus = reply.value().businessKycStatus;
    Q_EMIT kycChanged();
}

void WithdrawalController::showDialog(const QString &title, const QString &body)
{
    // Empty texts stand for a closed dialog, which is how closeDialog() uses this.
    m_dialogTitle = title;
    m_dialogBody = body;
    Q_EMIT dialogChanged();
}

void WithdrawalController::closeDialog(bool toProfile)
{
    showDialog({}, {});
    if (toProfile)
        Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
}

QCoro::Task<bool> WithdrawalController::requestWithdrawal(QString bankAccountId, qint64 amountCents)
{
    // Asked again for each withdrawal, so a verification completed since the page was opened
    // counts at once. When the reply brings no document, the last known state decides.
    co_await fetchKycStatus();
    if (m_userKycStatus != QLatin1String("VERIFIED")) {
        showDialog(QStringLiteral("User KYC Verification Required"),
                   QStringLiteral("User Identity KYC Verification is required before withdrawing funds from your "
                                  "personal wallet or business revenue."));
        co_return false;
    }
    const ApiResult<QVariant> reply =
        co_await guarded(PaymentsApi::withdraw(bankAccountId, Money(amountCents, walletCurrency())));
    if (reply.ok()) {
        ToastHelper::showSuccess(QStringLiteral("Withdrawal requested successfully"));
        // Balance and list are refreshed before true is given, so withdrawalDone is emitted only
        // after both requests have ended.
        co_await m_tab->fetchWallets();
        co_await fetchWithdrawals();
        co_return true;
    }
    // Has to come before the general refusal below, which would show only a passing message
    // instead of the dialog.
    if (reply.code() == QLatin1String("EMAIL_NOT_VERIFIED")) {
        showDialog(QStringLiteral("Email Verification Required"),
                   QStringLiteral("You must verify your email address before withdrawing funds."));
        co_return false;
    }
    if (reply.refused())
        ToastHelper::showError(reply.messageOr(QStringLiteral("Withdrawal failed")));
    else
        ToastHelper::showError(QStringLiteral("An error occurred during withdrawal request"));
    co_return false;
}

void WithdrawalController::openWithdrawal()
{
    if (m_tab->balanceCents() <= 0) {
        ToastHelper::showError(QStringLiteral("Insufficient balance"));
        return;
    }
    // Only a verified account in the wallet's currency can receive it.
    const QVariantList usable = m_tab->banks()->payoutBanks();
    if (usable.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Add a verified bank account for %1 first").arg(walletCurrency()));
        return;
    }
    // The first usable account is chosen in advance, and amount and fee of an earlier opening are
    // cleared. The change is signalled before the sheet is requested, so the sheet opens on the
    // new values.
    m_withdrawalBankId = usable.first().toMap().value(QStringLiteral("id")).toString();
    m_withdrawalAmountText.clear();
    m_withdrawalAmount.reset();
    m_fee.reset();
    Q_EMIT withdrawalChanged();
    Q_EMIT withdrawalSheetRequested();
}

void WithdrawalController::setWithdrawalAmountText(const QString &text)
{
    if (text == m_withdrawalAmountText)
        return;
    m_withdrawalAmountText = text;
    const auto typed = Money::parse(text);
    // Text that is no amount leaves no value at all, which is kept apart from a typed 0. Neither
    // starts a fee request.
    m_withdrawalAmount = typed ? std::optional<qint64>(typed->minor()) : std::nullopt;
    if (m_withdrawalAmount && *m_withdrawalAmount > 0)
        launch(fetchFee(*m_withdrawalAmount, walletCurrency()), QStringLiteral("Withdrawal fee"));
    else
        m_calculatingFee = false;
    Q_EMIT withdrawalChanged();
}

QCoro::Task<> WithdrawalController::fetchFee(qint64 amountCents, QString currency)
{
    // Numbers the requests so that only the newest ends the waiting. If 100, 1000 and 100 again
    // are typed, requests 1 and 3 both match the amount shown. Reply 1 may store its fee, but the
    // flag stays on until reply 3.
    const quint64 request = ++m_feeRequest;
    m_calculatingFee = true;
    Q_EMIT withdrawalChanged();
    const ApiResult<Money> fee = co_await guarded(PaymentsApi::withdrawalFee(amountCents, currency));
    // Only the fee of the amount and wallet now shown counts; an older
    // reply arriving late changes nothing.
    if (currency != walletCurrency() || m_withdrawalAmount != amountCents)
        co_return;
    // A refused or unsent request leaves no fee: a fee of an earlier amount
    // would make a wrong total.
    if (fee.ok()) {
        // Stored with its amount so that each reader can tell whether the fee belongs to the
        // amount it is about to show or send.
        m_fee = std::make_pair(amountCents, fee.value().minor());
        m_feeFailedFor.reset();
    } else {
        m_fee.reset();
        // Remembers which amount failed, so the failure text disappears as soon as another amount
        // is typed.
        m_feeFailedFor = amountCents;
    }
    if (request == m_feeRequest)
        m_calculatingFee = false;
    Q_EMIT withdrawalChanged();
}

// The same condition starts the fee request, so the summary appears only for amounts that have
// one.
bool WithdrawalController::showsWithdrawalSummary() const { return m_withdrawalAmount && *m_withdrawalAmount > 0; }

QString WithdrawalController::withdrawalAmountLine() const
{
    return Money(m_withdrawalAmount.value_or(0), walletCurrency()).coded();
}

QString WithdrawalController::withdrawalFeeLine() const
{
    // The middle test is needed because two empty optionals compare equal: without it, no failure
    // and no amount would read as a failed calculation.
    if (!m_calculatingFee && m_feeFailedFor && m_feeFailedFor == m_withdrawalAmount)
        return QStringLiteral("Could not be calculated");
    // A fee kept from another amount counts as not known yet, so an old fee never appears beside a
    // new amount.
    if (m_calculatingFee || !m_fee || m_fee->first != m_withdrawalAmount)
        return QStringLiteral("Calculating...");
    return Money(m_fee->second, walletCurrency()).coded();
}

QString WithdrawalController::withdrawalTotalLine() const
{
    if (!m_calculatingFee && m_feeFailedFor && m_feeFailedFor == m_withdrawalAmount)
        return QStringLiteral("-");
    // Until the matching fee arrives the total is the amount alone. For 5000 with a fee of 50 it
    // reads 5000 first and 5050 afterwards, in minor units.
    const qint64 fee = m_fee && m_fee->first == m_withdrawalAmount ? m_fee->second : 0;
    return Money(m_withdrawalAmount.value_or(0) + fee, walletCurrency()).coded();
}

void WithdrawalController::submitWithdrawal()
{
    // One request per press, from the press on (the fee check waits first).
    runOnce(QStringLiteral("withdraw"), [this] { return withdrawalFlow(); });
}

QCoro::Task<> WithdrawalController::withdrawalFlow()
{
    // Exactly the typed amount in minor units, at least one.
    const auto typed = Money::parse(m_withdrawalAmountText);
    const auto amount = typed ? std::optional<qint64>(typed->minor()) : std::nullopt;
    if (!amount || *amount < 1) {
        ToastHelper::showError(QStringLiteral("Invalid amount"));
        co_return;
    }
    // Copied because walletChosen() can clear the member while this coroutine waits for the fee.
    const QString bankId = m_withdrawalBankId;
    bool usable = false;
    // Looked up again because the accounts offered may have changed since the sheet was opened.
    for (const QVariant &bank : m_tab->banks()->payoutBanks())
        usable = usable || bank.toMap().value(QStringLiteral("id")).toString() == bankId;
    if (bankId.isEmpty() || !usable) {
        ToastHelper::showError(QStringLiteral("Please select a bank account"));
        co_return;
    }
    // The check waits for the fee of this exact amount.
    if (!m_fee || m_fee->first != *amount)
        co_await fetchFee(*amount, walletCurrency());
    // Asked a second time because fetchFee() leaves no matching fee when the request fails, or
    // when the amount or wallet shown changed while it waited.
    if (!m_fee || m_fee->first != *amount) {
        ToastHelper::showError(QStringLiteral("The transfer fee could not be calculated. Try again."));
        co_return;
    }
    // The fee is paid on top of the amount. With a balance of 10000, an amount of 9950 passes with
    // a fee of 50 and is refused with a fee of 51.
    if (*amount + m_fee->second > m_tab->balanceCents()) {
        ToastHelper::showError(QStringLiteral("Total debit (amount + fee) exceeds available balance"));
        co_return;
    }
    // When this gives false, requestWithdrawal() has already shown the reason, so nothing is added
    // here and withdrawalDone is not emitted.
    if (co_await requestWithdrawal(bankId, *amount))
        Q_EMIT withdrawalDone();
}
