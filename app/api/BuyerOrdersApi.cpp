/*
 * Sends the buyer's order, wallet and checkout requests and turns the replies first into maps,
 * then into typed results. Apart from the wallets, each operation decodes under a policy chosen by
 * its own failure text, and its typed counterpart reads the map under the policy of that same
 * text. These policies are kept in one shared table that fills as texts are first used. Payment
 * verification and order placing add checks of their own, on the order's id and on the refusal's
 * code.
 */
#include "api/BuyerOrdersApi.h"

#include "api/ApiReplies.h"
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
    // The table has no lock, so calls have to come from one thread. QHash may move its values when
    // it grows, so a returned reference is for immediate use and must not be kept across a call
    // with a new text.
    static QHash<QString, ReplyPolicy> policies;
    auto it = policies.find(failureText);
    // A policy is made the first time its text is asked for and found again afterwards. The
    // policies differ in undecodableText alone.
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
    // PassThrough is what lets a bare array reach getVoucherWallets, where the strict family would
    // turn it into an error map.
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

// Builds paths below one sub-order: id "42" with "/reviews" ends in
// /marketplace/my-sub-orders/42/reviews.
QString subOrder(const QString &id, const char *tail = "")
{
    return api(QStringLiteral("/marketplace/my-sub-orders/") + ApiClient::pathSegment(id) + QLatin1String(tail));
}

} // namespace

QCoro::Task<QVariantMap> BuyerOrdersApi::getVoucherWallets()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/vouchers/wallets")), true);
    // Uses decode where the other operations use map, because a reply that is no object has to be
    // seen as a value before it can be wrapped.
    const DecodedReply decoded = ReplyDecoder::decode(walletPolicy(), response);
    // Here the map is already the answer, either the error map or the object that was sent. What
    // goes on below is a JSON value of another kind.
    if (!decoded.decoded || !decoded.value.isValid())
        co_return decoded.map;
    // Has to precede the wrapping, which would label the value a success. An array sent with
    // status 500 becomes an error map, while the same array with 200 becomes the data of a
    // success.
    if (response.statusCode >= 400)
        co_return ReplyDecoder::errorMap(walletPolicy(), response.statusCode);
    QVariant data = decoded.value;
    // A JSON null arrives as a variant holding a null pointer type; it is replaced by an invalid
    // variant, so that readers of "data" find simply no value.
    if (data.typeId() == QMetaType::Nullptr)
        data = QVariant();
    co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}};
}

QCoro::Task<ApiResult<QVariantList>> BuyerOrdersApi::voucherWallets()
{
    const ApiResult<QVariantMap> reply = co_await ApiReplies::fetched(getVoucherWallets());
    if (!reply.ok())
        co_return ApiResult<QVariantList>::sameAs(reply);
    // Only the boolean true counts: "true" as text is a failure.
    const QVariant success = reply.value().value(QStringLiteral("success"));
    // The type is tested first because toBool would also accept the number 1 or most non-empty
    // text. A "wallets" that is no list becomes an empty list.
    if (success.typeId() == QMetaType::Bool && success.toBool())
        co_return ApiResult<QVariantList>::success(reply.value().value(QStringLiteral("wallets")).toList());
    // A value wrapped by getVoucherWallets has "status" and "data" but no "success", so it ends
    // here too, as a refusal with an empty message.
    const QVariant message = reply.value().value(QStringLiteral("message"));
    co_return ApiResult<QVariantList>::refusal(0,
                                               message.typeId() == QMetaType::QString ? message.toString() : QString());
}

QCoro::Task<QVariantMap> BuyerOrdersApi::getOrderDetail(QString orderId)
{
    // A whole order lives under my-orders, so the subOrder helper, which builds my-sub-orders
    // paths, is not used here.
    const ApiResponse response
        = co_await ApiClient::get(api(QStringLiteral("/marketplace/my-orders/") + ApiClient::pathSegment(orderId)), true);
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to load order detail")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::getMySubOrders(int page, QString status)
{
    // The page is filled in before the status is appended, since arg could take a percent escape
    // in the status, such as %20, for a place marker.
    QString url = api(QStringLiteral("/marketplace/my-sub-orders?page=%1&limit=20").arg(page));
    // "all" and "ALL" add nothing to the query, while "PAID" adds &status=PAID.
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
        // The error map made for an unreadable reply has the status "error", so it fails here and
        // the function ends with the empty list below.
        if (reply.value(QStringLiteral("status")) == QLatin1String("success") && data.typeId() == QMetaType::QVariantList)
            co_return data.toList();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading the sub-order timeline:" << error.what();
    }
    co_return QVariantList{};
}

QCoro::Task<QVariantMap> BuyerOrdersApi::confirmSubOrderReceipt(QString subOrderId)
{
    // The action takes no arguments, but an empty map is still given as the JSON body.
    const ApiResponse response = co_await ApiClient::post(subOrder(subOrderId, "/confirm-receipt"), true, JsonBody(QVariantMap{}));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to confirm receipt")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::requestDeliveryExtension(QString subOrderId, int days)
{
    // The number of days is sent as given; no range is checked on this side.
    const ApiResponse response = co_await ApiClient::post(subOrder(subOrderId, "/request-extension"), true,
                                                          JsonBody(QVariantMap{{QStringLiteral("days"), days}}));
    co_return ReplyDecoder::map(strictPolicy(QStringLiteral("Failed to request extension")), response);
}

QCoro::Task<QVariantMap> BuyerOrdersApi::submitListingReview(QString subOrderId, QString listingId, int rating,
                                                             QString comment)
{
    // OrderedJson is filled in the order listing_id, rating, comment. A QVariantMap would sort the
    // keys and put comment first.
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

// The order id is taken by value because it is read again after the await; the coroutine keeps its
// own copy while the request runs.
QCoro::Task<QVariantMap> BuyerOrdersApi::verifyCheckout(QString transactionId, QString orderId)
{
    // The order goes with the transaction, so that the backend can refuse a
    // transaction that paid another order.
    const ApiResponse response = co_await ApiClient::post(
        api(QStringLiteral("/payments/checkout/verify")), true,
        JsonBody(QVariantMap{{QStringLiteral("transaction_id"), transactionId}, {QStringLiteral("order_id"), orderId}}));
    QVariantMap reply = ReplyDecoder::map(strictPolicy(QStringLiteral("Verification failed")), response);
    // Any status but success, a missing one included, returns the reply unchanged, so the
    // backend's own message reaches the caller.
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        co_return reply;
    // If "data" is no object, toMap gives an empty map and the looked-up id is invalid, which the
    // type test below rejects.
    const QVariant named = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("order_id"));
    // An empty order id is rejected outright, since it would otherwise equal an empty id in the
    // reply. The comparison is between texts: asked for "A1", a reply with "A2" is an error, and
    // so is the number 17 when "17" was asked for.
    if (orderId.isEmpty() || named.typeId() != QMetaType::QString || named.toString() != orderId) {
        qDebug().noquote() << "The verified transaction names another order than" << orderId;
        // Has the same two keys as the decoder's error map, so verifyPayment can read it like any
        // other error reply.
        co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")},
                              {QStringLiteral("message"), QStringLiteral("The payment could not be confirmed for this order.")}};
    }
    co_return reply;
}

namespace {

// The strict family's map as a result (its own map for a body it could not
// read is a failure); the request raises when not sent.
QCoro::Task<ApiResult<QVariant>> decided(QCoro::Task<QVariantMap> call, const char *failureText)
{
    const QVariantMap reply = co_await std::move(call);
    // failureText has to be the text the awaited operation decodes with, since the policy is
    // looked up by it. With another text, the operation's own error map would be read under a
    // policy it does not belong to.
    co_return ApiReplies::read(reply, &strictPolicy(QString::fromLatin1(failureText)));
}

// failureText is kept as a bare pointer across the await, so it has to outlive the task; the
// callers pass string literals.
QCoro::Task<ApiResult<QString>> acknowledged(QCoro::Task<QVariantMap> call, const char *failureText)
{
    const QVariantMap reply = co_await std::move(call);
    co_return ApiReplies::acknowledgement(reply, &strictPolicy(QString::fromLatin1(failureText)));
}

} // namespace

QCoro::Task<ApiResult<SubOrderPage>> BuyerOrdersApi::subOrders(int page, QString status)
{
    const ApiResult<QVariant> result =
        co_await decided(getMySubOrders(page, std::move(status)), "Failed to load sub-orders");
    if (!result.ok())
        co_return ApiResult<SubOrderPage>::sameAs(result);
    if (result.value().typeId() != QMetaType::QVariantMap)
        co_return ApiResult<SubOrderPage>::failure({});
    const QVariantMap body = result.value().toMap();
    const QVariant items = body.value(QStringLiteral("items"));
    // Absent or null items count as an empty page; a value of another type that is no list fails
    // it.
    if (items.isValid() && !items.isNull() && items.typeId() != QMetaType::QVariantList)
        co_return ApiResult<SubOrderPage>::failure(QStringLiteral("Invalid response format"));
    SubOrderPage out;
    for (const QVariant &entry : items.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            out.items.append(SubOrder::from(entry));
    }
    const QVariant counts = body.value(QStringLiteral("status_counts"));
    // Tells missing counts from empty ones: {} sets hasCounts with no entries, while null or a
    // list leaves it false, and statusCounts is empty in both cases.
    out.hasCounts = counts.typeId() == QMetaType::QVariantMap;
    out.statusCounts = counts.toMap();
    co_return ApiResult<SubOrderPage>::success(out);
}

QCoro::Task<ApiResult<Order>> BuyerOrdersApi::order(QString orderId)
{
    const ApiResult<QVariant> result =
        co_await decided(getOrderDetail(std::move(orderId)), "Failed to load order detail");
    if (!result.ok())
        co_return ApiResult<Order>::sameAs(result);
    // Checked before the conversion, so that a success without an order object is not shown as an
    // order with empty fields.
    if (result.value().typeId() != QMetaType::QVariantMap)
        co_return ApiResult<Order>::failure({});
    co_return ApiResult<Order>::success(Order::from(result.value()));
}

QCoro::Task<ApiResult<QString>> BuyerOrdersApi::confirmReceipt(QString subOrderId)
{
    return acknowledged(confirmSubOrderReceipt(std::move(subOrderId)), "Failed to confirm receipt");
}

QCoro::Task<ApiResult<QString>> BuyerOrdersApi::extendDelivery(QString subOrderId, int days)
{
    return acknowledged(requestDeliveryExtension(std::move(subOrderId), days), "Failed to request extension");
}

QCoro::Task<ApiResult<QString>> BuyerOrdersApi::review(QString subOrderId, QString listingId, int rating,
                                                       QString comment)
{
    return acknowledged(submitListingReview(std::move(subOrderId), std::move(listingId), rating, std::move(comment)),
                        "Failed to submit review");
}

QCoro::Task<ApiResult<QString>> BuyerOrdersApi::verifyPayment(QString transactionId, QString orderId)
{
    // Goes through verifyCheckout, so the order's id has been compared before the reply is taken
    // as an acknowledgement.
    return acknowledged(verifyCheckout(std::move(transactionId), std::move(orderId)), "Verification failed");
}

QCoro::Task<ApiResult<QVariantMap>> BuyerOrdersApi::checkoutFees(QVariantMap body)
{
    const ApiResult<QVariant> result =
        co_await decided(calculateCheckoutFees(std::move(body)), "Failed to calculate fees");
    // A success whose data is a list or missing becomes a failure here; results that are not ok
    // skip this test and are passed to ApiReplies::object.
    if (result.ok() && result.value().typeId() != QMetaType::QVariantMap)
        co_return ApiResult<QVariantMap>::failure({});
    co_return ApiReplies::object(result);
}

QCoro::Task<ApiResult<QVariantMap>> BuyerOrdersApi::placeOrder(QVariantMap body)
{
    // Awaits checkout directly instead of through decided, because the reply map is still needed
    // below for its "code".
    const QVariantMap reply = co_await checkout(std::move(body));
    const ApiResult<QVariant> result = ApiReplies::read(reply, &strictPolicy(QStringLiteral("Checkout failed")));
    // Has to stand before the general test, which would return the refusal without the 403 that
    // asksForVerifiedEmail looks for. The backend's message is kept.
    if (result.refused() && reply.value(QStringLiteral("code")).toString() == QLatin1String("EMAIL_NOT_VERIFIED"))
        co_return ApiResult<QVariantMap>::refusal(403, result.message());
    if (!result.ok())
        co_return ApiResult<QVariantMap>::sameAs(result);
    co_return ApiResult<QVariantMap>::success(result.value().toMap());
}

QString BuyerOrdersApi::placedOrderId(const QVariantMap &order)
{
    // Returns the first key that holds something, passing over missing, null and empty values.
    // Numbers are turned into text: an empty "order_id" with an "id" of 7 gives "7".
    const auto firstText = [](const QVariantMap &map, std::initializer_list<const char *> keys) {
        for (const char *name : keys) {
            const QVariant value = map.value(QString::fromLatin1(name));
            if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
                return value.toString();
        }
        return QString();
    };
    const QString id = firstText(order, {"order_id", "id"});
    const QVariantList subOrders = order.value(QStringLiteral("sub_orders")).toList();
    // Also returns when there are no sub-orders, so first() below is never called on an empty
    // list.
    if (!id.isEmpty() || subOrders.isEmpty())
        return id;
    // Just "order_id" is tried here, since a sub-order's "id" would name the sub-order and not the
    // order it belongs to.
    return firstText(subOrders.first().toMap(), {"order_id"});
}
