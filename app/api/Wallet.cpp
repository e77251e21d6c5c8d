/*
 * Turns loosely typed wallet and transaction records into Wallet and WalletTransaction values.
 * Both listFrom() methods go through listOf(), which calls the type's own from() for each entry;
 * from() reads the entry as a map, copies its texts and builds the money in the currency just
 * read. The kind passed down decides which keys hold the money and, for a transaction, what counts
 * as a credit.
 */
#include "api/Wallet.h"

#include <QVariantMap>

namespace {

// A JSON null becomes a valid QVariant that is null, so a validity check alone would take it for a
// value.
bool present(const QVariant &value) { return value.isValid() && !value.isNull(); }

QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return present(value) ? value.toString() : QString();
}

// The first of the keys that is present.
QVariant firstOf(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority, and zero counts as present: balance_cents null with
    // balance 250 gives 250, while balance_cents 0 with balance 250 gives 0.
    for (const char *key : keys) {
        const QVariant value = map.value(QString::fromLatin1(key));
        if (present(value))
            return value;
    }
    return {};
}

QVariantMap mapOf(const QVariant &record)
{
    return record.typeId() == QMetaType::QVariantMap ? record.toMap() : QVariantMap();
}

// The result has one element per record, in the same order; an entry that is not a map still
// yields an element, read from an empty map.
template<class Record>
QList<Record> listOf(const QVariantList &records, WalletKind kind)
{
    QList<Record> list;
    list.reserve(records.size());
    for (const QVariant &record : records)
        list.append(Record::from(record, kind));
    return list;
}

} // namespace

Wallet Wallet::from(const QVariant &record, WalletKind kind)
{
    const QVariantMap map = mapOf(record);
    Wallet wallet;
    wallet.id = map.value(QStringLiteral("id"));
    wallet.currency = textOf(map, QStringLiteral("currency"));
    // The currency must be read before this point, as the money is built with it.
    const QVariant balance = kind == WalletKind::Revenue ? firstOf(map, {"balance_cents", "balance"})
                                                         : map.value(QStringLiteral("balance_cents"));
    wallet.balance = Money::fromMinorValue(balance, wallet.currency);
    return wallet;
}

QList<Wallet> Wallet::listFrom(const QVariantList &records, WalletKind kind) { return listOf<Wallet>(records, kind); }

WalletTransaction WalletTransaction::from(const QVariant &record, WalletKind kind)
{
    const QVariantMap map = mapOf(record);
    WalletTransaction transaction;
    transaction.description = textOf(map, QStringLiteral("description"));
    transaction.reference = textOf(map, QStringLiteral("reference"));
    transaction.createdAt = textOf(map, QStringLiteral("created_at"));
    transaction.currency = textOf(map, QStringLiteral("currency"));
    // toBool() also reads text: "false", "0" and an empty text are false, other text is true.
    transaction.credit = map.value(QStringLiteral("is_credit")).toBool();
    QVariant amount = map.value(QStringLiteral("amount"));
    if (kind == WalletKind::Revenue) {
        // The type can add a credit but not take one away: "is_credit" true with type "DEBIT"
        // stays a credit. The comparison is case-sensitive.
        transaction.credit = transaction.credit || textOf(map, QStringLiteral("type")) == QLatin1String("CREDIT");
        amount = firstOf(map, {"amount_cents", "amount"});
    }
    transaction.amount = Money::fromMinorValue(amount, transaction.currency);
    return transaction;
}

QList<WalletTransaction> WalletTransaction::listFrom(const QVariantList &records, WalletKind kind)
{
    return listOf<WalletTransaction>(records, kind);
}
