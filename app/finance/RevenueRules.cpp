/*
 * Holds the stateless rules behind the revenue screens: which wallet and bank to show, how a
 * transaction row and a countdown read, which fields a country's bank form has, and the body that
 * form sends. The functions depend on their arguments, except that a transaction's time is shown
 * in the machine's time zone. Country and currency codes are compared exactly, so "us" is not
 * "US".
 */
#include "finance/RevenueRules.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"

#include <QLocale>

namespace RevenueRules {

QString fieldText(const QVariantMap &record, const char *key)
{
    const QVariant value = record.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}

int chooseWallet(const QList<Wallet> &wallets, const QString &targetCurrency)
{
    if (wallets.isEmpty())
        return -1;
    // An empty target, or one that no wallet has, falls through to index 0, so a list with wallets
    // always gives a valid index.
    if (!targetCurrency.isEmpty())
        for (int i = 0; i < wallets.size(); ++i)
            if (wallets.at(i).currency == targetCurrency)
                return i;
    return 0;
}

QVariantMap transactionRow(const WalletTransaction &transaction, const QString &walletCurrency)
{
    // Stays empty when the server's time cannot be parsed; the row is still shown. The AP in the
    // format makes the hours 12-hour: 14:05 reads "02:05 PM".
    QString when;
    if (const auto at = syncutil::parseServerTime(transaction.createdAt))
        when = QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(at->toLocalTime(), QStringLiteral("MMM dd, yyyy • hh:mm AP"));
    return {{QStringLiteral("title"),
             transaction.description.isEmpty() ? QStringLiteral("Transaction") : transaction.description},
            {QStringLiteral("subtitle"), when},
            {QStringLiteral("amount"),
             (transaction.credit ? QStringLiteral("+") : QStringLiteral("-"))
                 + transaction.amount.in(walletCurrency).coded()},
            {QStringLiteral("credit"), transaction.credit}};
}

std::optional<BankAccount> shownBank(const QList<BankAccount> &banks)
{
    for (const BankAccount &bank : banks)
        if (bank.verified)
            return bank;
    if (banks.isEmpty())
        return std::nullopt;
    return banks.first();
}

// Unlike shownBank(), this has no fallback: an account shown there may be unverified and is then
// missing here.
QList<BankAccount> payoutBanks(const QList<BankAccount> &banks, const QString &currency)
{
    QList<BankAccount> usable;
    for (const BankAccount &bank : banks)
        if (bank.verified && bank.currency == currency)
            usable.append(bank);
    return usable;
}

QString routingLabel(const QString &country)
{
    if (country == QLatin1String("US"))
        return QStringLiteral("ABA Routing Number");
    if (country == QLatin1String("GB"))
        return QStringLiteral("Sort Code");
    if (country == QLatin1String("CA"))
        return QStringLiteral("Transit Number");
    return {};
}

bool showsSwift(const QString &country)
{
    // Not the same set as in routingLabel(): "EU" has SWIFT but no routing label, "CA" the
    // reverse.
    return country == QLatin1String("US") || country == QLatin1String("EU") || country == QLatin1String("GB");
}

bool startsLookup(const QString &accountNumber, const QString &bankCode, const QString &country, bool resolving)
{
    // The length is that of the text as typed, blanks included: 7 characters start nothing, 8 do.
    // A lookup already running blocks another.
    return accountNumber.size() >= 8 && !bankCode.isEmpty() && country == QLatin1String("NG") && !resolving;
}

OrderedJson bankBody(const BankForm &form)
{
    OrderedJson body;
    if (!form.businessId.isEmpty())
        body.add(QStringLiteral("business_id"), form.businessId);
    const QString bankName = form.bankName.trimmed();
    // The order of the add() calls is the order of the keys in the body. A blank bank name is
    // replaced by the bank's code.
    body.add(QStringLiteral("country"), form.country)
            .add(QStringLiteral("currency"), form.currency)
            .add(QStringLiteral("account_name"), form.accountName.trimmed())
            .add(QStringLiteral("account_number"), form.accountNumber.trimmed())
            .add(QStringLiteral("bank_name"), bankName.isEmpty() ? form.bankCode : bankName)
            .add(QStringLiteral("bank_code"), form.bankCode);
    const std::pair<const char *, QString> optional[] = {{"routing_code", form.routingCode},
                                                         {"swift_code", form.swiftCode},
                                                         {"beneficiary_address", form.beneficiaryAddress}};
    // A field holding only blanks still counts as filled in: it is sent,
    // trimmed to nothing.
    for (const auto &[key, value] : optional)
        if (!value.isEmpty())
            body.add(QString::fromLatin1(key), value.trimmed());
    // Added when an existing account is being changed; without the key the form describes a new
    // one.
    if (!form.existingId.isEmpty())
        body.add(QStringLiteral("bank_account_id"), form.existingId);
    return body;
}

QString countdownText(int secondsLeft)
{
    const int seconds = std::max(0, secondsLeft);
    // Two digits are a minimum width: 125 gives 02:05, 900 gives 15:00 and 6000 gives 100:00.
    // Negative input was raised to 00:00 above.
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace RevenueRules
