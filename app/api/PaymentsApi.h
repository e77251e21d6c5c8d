#pragma once

#include "api/ApiResult.h"
#include "api/BankAccount.h"
#include "api/Wallet.h"
#include "core/JsonWriter.h"
#include "core/Money.h"

#include "net/Http.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// A payout bank registration or change the backend accepted.
struct BankSaved
{
    QString message; // the reply's, when it gave one
    QString accountId; // the account it names, empty when none

    // The account named by the reply's "data" ("bank_account_id", else
    // "id"), else by the reply itself (the same two keys).
    static BankSaved from(const QVariantMap &reply);
    QString accountIdOr(const QString &existing) const { return accountId.isEmpty() ? existing : accountId; }
};

// The backend's payments area: currency wallets and their history, payout
// banks, withdrawals and their fee, and paying an order that is still unpaid.
// Every request carries the token.
//
// Replies are decoded whatever the HTTP status. The reads and
// payExistingOrder hand back any JSON value (an object as a map, a list,
// text, number or null unchanged); the bank and withdrawal actions promise a
// map and raise ReplyFormatError for JSON that is not an object. A body that
// is not JSON becomes {"status": "error", "message": "Failed to parse
// response: <the parser's verdict>"}. A request that cannot be sent raises
// NetworkError.
// How the backend took up paying an order: a page to pay on, or paid at once
// from the wallet.
struct OrderPayment
{
    QString paymentLink; // empty when there is no page to open
    bool completed = false;
};

class PaymentsApi
{
public:
    // Optional query items are added only when non-empty, in the order of
    // the parameters (getBanks excepted: the currency goes first).
    static QCoro::Task<QVariant> getWalletList(QString type, std::optional<QString> businessId = std::nullopt);
    static QCoro::Task<QVariant> getWalletTransactions(QString currency, QString type,
                                                       std::optional<QString> businessId = std::nullopt);
    static QCoro::Task<QVariant> getWithdrawals(QString businessId, QString currency);
    static QCoro::Task<QVariant> getBanks(QString businessId, std::optional<QString> currency);
    static QCoro::Task<QVariant> getSupportedTransferCountries(QString currency);
    // Always sends "country", empty or not.
    static QCoro::Task<QVariant> getSupportedBanks(QString country);
    // Always sends both "amount_cents" and "currency".
    static QCoro::Task<QVariant> getWithdrawalFee(qint64 amountCents, QString currency);

    // The same reads as their callers take them (see ApiResult): a list
    // whose every entry is an object, else a failure.
    static QCoro::Task<ApiResult<QList<Wallet>>> wallets(WalletKind kind,
                                                         std::optional<QString> businessId = std::nullopt);
    static QCoro::Task<ApiResult<QList<WalletTransaction>>>
    transactions(QString currency, WalletKind kind, std::optional<QString> businessId = std::nullopt);
    static QCoro::Task<ApiResult<QVariantList>> withdrawals(QString businessId, QString currency);
    static QCoro::Task<ApiResult<QList<BankAccount>>> banks(QString businessId, std::optional<QString> currency);
    // The fee of a withdrawal of this amount, in its currency ("transfer_fee_cents";
    // zero when the document names none).
    static QCoro::Task<ApiResult<Money>> withdrawalFee(qint64 amountCents, QString currency);
    // The payout bank sheets. A body that cannot be read is refused with the
    // parser's verdict as message; JSON that is not an object fails.
    static QCoro::Task<ApiResult<BankSaved>> saveBank(OrderedJson body, bool modify);
    static QCoro::Task<ApiResult<QVariant>> confirmBank(QVariant bankAccountId, QString otp);
    // The holder's name the bank gives for the number; empty when none.
    static QCoro::Task<ApiResult<QString>> accountName(QString accountNumber, QString bankCode);
    // The countries a payout in this currency can go to: the entries that are objects.
    static QCoro::Task<ApiResult<QVariantList>> transferCountries(QString currency);
    // A country's banks, "data" of the reply or the reply itself when it is
    // a list: the entries as sent.
    static QCoro::Task<ApiResult<QVariantList>> countryBanks(QString country);
    // A withdrawal to a payout bank; a refusal keeps the backend's "code".
    static QCoro::Task<ApiResult<QVariant>> withdraw(QString bankAccountId, Money amount);

    static QCoro::Task<QVariantMap> addBank(QVariantMap body);
    static QCoro::Task<QVariantMap> modifyBank(QVariantMap body);
    // The bank form's body, its keys sent in the order they were added.
    static QCoro::Task<QVariantMap> addBank(OrderedJson body);
    static QCoro::Task<QVariantMap> modifyBank(OrderedJson body);
    // The account id is sent as the bank record gives it (text or number).
    static QCoro::Task<QVariantMap> verifyBank(QVariant bankAccountId, QString otp);
    static QCoro::Task<QVariantMap> resolveBank(QString accountNumber, QString bankCode);
    static QCoro::Task<QVariantMap> requestWithdrawal(QString bankAccountId, qint64 amountCents);

    // {"payment_gateway": "flutterwave"}; the id's text form goes in the path.
    static QCoro::Task<QVariant> payExistingOrder(QVariant orderId);
    // The same as its callers read it (see ApiResult): "data"'s non-null
    // "payment_link" and "completed" (neither, when "data" is no object); a
    // reply that is not an object is a failure without a text. A request
    // that cannot be sent raises.
    static QCoro::Task<ApiResult<OrderPayment>> payOrder(QVariant orderId);

    // The decoding shared with the quotes area: any JSON value, or the parse
    // error map. processMap raises ReplyFormatError for a non-object.
    static QVariant processResponse(const HttpReply &reply);
    static QVariantMap processMap(const HttpReply &reply);
};
