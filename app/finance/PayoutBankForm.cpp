/*
 * Drives the two payout bank sheets. open() copies the account into editable fields and loads the
 * countries, then the banks of the chosen country; typing an account number may look up the
 * holder's name. submit() saves through the owning controller, closes the form, refreshes the
 * accounts and then opens the verification sheet, whose code goes back through the same
 * controller. The loads and the save remember the m_opening they began under and compare it after
 * waiting, so a late reply does not write into a form since closed or reopened.
 */
#include "finance/PayoutBankForm.h"

#include "api/PaymentsApi.h"
#include "core/Async.h"
#include "core/Clock.h"
#include "finance/PayoutBanksController.h"
#include "finance/RevenueRules.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"

#include <chrono>

using RevenueRules::fieldText;

// The controller is both the QObject parent and the m_payments pointer, so it lives at least as
// long as this form and the pointer needs no null check.
PayoutBankForm::PayoutBankForm(PayoutBanksController *banks)
    : QObject(banks)
    , m_payments(banks)
{}

QString PayoutBankForm::routingLabel() const
{
    return RevenueRules::routingLabel(m_country);
}

bool PayoutBankForm::showsSwift() const
{
    return RevenueRules::showsSwift(m_country);
}

void PayoutBankForm::open(const QVariantMap &existing)
{
    // The new number is taken before any field is reset, which cuts off the replies still due to
    // the former opening.
    const quint64 opening = ++m_opening;
    m_existing = BankAccount::from(existing);
    // The currency comes from the account, else from the wallet shown, else it is NGN. An account
    // in "GHS" thus keeps GHS even while a USD wallet is shown.
    m_currency = !m_existing.currency.isEmpty() ? m_existing.currency : m_payments->walletCurrency();
    if (m_currency.isEmpty())
        m_currency = QStringLiteral("NGN");
    m_country = QStringLiteral("NG");
    m_bankCode = m_existing.routingCode;
    if (m_bankCode.isEmpty())
        m_bankCode = m_existing.bankCode;
    m_bankName = m_existing.bankName;
    m_accountNumber = m_existing.accountNumber;
    m_accountName = m_existing.accountName;
    m_routingCode = m_existing.routingCode;
    m_swiftCode = m_existing.swiftCode;
    m_beneficiaryAddress = m_existing.beneficiaryAddress;
    m_countries.clear();
    m_countryBanks.clear();
    m_loadingCountries = true;
    m_loadingBanks = false;
    m_resolving = false;
    m_submitting = false;
    m_shown = true;
    Q_EMIT changed();
    // One country request per opening, however often the sheet redraws.
    m_payments->launch(loadCountries(opening), QStringLiteral("Payout countries"));
}

void PayoutBankForm::dismiss()
{
    // Raising the number here, and not only in open(), makes pending country, bank and name
    // replies find a mismatch and stop.
    ++m_opening;
    m_shown = false;
    Q_EMIT changed();
}

QCoro::Task<> PayoutBankForm::loadCountries(quint64 opening)
{
    const ApiResult<QVariantList> reply = co_await m_payments->guarded(PaymentsApi::transferCountries(m_currency));
    if (opening != m_opening)
        co_return;
    m_loadingCountries = false;
    // On a failure the country stays as it was and no bank list is requested.
    if (!reply.ok()) {
        Q_EMIT changed();
        co_return;
    }
    m_countries.clear();
    bool found = false;
    for (const QVariant &entry : reply.value()) {
        QVariantMap country = entry.toMap();
        // The label joins name and currency for display: "Ghana" with "GHS" becomes "Ghana (GHS)".
        country.insert(QStringLiteral("label"),
                       fieldText(country, "name") + QStringLiteral(" (") + fieldText(country, "currency") + u')');
        found = found || fieldText(country, "code") == m_country;
        m_countries.append(country);
    }
    // The preset country must be one the list offers. With only "GH" and "KE" returned, "NG" is
    // not found and the form moves to "GH", the first entry; a first entry without a code falls
    // back to "NG".
    if (!m_countries.isEmpty() && !found) {
        const QString first = fieldText(m_countries.first().toMap(), "code");
        m_country = first.isEmpty() ? QStringLiteral("NG") : first;
    }
    Q_EMIT changed();
    co_await loadBanks(m_country, opening);
}

QVariantList PayoutBankForm::normalisedBanks(const QVariantList &list)
{
    QVariantList banks;
    for (const QVariant &entry : list) {
        const QVariantMap bank = entry.toMap();
        QString code = fieldText(bank, "code");
        // Entries may carry their code under "id": one with id "7" and no code comes out with code
        // "7", so selectBank() can match on "code" alone.
        if (code.isEmpty())
            code = fieldText(bank, "id");
        banks.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), fieldText(bank, "name")}});
    }
    return banks;
}

QCoro::Task<> PayoutBankForm::loadBanks(QString country, quint64 opening)
{
    // Without a list the form stays usable: the bank name is typed by hand.
    const ApiResult<QVariantList> reply = co_await m_payments->guarded(PaymentsApi::countryBanks(country));
    // The country is checked as well as the opening, because the user may switch country within
    // one opening: a reply for "GH" that arrives after a move to "KE" is dropped, and the "KE"
    // request clears the loading flag.
    if (opening != m_opening || country != m_country)
        co_return;
    m_countryBanks = normalisedBanks(reply.ok() ? reply.value() : QVariantList());
    m_loadingBanks = false;
    Q_EMIT changed();
}

void PayoutBankForm::setCountry(const QString &code)
{
    if (code.isEmpty() || code == m_country)
        return;
    m_country = code;
    // The bank picked belongs to the former country's list, so its code and name go together with
    // that list.
    m_bankCode.clear();
    m_bankName.clear();
    m_countryBanks.clear();
    m_loadingBanks = true;
    Q_EMIT changed();
    m_payments->launch(loadBanks(code, m_opening), QStringLiteral("Payout banks"));
}

void PayoutBankForm::selectBank(const QString &code)
{
    if (code.isEmpty())
        return;
    m_bankCode = code;
    // A code missing from the list still becomes the bank code, but the bank name keeps its
    // present text.
    for (const QVariant &bank : m_countryBanks)
        if (fieldText(bank.toMap(), "code") == code)
            m_bankName = fieldText(bank.toMap(), "name");
    Q_EMIT changed();
}

void PayoutBankForm::setAccountNumber(const QString &text)
{
    if (text == m_accountNumber)
        return;
    m_accountNumber = text;
    Q_EMIT changed();
    if (RevenueRules::startsLookup(text, m_bankCode, m_country, m_resolving)) {
        // Set before the launch, since the coroutine begins running at once and clears the flag
        // itself when it ends.
        m_resolving = true;
        Q_EMIT changed();
        m_payments->launch(resolve(text, m_bankCode, m_opening), QStringLiteral("Account name lookup"));
    }
}

QCoro::Task<> PayoutBankForm::resolve(QString number, QString bankCode, quint64 opening)
{
    const ApiResult<QString> name = co_await m_payments->guarded(PaymentsApi::accountName(number, bankCode));
    if (opening != m_opening)
        co_return;
    // A failed lookup or an empty answer leaves the holder's name as typed, so the user can still
    // enter it by hand.
    if (name.ok() && !name.value().isEmpty())
        m_accountName = name.value();
    m_resolving = false;
    Q_EMIT changed();
}

void PayoutBankForm::submit()
{
    if (m_submitting)
        return;
    m_payments->runOnce(QStringLiteral("saveBank"), [&] { return submitFlow(); });
}

QCoro::Task<> PayoutBankForm::submitFlow()
{
    if (m_accountNumber.trimmed().isEmpty() || m_accountName.trimmed().isEmpty()) {
        ToastHelper::showError(QStringLiteral("Please enter account number and name"));
        co_return;
    }
    const quint64 opening = m_opening;
    // The fields are copied into the body before the wait, so edits made while the save is under
    // way do not reach the request.
    const RevenueRules::BankForm form{SessionManager::getBusinessId(),
                                      m_country,
                                      m_currency,
                                      m_accountName,
                                      m_accountNumber,
                                      m_bankName,
                                      m_bankCode,
                                      m_routingCode,
                                      m_swiftCode,
                                      m_beneficiaryAddress,
                                      m_existing.idText()};
    const OrderedJson body = RevenueRules::bankBody(form);
    m_submitting = true;
    Q_EMIT changed();
    const auto saved = co_await m_payments->addBank(body, isModify(), m_existing.idText());
    m_submitting = false;
    Q_EMIT changed();
    // An empty optional means the save failed: the form stays open with its text for another try.
    // If the user closed or reopened it meanwhile, the flow ends here too, without a verification
    // sheet.
    if (!saved || opening != m_opening || !m_shown)
        co_return;
    dismiss();
    co_await m_payments->fetchBanks();
    const QString id = *saved;
    // An empty id differs from no value: the save succeeded, but there is no account id to verify
    // against, so the second sheet stays closed.
    if (!id.isEmpty())
        m_payments->launch(openVerificationLater(id), QStringLiteral("Bank verification"));
}

QCoro::Task<> PayoutBankForm::openVerificationLater(QVariant accountId)
{
    // Opens once the form's closing has settled, while the screen is shown.
    co_await m_payments->guarded(Clock::instance().sleep(std::chrono::milliseconds(300)));
    openVerification(accountId);
}

void PayoutBankForm::openVerification(const QVariant &accountId)
{
    m_verifyId = accountId;
    m_verifyShown = true;
    Q_EMIT changed();
}

void PayoutBankForm::dismissVerification()
{
    m_verifyShown = false;
    Q_EMIT changed();
}

void PayoutBankForm::submitVerification(const QString &code)
{
    // The controller raises this flag while saving a bank and while verifying one, so a code is
    // not sent during either.
    if (m_payments->isSubmitting())
        return;
    // verifyFlow() takes the trimmed text by value, because the coroutine can outlive this call
    // and the reference it was given.
    m_payments->runOnce(QStringLiteral("verifyBank"), [&] { return verifyFlow(code.trimmed()); });
}

QCoro::Task<> PayoutBankForm::verifyFlow(QString code)
{
    if (code.isEmpty()) {
        ToastHelper::showError(QStringLiteral("Please enter OTP"));
        co_return;
    }
    // After a refused or failed code the sheet stays open, so the user can enter another.
    if (co_await m_payments->verifyBank(m_verifyId, code))
        dismissVerification();
}
