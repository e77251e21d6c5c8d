/*
 * Fetches a date range's first ten sales with the range's totals, then checks them field by field
 * into a SalesPage. The request passes through fetchSales and processResponse, which reduce every
 * decoded body to one map; sales settles that into an ApiResult and reads the figures from its
 * value. A missing or malformed field surfaces as a failed result, not as an exception to the
 * caller.
 */
#include "api/SalesApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <cmath>
#include <limits>

const ReplyPolicy &SalesApi::policy()
{
    // Non-object bodies are wrapped here, with the status code, which only
    // the maps this family builds itself carry.
    static const ReplyPolicy salesPolicy{
        .family = QStringLiteral("sales"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::PassThrough,
        .addStatusCode = true,
        .success = ReplyPolicy::Success::StatusText,
    };
    return salesPolicy;
}

QVariantMap SalesApi::processResponse(const HttpReply &reply)
{
    // The decoder has three outcomes: decoded false means the map is already the error map, a
    // valid value means JSON that is not an object, and otherwise the map holds the object.
    const DecodedReply decoded = ReplyDecoder::decode(policy(), reply);
    if (!decoded.decoded)
        return decoded.map;
    if (decoded.value.isValid()) {
        return {{QStringLiteral("status"), QStringLiteral("success")},
                {QStringLiteral("data"), decoded.value},
                {QStringLiteral("statusCode"), reply.statusCode}};
    }
    QVariantMap map = decoded.map;
    map.remove(QStringLiteral("statusCode"));
    return map;
}

QCoro::Task<QVariantMap> SalesApi::fetchSales(std::optional<QString> start, std::optional<QString> end)
{
    // A list of pairs keeps the query in the order written here. A bound that is unset adds no key
    // at all.
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QStringLiteral("1")},
                                             {QStringLiteral("limit"), QStringLiteral("10")}};
    if (start)
        query.append({QStringLiteral("start_date"), *start});
    if (end)
        query.append({QStringLiteral("end_date"), *end});
    const ApiResponse reply = co_await ApiClient::get(AppConfig::apiUrl() + QStringLiteral("/business-orders/sales?")
                                                      + ApiClient::formQuery(query));
    co_return processResponse(reply);
}

QCoro::Task<ApiResult<SalesPage>> SalesApi::sales(std::optional<QString> start, std::optional<QString> end)
{
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(fetchSales(std::move(start), std::move(end)));
    if (!answer.ok())
        co_return ApiResult<SalesPage>::sameAs(answer);
    try {
        // The value is wrapped under "data" again so that the reader's own check for an object
        // also covers the value itself.
        const ReplyReader data =
            ReplyReader(QVariantMap{{QStringLiteral("data"), answer.value()}}).object(QStringLiteral("data"));
        SalesPage page;
        page.sales = data.objects(QStringLiteral("items"));
        const ReplyReader metrics = data.object(QStringLiteral("metrics"));
        page.totalSales = Money::fromStoredMinor(metrics.number(QStringLiteral("total_sales")));
        page.totalProfit = Money::fromStoredMinor(metrics.number(QStringLiteral("total_profit")));
        page.totalCommission = Money::fromStoredMinor(metrics.numberOr(QStringLiteral("total_commission"), 0));
        const double count = metrics.number(QStringLiteral("order_count"));
        // The number arrives as a double, and converting one outside int's range is undefined, so
        // this check must precede the cast. 12.0 passes as 12; 12.5 fails because its floor is 12;
        // a NaN fails too, since it never equals itself.
        if (count != std::floor(count) || count < 0 || count > std::numeric_limits<int>::max())
            throw ReplyFormatError(QStringLiteral("reply field \"metrics.order_count\" is not an integer"));
        page.orderCount = int(count);
        co_return ApiResult<SalesPage>::success(page);
    } catch (const std::exception &error) {
        co_return ApiResult<SalesPage>::failure(QString::fromUtf8(error.what()));
    }
}
