#include "api/BuyerOrdersApi.h"

#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QDebug>
#include <QHash>
#include <QUrl>

#include <exception>

namespace {

// The strict family: an object or the operation's own failure text.
const ReplyPolicy &strictPolicy(const QString &failureText)
{
    static QHash<QString, ReplyPolicy> policies;
    auto it = policies.find(failureText);
    if (it == policies.end()) {
        it = policies.insert(failureText, ReplyPolicy{
                                              .family = QStringLiteral("buyer orders"),
                                              .undecodable = ReplyPolicy::Undecodable::ErrorMap,
                                              .undecodableText = failureText,
                                              .nonObject = ReplyPolicy::NonObject::AsUndecodable,
                                              .addStatusCode = false,
                                              .success = ReplyPolicy::Success::StatusText,
                                          });
    }
    return *it;
}

// The voucher wallets read like the marketplace's browsing replies.
const ReplyPolicy &walletPolicy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("voucher wallets"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::PassThrough,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::Either,
    };
    return policy;
}

QString api(const QString &path)
{
    return AppConfig::apiUrl() + path;
}

QString subOrder(const QString &id, const char *tail = "")
{
    return api(QStringLiteral("/marketplace/my-sub-orders/") + ApiClient::pathSegment(id) + QLatin1String(tail));
}

} // namespace

QCoro::Task<QVariantMap> BuyerOrdersApi::getVoucherWallets()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/vouchers/wallets")), true);
    const DecodedReply decoded = ReplyDecoder::decode(walletPolicy(), response);
    if (!decoded.decoded || !decoded.value.isValid())
        co_return decoded.map;
    if (response.statusCode >= 400)
        co_return ReplyDecoder::errorMap(walletPolicy(), response.statusCode);
    QVariant data = decoded.value;
    if (data.typeId() == QMetaType::Nullptr)
        data = QVariant();
    co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}};
}

QCoro::Task<QVariantMap> BuyerOrdersApi::getOrderDetail(QString orderId)
{
    const ApiResponse response
        = co_await ApiClient::get(api(QStringLiteral("/marketplace/my-orders/") + ApiClient::pathSegment(orderId)), true);
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to load order detail")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::getMySubOrders(int page, QString status)
{
    QString url = api(QStringLiteral("/marketplace/my-sub-orders?page=%1&limit=20").arg(page));
    if (!status.isEmpty() && status.compare(QLatin1String("ALL"), Qt::CaseInsensitive) != 0)
        url += QStringLiteral("&status=") + QString::fromLatin1(QUrl::toPercentEncoding(status));
    const ApiResponse response = co_await ApiClient::get(url, true);
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to load sub-orders")), response);
}

QCoro::Task<QVariantList> BuyerOrdersApi::getSubOrderTimeline(QString subOrderId)
{
    try {
        const ApiResponse response = co_await ApiClient::get(subOrder(subOrderId, "/timeline"), true);
        const QVariantMap reply = ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to load timeline")), response);
        const QVariant data = reply.value(QStringLiteral("data"));
        if (reply.value(QStringLiteral("status")) == QLatin1String("success") && data.typeId() == QMetaType::QVariantList)
            co_return data.toList();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading the sub-order timeline:" << error.what();
    }
    co_return QVariantList{};
}

QCoro::Task<QVariantMap> BuyerOrdersApi::confirmSubOrderReceipt(QString subOrderId)
{
    const ApiResponse response = co_await ApiClient::post(subOrder(subOrderId, "/confirm-receipt"), true, JsonBody(QVariantMap{}));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to confirm receipt")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::requestDeliveryExtension(QString subOrderId, int days)
{
    const ApiResponse response = co_await ApiClient::post(subOrder(subOrderId, "/request-extension"), true,
                                                          JsonBody(QVariantMap{{QStringLiteral("days"), days}}));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to request extension")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::submitListingReview(QString subOrderId, QString listingId, int rating,
                                                             QString comment)
{
    OrderedJson body;
    body.add(QStringLiteral("listing_id"), listingId)
        .add(QStringLiteral("rating"), rating)
        .add(QStringLiteral("comment"), comment);
    const ApiResponse response = co_await ApiClient::post(subOrder(subOrderId, "/reviews"), true, JsonBody(body));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to submit review")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::calculateCheckoutFees(QVariantMap body)
{
    const ApiResponse response
        = co_await ApiClient::post(api(QStringLiteral("/marketplace/checkout/calculate")), false, JsonBody(body));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to calculate fees")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::checkout(QVariantMap body)
{
    const ApiResponse response = co_await ApiClient::post(api(QStringLiteral("/marketplace/checkout")), true, JsonBody(body));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Checkout failed")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::verifyCheckout(QString transactionId, QString orderId)
{
    // The order goes with the transaction, so that the backend can refuse a
    // transaction that paid another order.
    const ApiResponse response = co_await ApiClient::post(
        api(QStringLiteral("/payments/checkout/verify")), true,
        JsonBody(QVariantMap{{QStringLiteral("transaction_id"), transactionId}, {QStringLiteral("order_id"), orderId}}));
    QVariantMap reply = ReplyDecoder::map(strictPolicy(QStringLiteral("Verification failed")), response);
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        co_return reply;
    const QVariant named = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("order_id"));
    if (orderId.isEmpty() || named.typeId() != QMetaType::QString || named.toString() != orderId) {
        qDebug().noquote() << "The verified transaction names another order than" << orderId;
        co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")},
                              {QStringLiteral("message"), QStringLiteral("The payment could not be confirmed for this order.")}};
    }
    co_return reply;
}
