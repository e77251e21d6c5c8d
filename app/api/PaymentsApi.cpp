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

QString component(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// key=value items joined with "&" after a "?", or nothing at all.
QString optionalQuery(const QList<std::pair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        if (!value.isEmpty())
            parts.append(key + u'=' + component(value));
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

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
    if (decoded.decoded && decoded.value.isValid())
        ReplyDecoder::raise(policy(), QStringLiteral("The reply is not a JSON object"));
    return decoded.map;
}

QCoro::Task<QVariant> PaymentsApi::getWalletList(QString type, std::optional<QString> businessId)
{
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
    return getValue(api(QStringLiteral("/payments/banks/supported-list?country=")) + component(country));
}

QCoro::Task<QVariant> PaymentsApi::getWithdrawalFee(qint64 amountCents, QString currency)
{
    return getValue(api(QStringLiteral("/payments/withdrawals/fee?amount_cents=%1&currency=").arg(amountCents))
                    + component(currency));
}

QCoro::Task<QVariantMap> PaymentsApi::addBank(QVariantMap body)
{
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
    body.add(QStringLiteral("bank_account_id"), bankAccountId).add(QStringLiteral("amount_cents"), amountCents);
    return postMap(api(QStringLiteral("/payments/withdrawals")), JsonBody(body));
}

QCoro::Task<QVariant> PaymentsApi::payExistingOrder(QVariant orderId)
{
    const QString url = api(QStringLiteral("/payments/orders/") + ApiClient::pathSegment(orderId.toString())
                            + QStringLiteral("/pay"));
    const ApiResponse response = co_await ApiClient::post(
        url, true, JsonBody(QVariantMap{{QStringLiteral("payment_gateway"), QStringLiteral("flutterwave")}}));
    co_return processResponse(response);
}

QCoro::Task<ApiResult<OrderPayment>> PaymentsApi::payOrder(QVariant orderId)
{
    const QVariant reply = co_await payExistingOrder(std::move(orderId));
    if (reply.typeId() != QMetaType::QVariantMap)
        co_return ApiResult<OrderPayment>::failure({});
    const ApiResult<QVariant> result = ApiReplies::read(reply.toMap(), &policy());
    if (!result.ok())
        co_return ApiResult<OrderPayment>::sameAs(result);
    const QVariantMap data = result.value().toMap();
    const QVariant link = data.value(QStringLiteral("payment_link"));
    OrderPayment payment;
    if (link.isValid() && !link.isNull())
        payment.paymentLink = link.toString();
    payment.completed = data.value(QStringLiteral("completed")).toBool();
    co_return ApiResult<OrderPayment>::success(payment);
}
