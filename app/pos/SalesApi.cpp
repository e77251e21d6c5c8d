/*
 * Fetches sales and brings the replies into one map form. fetchSales() builds the query and waits
 * for the reply, and processResponse() decodes it under the shared policy().
 */
#include "pos/SalesApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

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
    const DecodedReply decoded = ReplyDecoder::decode(policy(), reply);
    // A body that could not be decoded goes back as the error map the decoder built, status code
    // included.
    if (!decoded.decoded)
        return decoded.map;
    // A valid value here is a body that was no object, such as a bare list; it is placed under
    // "data".
    if (decoded.value.isValid()) {
        return {{QStringLiteral("status"), QStringLiteral("success")},
                {QStringLiteral("data"), decoded.value},
                {QStringLiteral("statusCode"), reply.statusCode}};
    }
    QVariantMap map = decoded.map;
    // Removes the key whether the decoder added it or the body carried it.
    map.remove(QStringLiteral("statusCode"));
    return map;
}

// Asks for the first page of ten sales. Either date may be given alone; an absent one is left out
// of the query, while an empty string is still sent.
QCoro::Task<QVariantMap> SalesApi::fetchSales(std::optional<QString> start, std::optional<QString> end)
{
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
