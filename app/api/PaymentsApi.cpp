/*
 * Sends the wallet, withdrawal, bank and order payment requests and turns their replies into typed
 * results. The lower layer builds a URL or body and returns the decoded reply: GET requests go
 * through getValue, which accepts any JSON value, and most POST requests through postMap, which
 * accepts only an object. The upper layer awaits those calls, lets ApiReplies judge the reply, and
 * converts the data to wallets, transactions, accounts or money. Decoding shares one policy, which
 * many of the upper calls also hand to ApiReplies.
 */
#include "api/PaymentsApi.h"

#include "api/ApiReplies.h"
#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QList>
#include <QUrl>

#include <utility>

namespace {

// Every status is decoded; any JSON value is handed on as it is.
const ReplyPolicy &policy()
{
    // Static, so the pointer handed to ApiReplies stays valid however long a suspended coroutine
    // holds it.
    static const ReplyPolicy policy{
        .family = QStringLiteral("payments"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Failed to parse response: "),
        .nonObject = ReplyPolicy::NonObject::PassThrough,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
        .appendsParseError = true,
    };
    return policy;
}

QString api(const QString &path)
{
    return AppConfig::apiUrl() + path;
}

// Encodes a value so that a "&" or "=" inside it can't split the query: "A&B" becomes "A%26B". The
// encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString component(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// key=value items joined with "&" after a "?", or nothing at all.
QString optionalQuery(const QList<std::pair<QString, QString>> &items)
{
    QStringList parts;
    // Items with an empty value are left out and the rest keep their order. With currency "NGN",
    // an empty business_id and type "user" the result is "?currency=NGN&type=user". Keys are not
    // encoded, so they must be plain names.
    for (const auto &[key, value] : items)
        if (!value.isEmpty())
            parts.append(key + u'=' + component(value));
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

QString typeOf(WalletKind kind)
{
    return kind == WalletKind::Revenue ? QStringLiteral("business") : QStringLiteral("user");
}

// Shared by the list operations: it awaits one raw call and reduces its reply to a list of
// objects. The task is taken by value and moved on, so this coroutine owns the call while it is
// suspended.
QCoro::Task<ApiResult<QVariantList>> objectsOf(QCoro::Task<QVariant> call)
{
    co_return ApiReplies::objects(co_await ApiReplies::settle(std::move(call), &policy()));
}

// The URL is a value and not a reference because the coroutine may outlive the caller's expression
// that built it; postMap takes its arguments by value for the same reason.
QCoro::Task<QVariant> getValue(QString url)
{
    const ApiResponse response = co_await ApiClient::get(std::move(url), true);
    co_return PaymentsApi::processResponse(response);
}

QCoro::Task<QVariantMap> postMap(QString url, JsonBody body)
{
    const ApiResponse response = co_await ApiClient::post(std::move(url), true, std::move(body));
    co_return PaymentsApi::processMap(response);
}

} // namespace

QVariant PaymentsApi::processResponse(const HttpReply &reply)
{
    const DecodedReply decoded = ReplyDecoder::decode(policy(), reply);
    // The order of the tests matters. A filled map is an object reply and wins; otherwise a valid
    // value is a list, text or number to hand on. A body that could not be decoded skips both
    // tests, and its map is returned as the decoder left it.
    if (decoded.decoded && !decoded.map.isEmpty())
        return decoded.map;
    if (decoded.decoded && decoded.value.isValid())
        return decoded.value;
    // An empty object decodes to an empty map.
    return decoded.map;
}

QVariantMap PaymentsApi::processMap(const HttpReply &reply)
{
    const DecodedReply decoded = ReplyDecoder::decode(policy(), reply);
    // The policy lets values that are not objects through, so this test is what holds the callers
    // of processMap to an object. Without it a list reply would come back as a map without the
    // reply's content.
    if (decoded.decoded && decoded.value.isValid())
        ReplyDecoder::raise(policy(), QStringLiteral("The reply is not a JSON object"));
    return decoded.map;
}

QCoro::Task<QVariant> PaymentsApi::getWalletList(QString type, std::optional<QString> businessId)
{
    // An absent business id becomes an empty text, which optionalQuery drops, so the parameter is
    // not sent at all.
    return getValue(api(QStringLiteral("/payments/wallet/list"))
                    + optionalQuery({{QStringLiteral("business_id"), businessId.value_or(QString())},
                                     {QStringLiteral("type"), type}}));
}

QCoro::Task<QVariant> PaymentsApi::getWalletTransactions(QString currency, QString type,
                                                         std::optional<QString> businessId)
{
    return getValue(api(QStringLiteral("/payments/wallet/transactions"))
                    + optionalQuery({{QStringLiteral("currency"), currency},
                                     {QStringLiteral("business_id"), businessId.value_or(QString())},
                                     {QStringLiteral("type"), type}}));
}

QCoro::Task<QVariant> PaymentsApi::getWithdrawals(QString businessId, QString currency)
{
    return getValue(api(QStringLiteral("/payments/withdrawals"))
                    + optionalQuery({{QStringLiteral("business_id"), businessId}, {QStringLiteral("currency"), currency}}));
}

QCoro::Task<QVariant> PaymentsApi::getBanks(QString businessId, std::optional<QString> currency)
{
    return getValue(api(QStringLiteral("/payments/banks"))
                    + optionalQuery({{QStringLiteral("currency"), currency.value_or(QString())},
                                     {QStringLiteral("business_id"), businessId}}));
}

QCoro::Task<QVariant> PaymentsApi::getSupportedTransferCountries(QString currency)
{
    return getValue(api(QStringLiteral("/payments/banks/supported-countries"))
                    + optionalQuery({{QStringLiteral("currency"), currency}}));
}

QCoro::Task<QVariant> PaymentsApi::getSupportedBanks(QString country)
{
    // Unlike the optional filters, the country is part of the fixed path and is sent even when
    // empty.
    return getValue(api(QStringLiteral("/payments/banks/supported-list?country=")) + component(country));
}

QCoro::Task<QVariant> PaymentsApi::getWithdrawalFee(qint64 amountCents, QString currency)
{
    // The currency is joined on after arg() has filled in the amount, so its percent escapes are
    // never scanned as place markers. 5000 and "NGN" end in "?amount_cents=5000&currency=NGN".
    return getValue(api(QStringLiteral("/payments/withdrawals/fee?amount_cents=%1&currency=").arg(amountCents))
                    + component(currency));
}

QCoro::Task<QVariantMap> PaymentsApi::addBank(QVariantMap body)
{
    // A QVariantMap keeps its keys sorted, so the order in which the caller inserted them does not
    // survive to this point.
    return postMap(api(QStringLiteral("/payments/banks/add")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::modifyBank(QVariantMap body)
{
    return postMap(api(QStringLiteral("/payments/banks/modify")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::addBank(OrderedJson body)
{
    return postMap(api(QStringLiteral("/payments/banks/add")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::modifyBank(OrderedJson body)
{
    return postMap(api(QStringLiteral("/payments/banks/modify")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::verifyBank(QVariant bankAccountId, QString otp)
{
    OrderedJson body;
    // fromVariant keeps the id's JSON type: a number 17 is sent as 17 and the text "17" as "17".
    body.add(QStringLiteral("bank_account_id"), QJsonValue::fromVariant(bankAccountId)).add(QStringLiteral("otp"), otp);
    return postMap(api(QStringLiteral("/payments/banks/verify")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::resolveBank(QString accountNumber, QString bankCode)
{
    OrderedJson body;
    body.add(QStringLiteral("account_number"), accountNumber).add(QStringLiteral("bank_code"), bankCode);
    return postMap(api(QStringLiteral("/payments/banks/resolve")), JsonBody(body));
}

QCoro::Task<QVariantMap> PaymentsApi::requestWithdrawal(QString bankAccountId, qint64 amountCents)
{
    OrderedJson body;
    // The amount is a whole number in minor units, so no fraction or rounding enters the body.
    body.add(QStringLiteral("bank_account_id"), bankAccountId).add(QStringLiteral("amount_cents"), amountCents);
    return postMap(api(QStringLiteral("/payments/withdrawals")), JsonBody(body));
}

QCoro::Task<QVariant> PaymentsApi::payExistingOrder(QVariant orderId)
{
    // The id may be a number or a text; it is made text and passed through pathSegment before it
    // becomes part of the path.
    const QString url = api(QStringLiteral("/payments/orders/") + ApiClient::pathSegment(orderId.toString())
                            + QStringLiteral("/pay"));
    // Posts directly instead of through postMap, because the reply goes to processResponse and may
    // be any JSON value; payOrder checks its shape.
    const ApiResponse response = co_await ApiClient::post(
        url, true, JsonBody(QVariantMap{{QStringLiteral("payment_gateway"), QStringLiteral("flutterwave")}}));
    co_return processResponse(response);
}

QCoro::Task<ApiResult<QList<Wallet>>> PaymentsApi::wallets(WalletKind kind, std::optional<QString> businessId)
{
    // The kind is used twice: as the "type" filter of the request, and below to tell listFrom
    // which kind of wallet it is reading.
    const ApiResult<QVariantList> list = co_await objectsOf(getWalletList(typeOf(kind), std::move(businessId)));
    if (!list.ok())
        co_return ApiResult<QList<Wallet>>::sameAs(list);
    co_return ApiResult<QList<Wallet>>::success(Wallet::listFrom(list.value(), kind));
}

QCoro::Task<ApiResult<QList<WalletTransaction>>> PaymentsApi::transactions(QString currency, WalletKind kind,
                                                                           std::optional<QString> businessId)
{
    const ApiResult<QVariantList> list =
        co_await objectsOf(getWalletTransactions(std::move(currency), typeOf(kind), std::move(businessId)));
    // An unsuccessful result is carried over to the typed result before list.value() is touched;
    // the other typed calls keep this order too.
    if (!list.ok())
        co_return ApiResult<QList<WalletTransaction>>::sameAs(list);
    co_return ApiResult<QList<WalletTransaction>>::success(WalletTransaction::listFrom(list.value(), kind));
}

QCoro::Task<ApiResult<QVariantList>> PaymentsApi::withdrawals(QString businessId, QString currency)
{
    // Not a coroutine itself: it returns the task of objectsOf, and the entries stay plain maps.
    return objectsOf(getWithdrawals(std::move(businessId), std::move(currency)));
}

QCoro::Task<ApiResult<QList<BankAccount>>> PaymentsApi::banks(QString businessId, std::optional<QString> currency)
{
    const ApiResult<QVariantList> list = co_await objectsOf(getBanks(std::move(businessId), std::move(currency)));
    if (!list.ok())
        co_return ApiResult<QList<BankAccount>>::sameAs(list);
    co_return ApiResult<QList<BankAccount>>::success(BankAccount::listFrom(list.value()));
}

QCoro::Task<ApiResult<Money>> PaymentsApi::withdrawalFee(qint64 amountCents, QString currency)
{
    // The currency is copied into the request and not moved, because it is needed again below to
    // build the fee.
    const ApiResult<QVariantMap> document =
        ApiReplies::object(co_await ApiReplies::settle(getWithdrawalFee(amountCents, currency), &policy()));
    if (!document.ok())
        co_return ApiResult<Money>::sameAs(document);
    co_return ApiResult<Money>::success(
        Money::fromMinorValue(document.value().value(QStringLiteral("transfer_fee_cents")), currency));
}

// Only the minor units of the amount are sent. Its currency is not part of the request, so the
// caller must pass an amount in the currency meant for that bank account.
QCoro::Task<ApiResult<QVariant>> PaymentsApi::withdraw(QString bankAccountId, Money amount)
{
    // A body it cannot read is refused with the parser's verdict as message,
    // as the bank actions' are.
    return ApiReplies::settle(requestWithdrawal(std::move(bankAccountId), amount.minor()));
}

// Finds the message and the account id in a save reply, whether the id stands inside "data" or at
// the top. If neither place has one, accountId stays empty and the caller has to expect that.
BankSaved BankSaved::from(const QVariantMap &reply)
{
    BankSaved saved;
    const QVariant message = reply.value(QStringLiteral("message"));
    // A message of another type, such as an object of field errors, is not turned into text.
    if (message.typeId() == QMetaType::QString)
        saved.message = message.toString();
    const QVariant data = reply.value(QStringLiteral("data"));
    QList<QVariantMap> sources;
    if (data.typeId() == QMetaType::QVariantMap)
        sources << data.toMap();
    // The reply goes in after "data", so an id inside "data" is preferred.
    sources << reply;
    for (const QVariantMap &source : std::as_const(sources)) {
        for (const char *key : {"bank_account_id", "id"}) {
            const QVariant value = source.value(QString::fromLatin1(key));
            const QString text = value.isNull() ? QString() : value.toString();
            // The first id with any text wins and later ones are ignored. The order is
            // "bank_account_id" then "id" within "data", then the same two at the top: {"data":
            // {"id": 7}, "bank_account_id": 9} gives "7".
            if (saved.accountId.isEmpty() && !text.isEmpty())
                saved.accountId = text;
        }
    }
    return saved;
}

QCoro::Task<ApiResult<BankSaved>> PaymentsApi::saveBank(OrderedJson body, bool modify)
{
    QVariantMap reply;
    try {
        // Only the chosen branch runs, so the body is moved once. The await stands inside the try
        // so that an exception raised while sending or decoding becomes a failure result.
        reply = co_await (modify ? modifyBank(std::move(body)) : addBank(std::move(body)));
    } catch (const std::exception &error) {
        co_return ApiResult<BankSaved>::failure(QString::fromUtf8(error.what()));
    }
    const ApiResult<QVariant> read = ApiReplies::read(reply);
    if (!read.ok())
        co_return ApiResult<BankSaved>::sameAs(read);
    // Built from the whole reply and not from the value just read, since the message and possibly
    // the id stand outside "data".
    co_return ApiResult<BankSaved>::success(BankSaved::from(reply));
}

QCoro::Task<ApiResult<QVariant>> PaymentsApi::confirmBank(QVariant bankAccountId, QString otp)
{
    return ApiReplies::settle(verifyBank(std::move(bankAccountId), std::move(otp)));
}

QCoro::Task<ApiResult<QString>> PaymentsApi::accountName(QString accountNumber, QString bankCode)
{
    const ApiResult<QVariantMap> data =
        ApiReplies::object(co_await ApiReplies::settle(resolveBank(std::move(accountNumber), std::move(bankCode))));
    if (!data.ok())
        co_return ApiResult<QString>::sameAs(data);
    // A success without "account_name" is still a success, with an empty text; the caller must
    // check for that before showing a name.
    const QVariant name = data.value().value(QStringLiteral("account_name"));
    co_return ApiResult<QString>::success(name.isNull() ? QString() : name.toString());
}

QCoro::Task<ApiResult<QVariantList>> PaymentsApi::transferCountries(QString currency)
{
    co_return ApiReplies::records(
        co_await ApiReplies::settle(getSupportedTransferCountries(std::move(currency)), &policy()));
}

QCoro::Task<ApiResult<QVariantList>> PaymentsApi::countryBanks(QString country)
{
    // Declared outside the try because it is examined after it. The call is awaited here and not
    // through settle, so the raw value can be tested for a bare list before a status is looked
    // for.
    QVariant reply;
    try {
        reply = co_await getSupportedBanks(std::move(country));
    } catch (const std::exception &error) {
        co_return ApiResult<QVariantList>::failure(QString::fromUtf8(error.what()));
    }
    // Some backends answer with the bare list.
    if (reply.typeId() == QMetaType::QVariantList)
        co_return ApiResult<QVariantList>::success(reply.toList());
    const ApiResult<QVariant> read = ApiReplies::readValue(reply, &policy());
    if (!read.ok())
        co_return ApiResult<QVariantList>::sameAs(read);
    // A reply that passed the status check can still carry an object or nothing as its data;
    // neither can be shown as banks, so it is a failure and not an empty list.
    if (read.value().typeId() != QMetaType::QVariantList)
        co_return ApiResult<QVariantList>::failure(QStringLiteral("Invalid response format"));
    co_return ApiResult<QVariantList>::success(read.value().toList());
}

QCoro::Task<ApiResult<OrderPayment>> PaymentsApi::payOrder(QVariant orderId)
{
    // There is no try around this await, so an exception from the request passes to whoever awaits
    // payOrder.
    const QVariant reply = co_await payExistingOrder(std::move(orderId));
    // The status can be read only from an object, so any other value fails at once with an empty
    // message.
    if (reply.typeId() != QMetaType::QVariantMap)
        co_return ApiResult<OrderPayment>::failure({});
    const ApiResult<QVariant> result = ApiReplies::read(reply.toMap(), &policy());
    if (!result.ok())
        co_return ApiResult<OrderPayment>::sameAs(result);
    // Data that is not an object becomes an empty map, which yields a payment with no link and not
    // completed.
    const QVariantMap data = result.value().toMap();
    const QVariant link = data.value(QStringLiteral("payment_link"));
    OrderPayment payment;
    // The link stays unset when absent or null, so callers can tell "no link" from a link text.
    if (link.isValid() && !link.isNull())
        payment.paymentLink = link.toString();
    // An absent value reads as false. toBool also takes text: "false", "0" and an empty text are
    // false, any other text is true.
    payment.completed = data.value(QStringLiteral("completed")).toBool();
    co_return ApiResult<OrderPayment>::success(payment);
}
