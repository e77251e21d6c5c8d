#include "finance/RevenueRules.h"

#include "core/Money.h"
#include "sync/SyncSupport.h"

#include <QLocale>

namespace RevenueRules {

namespace {

QString text(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

int chooseWallet(const QVariantList &wallets, const QString &targetCurrency)
{
    if (wallets.isEmpty())
        return -1;
    if (!targetCurrency.isEmpty())
        for (int i = 0; i < wallets.size(); ++i)
            if (text(wallets.at(i).toMap(), "currency") == targetCurrency)
                return i;
    return 0;
}

qint64 walletBalance(const QVariantMap &wallet)
{
    for (const char *key : {"balance_cents", "balance"}) {
        const QVariant value = wallet.value(QString::fromLatin1(key));
        if (value.isValid() && !value.isNull())
            return Money::fromMinorValue(value).minor();
    }
    return 0;
}

QVariantMap transactionRow(const QVariantMap &transaction, const QString &walletCurrency)
{
    const bool credit = transaction.value(QStringLiteral("is_credit")).toBool()
                        || text(transaction, "type") == QLatin1String("CREDIT");
    QVariant raw = transaction.value(QStringLiteral("amount_cents"));
    if (!raw.isValid() || raw.isNull())
        raw = transaction.value(QStringLiteral("amount"));
    const Money amount = Money::fromMinorValue(raw, walletCurrency);
    QString when;
    if (const auto at = syncutil::parseServerTime(text(transaction, "created_at")))
        when = QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(at->toLocalTime(), QStringLiteral("MMM dd, yyyy • hh:mm AP"));
    const QString description = text(transaction, "description");
    return {{QStringLiteral("title"), description.isEmpty() ? QStringLiteral("Transaction") : description},
            {QStringLiteral("subtitle"), when},
            {QStringLiteral("amount"), (credit ? QStringLiteral("+") : QStringLiteral("-")) + amount.coded()},
            {QStringLiteral("credit"), credit}};
}

bool isVerified(const QVariantMap &bank)
{
    return bank.value(QStringLiteral("is_verified")).toBool() || text(bank, "status") == QLatin1String("VERIFIED");
}

QVariantMap shownBank(const QVariantList &banks)
{
    for (const QVariant &bank : banks)
        if (isVerified(bank.toMap()))
            return bank.toMap();
    return banks.isEmpty() ? QVariantMap() : banks.first().toMap();
}

QString bankState(const QVariantMap &bank)
{
    const QVariant pending = bank.value(QStringLiteral("pending_update"));
    const bool changing = bank.value(QStringLiteral("has_pending_update")).toBool()
                          || (pending.isValid() && !pending.isNull());
    if (isVerified(bank) && !changing)
        return QStringLiteral("verified");
    return changing ? QStringLiteral("pendingModification") : QStringLiteral("pending");
}

QVariantList payoutBanks(const QVariantList &banks, const QString &currency)
{
    QVariantList usable;
    for (const QVariant &bank : banks)
        if (isVerified(bank.toMap()) && text(bank.toMap(), "currency") == currency)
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
    return country == QLatin1String("US") || country == QLatin1String("EU") || country == QLatin1String("GB");
}

bool startsLookup(const QString &accountNumber, const QString &bankCode, const QString &country, bool resolving)
{
    return accountNumber.size() >= 8 && !bankCode.isEmpty() && country == QLatin1String("NG") && !resolving;
}

OrderedJson bankBody(const BankForm &form)
{
    OrderedJson body;
    if (!form.businessId.isEmpty())
        body.add(QStringLiteral("business_id"), form.businessId);
    const QString bankName = form.bankName.trimmed();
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
    if (!form.existingId.isEmpty())
        body.add(QStringLiteral("bank_account_id"), form.existingId);
    return body;
}

QString bankAccountId(const QVariantMap &reply, const QString &existingId)
{
    const QVariant data = reply.value(QStringLiteral("data"));
    QStringList candidates;
    if (data.typeId() == QMetaType::QVariantMap)
        candidates << text(data.toMap(), "bank_account_id") << text(data.toMap(), "id");
    candidates << text(reply, "bank_account_id") << text(reply, "id") << existingId;
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty())
            return candidate;
    return {};
}

QString countdownText(int secondsLeft)
{
    const int seconds = std::max(0, secondsLeft);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace RevenueRules
