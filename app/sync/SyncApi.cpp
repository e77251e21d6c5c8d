#include "sync/SyncApi.h"

#include "api/BusinessApi.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QUrl>

QString SyncApi::endpointUrl(const QString &endpoint)
{
    return AppConfig::apiUrl() + u'/' + endpoint;
}

namespace {

// The sync family: an object is handed on as the backend wrote it, whatever
// the status; the maps made here (another JSON value wrapped as a success, an
// undecodable body as an error) carry "statusCode". The push accepts either
// success test.
const ReplyPolicy &syncPolicy()
{
    static const ReplyPolicy policy{
            .family = QStringLiteral("sync"),
            .undecodable = ReplyPolicy::Undecodable::ErrorMap,
            .undecodableText = QStringLiteral("Invalid response format"),
            .nonObject = ReplyPolicy::NonObject::PassThrough,
            .addStatusCode = false,
            .success = ReplyPolicy::Success::Either,
            .keepsJsonObject = true,
    };
    return policy;
}

} // namespace

HttpOptions SyncApi::requestOptions()
{
    HttpOptions options;
    // Patient with a slow backend, but bounded: a reply that drips a byte now
    // and then would otherwise hold every later push and pull behind it.
    options.idleTimeout = std::chrono::seconds(60);
    options.totalTimeout = std::chrono::minutes(5);
    options.maxBodyBytes = Http::fileBodyLimit;
    return options;
}

QCoro::Task<ApiResponse> SyncApi::send(QByteArray verb, QString url, std::optional<JsonBody> body)
{
    co_return co_await ApiClient::send(verb, url, true, std::move(body), requestOptions());
}

QJsonObject SyncApi::_processResponse(const ApiResponse &response)
{
    const DecodedReply decoded = ReplyDecoder::decode(syncPolicy(), response);
    if (!decoded.decoded) {
        QJsonObject map = QJsonObject::fromVariantMap(decoded.map);
        map.insert(QStringLiteral("statusCode"), response.statusCode);
        return map;
    }
    if (decoded.value.isValid()) {
        return {{"status", "success"},
                {"data", QJsonValue::fromVariant(decoded.value)},
                {"statusCode", response.statusCode}};
    }
    return decoded.object;
}

QCoro::Task<QJsonObject> SyncApi::postRecord(QString endpoint, OrderedJson body)
{
    const ApiResponse response = co_await send("POST", endpointUrl(endpoint), JsonBody(body));
    co_return _processResponse(response);
}

QCoro::Task<QJsonObject> SyncApi::putRecord(QString endpoint, QString id, OrderedJson body)
{
    const ApiResponse response =
            co_await send("PUT", endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(id), JsonBody(body));
    co_return _processResponse(response);
}

QCoro::Task<QJsonObject> SyncApi::deleteRecord(QString endpoint, QString id)
{
    co_return (co_await deleteRecordWithStatus(endpoint, id)).second;
}

QCoro::Task<std::pair<int, QJsonObject>> SyncApi::deleteRecordWithStatus(QString endpoint, QString id)
{
    const ApiResponse response = co_await send("DELETE", endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(id));
    co_return std::pair{response.statusCode, _processResponse(response)};
}

QCoro::Task<QJsonObject> SyncApi::pushLedger(QList<Payload> entries)
{
    co_return _processResponse(co_await sendLedger(std::move(entries)));
}

QCoro::Task<ApiResponse> SyncApi::sendLedger(QList<Payload> entries)
{
    QList<OrderedJson> list;
    for (const Payload &entry : entries)
        list.append(entry.toOrderedJson());
    OrderedJson body;
    body.add(QStringLiteral("entries"), list);
    co_return co_await send("POST", endpointUrl(QStringLiteral("sync/push")), JsonBody(body));
}

QCoro::Task<QJsonObject> SyncApi::getDelta(QString endpoint, std::optional<QString> cursor,
                                           std::optional<QDateTime> *serverDate)
{
    QString url = endpointUrl(endpoint);
    // The cursor goes back exactly as the backend wrote it: ":" as "%3A" and
    // "+" as "%2B", which a query builder would leave as they are.
    if (cursor && !cursor->isEmpty())
        url += QStringLiteral("?last_synced_at=") + QString::fromLatin1(QUrl::toPercentEncoding(*cursor));
    const ApiResponse response = co_await send("GET", url);
    if (serverDate)
        *serverDate = response.date;
    co_return _processResponse(response);
}

QCoro::Task<std::optional<QString>> SyncApi::uploadMedia(QString filePath)
{
    return BusinessApi::storedFileUrl(std::move(filePath));
}
