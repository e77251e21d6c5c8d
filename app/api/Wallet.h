#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QVariant>

// Whose wallets a call reads: a person's (the marketplace's wallets tab) or
// a business's revenue wallets. The two documents differ a little, and the
// difference is read here only.
enum class WalletKind {
    Person,
    Revenue,
};

// One currency wallet.
struct Wallet
{
    QVariant id; // as the backend sent it
    QString currency; // as sent; empty when absent
    // "balance_cents"; a revenue wallet also takes "balance" when
    // "balance_cents" is absent. Neither: zero. In `currency`.
    Money balance;

    // A record that is not an object reads as a wallet with neither.
    static Wallet from(const QVariant &record, WalletKind kind);
    static QList<Wallet> listFrom(const QVariantList &records, WalletKind kind);

    friend bool operator==(const Wallet &a, const Wallet &b)
    {
        return a.id == b.id && a.currency == b.currency && a.balance == b.balance;
    }
};

// One movement of a wallet's history.
struct WalletTransaction
{
    QString description; // empty when absent
    QString reference;
    QString createdAt; // the server's time text, as sent
    QString currency; // the movement's own, as sent; empty when absent
    // Money in: "is_credit" true; in a revenue history "type" "CREDIT" too.
    bool credit = false;
    // "amount" (minor units, a number or text holding one); in a revenue
    // history "amount_cents" first. In `currency`.
    Money amount;

    static WalletTransaction from(const QVariant &record, WalletKind kind);
    static QList<WalletTransaction> listFrom(const QVariantList &records, WalletKind kind);
};
