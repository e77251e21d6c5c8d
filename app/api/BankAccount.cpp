/*
 * Builds bank account records from loosely typed maps and derives the state shown for them. from()
 * copies the map first and fills each field from that copy, and listFrom() applies it to each
 * entry. Missing fields never fail; they read as empty or false.
 */
#include "api/BankAccount.h"

namespace {

QString textOf(const QVariantMap &record, const char *key)
{
    const QVariant value = record.value(QString::fromLatin1(key));
    // An absent key gives an invalid QVariant, which also counts as null. A nested object or list
    // has no text form and reads as empty.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString BankAccount::idText() const { return id.isNull() ? QString() : id.toString(); }

QString BankAccount::state() const
{
    // A waiting change outranks verification: verified with changing gives "pendingModification",
    // and only neither of the two gives "pending".
    if (verified && !changing)
        return QStringLiteral("verified");
    return changing ? QStringLiteral("pendingModification") : QStringLiteral("pending");
}

BankAccount BankAccount::from(const QVariant &value)
{
    BankAccount bank;
    bank.record = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    // Refers to the copy held in bank, so that copy must be set before any field is read.
    const QVariantMap &record = bank.record;
    bank.id = record.value(QStringLiteral("id"));
    bank.bankName = textOf(record, "bank_name");
    bank.bankCode = textOf(record, "bank_code");
    bank.accountNumber = textOf(record, "account_number");
    bank.accountName = textOf(record, "account_name");
    // Tests for empty text, so an "account_name" sent as "" also falls back to the holder's name.
    if (bank.accountName.isEmpty())
        bank.accountName = textOf(record, "account_holder_name");
    bank.routingCode = textOf(record, "routing_code");
    bank.swiftCode = textOf(record, "swift_code");
    bank.beneficiaryAddress = textOf(record, "beneficiary_address");
    bank.currency = textOf(record, "currency");
    // Either sign is enough. The status comparison is case-sensitive.
    bank.verified =
        record.value(QStringLiteral("is_verified")).toBool() || textOf(record, "status") == QLatin1String("VERIFIED");
    const QVariant pending = record.value(QStringLiteral("pending_update"));
    // The content of "pending_update" is not examined: even an empty object marks a change as
    // waiting.
    bank.changing =
        record.value(QStringLiteral("has_pending_update")).toBool() || (pending.isValid() && !pending.isNull());
    return bank;
}

QList<BankAccount> BankAccount::listFrom(const QVariantList &records)
{
    QList<BankAccount> banks;
    banks.reserve(records.size());
    // Keeps order and length: an entry that is not an object still yields a blank account.
    for (const QVariant &record : records)
        banks.append(from(record));
    return banks;
}
