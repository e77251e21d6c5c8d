#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A payout bank account of the business, as the bank list sends it. Text
// fields read absent and null as empty, and a number as its digits.
struct BankAccount
{
    QVariant id; // as sent: a verification sends it back unchanged
    QString bankName;
    QString bankCode;
    QString accountNumber;
    QString accountName; // "account_name", else "account_holder_name"
    QString routingCode;
    QString swiftCode;
    QString beneficiaryAddress;
    QString currency; // empty when the account names none
    // "is_verified" true, or "status" "VERIFIED".
    bool verified = false;
    // A change waits for its code: "has_pending_update" true, or a
    // "pending_update" that is present and not null.
    bool changing = false;
    // The record as sent, for the form that changes it.
    QVariantMap record;

    QString idText() const;
    // "verified" (and no change waiting), "pendingModification" or "pending".
    QString state() const;

    // A record that is not an object is an account without fields.
    static BankAccount from(const QVariant &record);
    static QList<BankAccount> listFrom(const QVariantList &records);
};
