/*
 * Holds the business's payout accounts and turns them into the texts and lists the bank panel and
 * withdrawal sheet show. The display getters compute their answer from m_banks on every read, so
 * replacing that list and emitting banksChanged is enough to refresh them. The bank form calls
 * addBank() and verifyBank(), which send the request, report the outcome as a toast and return a
 * result that tells the form whether to go on. RevenueRules decides which account is shown and
 * which may receive a payout.
 */
#include "finance/PayoutBanksController.h"

#include "api/PaymentsApi.h"
#include "core/Observable.h"
#include "finance/PaymentsController.h"
#include "finance/PayoutBankForm.h"
#include "finance/RevenueRules.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"

// The tab is the QObject parent and owns this panel, so m_tab can be used without a null check.
// The form is in turn a child of this object.
PayoutBanksController::PayoutBanksController(PaymentsController *tab)
    : Controller(tab)
    , m_tab(tab)
    , m_bankForm(new PayoutBankForm(this))
{
    // The accounts a withdrawal may go to follow the wallet's currency.
    connect(tab, &PaymentsController::walletChanged, this, &PayoutBanksController::banksChanged);
}

void PayoutBanksController::setSubmitting(bool on)
{
    assignAndNotify(this, m_isSubmitting, on, &PayoutBanksController::isSubmittingChanged);
}

QString PayoutBanksController::walletCurrency() const { return m_tab->walletCurrency(); }

QVariantList PayoutBanksController::banks() const
{
    QVariantList records;
    for (const BankAccount &bank : m_banks)
        records.append(bank.record);
    return records;
}

QVariantMap PayoutBanksController::shownBank() const
{
    // The choice of account is made anew in each of these getters and not stored, so they agree
    // with one another for the same list.
    const std::optional<BankAccount> bank = RevenueRules::shownBank(m_banks);
    return bank ? bank->record : QVariantMap();
}

QVariant PayoutBanksController::shownBankId() const
{
    const std::optional<BankAccount> bank = RevenueRules::shownBank(m_banks);
    // Returns the id as the QVariant it is held in, whereas payoutBanks() gives ids as text.
    return bank ? bank->id : QVariant();
}

QString PayoutBanksController::shownBankState() const
{
    const std::optional<BankAccount> bank = RevenueRules::shownBank(m_banks);
    return bank ? bank->state() : QString();
}

QString PayoutBanksController::shownBankLine() const
{
    const BankAccount bank = RevenueRules::shownBank(m_banks).value_or(BankAccount());
    // For bank "Bank A", number "0123456789" and no currency on the account, a wallet in NGN gives
    // "Bank A • 0123456789 (NGN)". Without a bank name, the separator is left out too.
    return (bank.bankName.isEmpty() ? QString() : bank.bankName + QStringLiteral(" • ")) + bank.accountNumber
        + QStringLiteral(" (") + (bank.currency.isEmpty() ? walletCurrency() : bank.currency) + u')';
}

QString PayoutBanksController::shownBankName() const
{
    const std::optional<BankAccount> bank = RevenueRules::shownBank(m_banks);
    return bank && !bank->accountName.isEmpty() ? bank->accountName : QStringLiteral("Bank Account");
}

QString PayoutBanksController::shownBankRouting() const
{
    const std::optional<BankAccount> bank = RevenueRules::shownBank(m_banks);
    return !bank || bank->routingCode.isEmpty() ? QString()
                                                : QStringLiteral("Routing / Sort Code: ") + bank->routingCode;
}

QVariantList PayoutBanksController::payoutBanks() const
{
    QVariantList entries;
    // The wallet's currency is read on each call, which is why a wallet change has to signal
    // banksChanged even when m_banks is the same.
    for (const BankAccount &bank : RevenueRules::payoutBanks(m_banks, walletCurrency()))
        entries.append(
            QVariantMap{{QStringLiteral("id"), bank.idText()},
                        {QStringLiteral("name"), bank.bankName + QStringLiteral(" (") + bank.accountNumber + u')'}});
    return entries;
}

QCoro::Task<> PayoutBanksController::fetchBanks(std::optional<QString> currency)
{
    // Read before the wait and compared after it: if a request starts at epoch 1 and another
    // wallet raises it to 2, the reply is dropped, so it cannot overwrite the accounts of the
    // newer wallet. A failed request also leaves the previous list in place, without a toast.
    const quint64 epoch = m_tab->walletEpoch();
    const ApiResult<QList<BankAccount>> reply =
        co_await guarded(PaymentsApi::banks(SessionManager::getBusinessId(), std::move(currency)));
    if (epoch != m_tab->walletEpoch() || !reply.ok())
        co_return;
    m_banks = reply.value();
    Q_EMIT banksChanged();
}

QCoro::Task<std::optional<QString>> PayoutBanksController::addBank(OrderedJson body, bool modify, QString existingId)
{
    // The scope lives in the coroutine's frame, so the busy state lasts across the wait and ends
    // on every return path.
    const BusyScope busy = holdBusy(&PayoutBanksController::setSubmitting);
    const ApiResult<BankSaved> reply = co_await guarded(PaymentsApi::saveBank(std::move(body), modify));
    if (reply.ok()) {
        // The backend's own message wins; the fixed text stands in when it is empty.
        ToastHelper::showSuccess(reply.value().message.isEmpty()
                                     ? (modify ? QStringLiteral("Bank modification OTP sent to email")
                                               : QStringLiteral("Bank OTP sent to email"))
                                     : reply.value().message);
        co_return reply.value().accountIdOr(existingId);
    }
    // A refusal shows the backend's message or a fixed text. Other failures, where no such answer
    // exists, show the error's text after a prefix naming the action.
    if (reply.refused())
        ToastHelper::showError(reply.messageOr(modify ? QStringLiteral("Failed to modify bank account")
                                                      : QStringLiteral("Failed to add bank account")));
    else
        ToastHelper::showError(
            (modify ? QStringLiteral("Error modifying bank account: ") : QStringLiteral("Error adding bank account: "))
            + reply.message());
    co_return std::nullopt;
}

QCoro::Task<bool> PayoutBanksController::verifyBank(QVariant bankAccountId, QString code)
{
    const BusyScope busy = holdBusy(&PayoutBanksController::setSubmitting);
    const ApiResult<QVariant> reply = co_await guarded(PaymentsApi::confirmBank(std::move(bankAccountId), code));
    if (reply.ok()) {
        ToastHelper::showSuccess(QStringLiteral("Bank account verified successfully"));
        // Awaited before returning true, so the account list has been requested again by the time
        // the sheet closes, and the busy state covers that reload as well.
        co_await fetchBanks();
        co_return true;
    }
    if (reply.refused())
        ToastHelper::showError(reply.messageOr(QStringLiteral("Failed to verify bank account")));
    else
        ToastHelper::showError(QStringLiteral("Error verifying bank account: ") + reply.message());
    co_return false;
}
