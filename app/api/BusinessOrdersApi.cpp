/*
 * Talks to the business-orders endpoints in two layers. The lower functions send one request each
 * and decode the reply into a map under a shared policy. Apart from the dashboard figures and the
 * timeline, these maps have an upper function that awaits them through decided or acknowledged,
 * where a reply with an unusable message is stopped before its status is read. The policy is the
 * one piece of shared state, and the calls need no particular order.
 */
#include "api/BusinessOrdersApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QDebug>

namespace {

// The id passes through pathSegment, while the tail is appended as it stands and so has to bring
// its own slash. For id "42" and tail "/timeline" the path ends in /business-orders/42/timeline.
QString subOrderUrl(const QString &subOrderId, const char *tail = "")
{
    return AppConfig::apiUrl() + QStringLiteral("/business-orders/") + ApiClient::pathSegment(subOrderId)
           + QLatin1String(tail);
}

// A "message" that is there but not text makes the whole reply unreadable.
bool unreadable(const QVariantMap &reply)
{
    // A missing key gives an invalid variant and a JSON null gives a null one, and both count as
    // readable. A number such as 5 does not.
    const QVariant message = reply.value(QStringLiteral("message"));
    return message.isValid() && !message.isNull() && message.typeId() != QMetaType::QString;
}

// Takes the running call instead of its reply, so one check serves both the list and the detail.
// An exception raised by the call comes out of the co_await and goes on to the caller.
QCoro::Task<ApiResult<QVariant>> decided(QCoro::Task<QVariantMap> call)
{
    const QVariantMap reply = co_await std::move(call);
    // This has to come before the read, which would otherwise judge the reply by its status and
    // might use the message.
    if (unreadable(reply))
        co_return ApiResult<QVariant>::failure({});
    co_return ApiReplies::read(reply, &BusinessOrdersApi::policy());
}

// The same gate as decided, for actions whose useful answer is the backend's message and not its
// data.
QCoro::Task<ApiResult<QString>> acknowledged(QCoro::Task<QVariantMap> call)
{
    const QVariantMap reply = co_await std::move(call);
    if (unreadable(reply))
        co_return ApiResult<QString>::failure({});
    co_return ApiReplies::acknowledgement(reply, &BusinessOrdersApi::policy());
}

} // namespace

// The policy is built on the first call and lives until the program ends, so its address can be
// handed to ApiReplies. Decoding and reading have to share it, or the two layers could judge the
// same reply differently.
const ReplyPolicy &BusinessOrdersApi::policy()
{
    // Callers test "status" themselves; the status code stays out of the map
    // because every screen reads the envelope alone.
    static const ReplyPolicy ordersPolicy{
        .family = QStringLiteral("business orders"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return ordersPolicy;
}

QCoro::Task<QVariantMap> BusinessOrdersApi::getDashboardStats()
{
    const ApiResponse reply = co_await ApiClient::get(AppConfig::apiUrl() + QStringLiteral("/business-orders/dashboard-stats"));
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<QVariantMap> BusinessOrdersApi::getOrders(QString status)
{
    QString url = AppConfig::apiUrl() + QStringLiteral("/business-orders?page=1&limit=20");
    // The filter is added only when there is one. With "SHIPPED" the query becomes
    // page=1&limit=20&status=SHIPPED.
    if (!status.isEmpty())
        url += QLatin1Char('&') + ApiClient::formQuery({{QStringLiteral("status"), status}});
    const ApiResponse reply = co_await ApiClient::get(url);
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<QVariantMap> BusinessOrdersApi::getSubOrderDetail(QString subOrderId)
{
    const ApiResponse reply = co_await ApiClient::get(subOrderUrl(subOrderId));
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<QVariantList> BusinessOrdersApi::getSubOrderTimeline(QString subOrderId)
{
    // The await stands inside the try, so an exception from sending the request is caught here as
    // well as one from decoding.
    try {
        const ApiResponse response = co_await ApiClient::get(subOrderUrl(subOrderId, "/timeline"));
        const QVariantMap reply = ReplyDecoder::map(policy(), response);
        const QVariant data = reply.value(QStringLiteral("data"));
        // Both tests are needed: an error map fails the first, and a success whose data is missing
        // or an object fails the second. Either way control falls through to the empty list.
        if (reply.value(QStringLiteral("status")) == QLatin1String("success") && data.typeId() == QMetaType::QVariantList)
            co_return data.toList();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to load the sub-order timeline:" << error.what();
    }
    // Reached after an unusable reply and after a caught exception alike, so a caller cannot tell
    // a failure from a timeline without events.
    co_return QVariantList{};
}

QCoro::Task<QVariantMap> BusinessOrdersApi::updateStatus(QString subOrderId)
{
    const ApiResponse reply = co_await ApiClient::put(subOrderUrl(subOrderId, "/status"),
                                                      JsonBody(QVariantMap{{QStringLiteral("status"), QStringLiteral("SHIPPED")}}));
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<QVariantMap> BusinessOrdersApi::verifyDeliveryPin(QString subOrderId, QString pin)
{
    const ApiResponse reply =
        co_await ApiClient::put(subOrderUrl(subOrderId, "/verify-pin"), JsonBody(QVariantMap{{QStringLiteral("pin"), pin}}));
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<QVariantMap> BusinessOrdersApi::respondToExtension(QString subOrderId, bool accept)
{
    const ApiResponse reply = co_await ApiClient::post(subOrderUrl(subOrderId, "/respond-extension"), true,
                                                       JsonBody(QVariantMap{{QStringLiteral("accept"), accept}}));
    co_return ReplyDecoder::map(policy(), reply);
}

QCoro::Task<ApiResult<BusinessOrderPage>> BusinessOrdersApi::orders(QString status)
{
    const ApiResult<QVariant> result = co_await decided(getOrders(std::move(status)));
    if (!result.ok())
        co_return ApiResult<BusinessOrderPage>::sameAs(result);
    if (result.value().typeId() != QMetaType::QVariantMap)
        co_return ApiResult<BusinessOrderPage>::failure(QStringLiteral("Invalid response format"));
    const QVariant items = result.value().toMap().value(QStringLiteral("items"));
    // Missing or null items pass this test, and toList below then gives an empty list, so the
    // result is a success with an empty page.
    if (items.isValid() && !items.isNull() && items.typeId() != QMetaType::QVariantList)
        co_return ApiResult<BusinessOrderPage>::failure(QStringLiteral("Invalid response format"));
    BusinessOrderPage page;
    for (const QVariant &item : items.toList()) {
        // Entries of another type are dropped without failing the page: of three entries with one
        // null, two sub-orders remain.
        if (item.typeId() == QMetaType::QVariantMap)
            page.items.append(SubOrder::from(item, SubOrder::Side::Business));
    }
    co_return ApiResult<BusinessOrderPage>::success(page);
}

QCoro::Task<ApiResult<SubOrder>> BusinessOrdersApi::subOrder(QString subOrderId)
{
    const ApiResult<QVariant> result = co_await decided(getSubOrderDetail(std::move(subOrderId)));
    if (!result.ok())
        co_return ApiResult<SubOrder>::sameAs(result);
    co_return ApiResult<SubOrder>::success(SubOrder::from(result.value(), SubOrder::Side::Business));
}

QCoro::Task<ApiResult<QString>> BusinessOrdersApi::markInTransit(QString subOrderId)
{
    // This function is no coroutine itself; it returns the task of acknowledged. The id is moved
    // into the inner coroutine's by-value parameter, so nothing refers to this function's own
    // argument after it returns.
    return acknowledged(updateStatus(std::move(subOrderId)));
}

QCoro::Task<ApiResult<QString>> BusinessOrdersApi::verifyPin(QString subOrderId, QString pin)
{
    return acknowledged(verifyDeliveryPin(std::move(subOrderId), std::move(pin)));
}

QCoro::Task<ApiResult<QString>> BusinessOrdersApi::answerExtension(QString subOrderId, bool accept)
{
    return acknowledged(respondToExtension(std::move(subOrderId), accept));
}
