#pragma once

#include "api/BankAccount.h"
#include "api/Wallet.h"
#include "core/JsonWriter.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The revenue wallet's readings of the backend's wallet, transaction and
// payout bank records, and the checks of its forms. Plain functions, so the
// screens stay bindings and the rules are tested without a backend.
namespace RevenueRules {

// A field of a bank or country record as text; absent or null: empty.
QString fieldText(const QVariantMap &record, const char *key);

// The wallet to show: the first in the target currency, else the first.
// -1 for an empty list.
int chooseWallet(const QList<Wallet> &wallets, const QString &targetCurrency);

// One history row: "title", "subtitle" (local time, "MMM dd, yyyy • hh:mm
// AM"), "amount" ("+NGN 1250.00", in the wallet's currency), "credit" (bool).
QVariantMap transactionRow(const WalletTransaction &transaction, const QString &walletCurrency);

// The account the section shows: the first verified, else the first; none
// without an account.
std::optional<BankAccount> shownBank(const QList<BankAccount> &banks);
// The accounts a withdrawal may go to: verified, in the wallet's currency.
QList<BankAccount> payoutBanks(const QList<BankAccount> &banks, const QString &currency);

// The routing field's label for the country, or empty when it has none.
QString routingLabel(const QString &country);
// Whether the country's form shows SWIFT / BIC and the beneficiary address.
bool showsSwift(const QString &country);
// Whether a typed account number starts a name lookup.
bool startsLookup(const QString &accountNumber, const QString &bankCode, const QString &country, bool resolving);

struct BankForm
{
    QString businessId;
    QString country;
    QString currency;
    QString accountName;
    QString accountNumber;
    QString bankName;
    QString bankCode;
    QString routingCode;
    QString swiftCode;
    QString beneficiaryAddress;
    QString existingId; // a change of this account when not empty
};
// The body in the backend's key order; the optional keys only when their
// field is not empty.
OrderedJson bankBody(const BankForm &form);
// "MM:SS" of a countdown.
QString countdownText(int secondsLeft);

} // namespace RevenueRules
