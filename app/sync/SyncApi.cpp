#include "sync/SyncApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"

#include <QJsonDocument>
#include <QUrl>

QString SyncApi::endpointUrl(const QString &endpoint)
{
    return AppConfig::apiUrl() + u'/' + endpoint;
}

QJsonObject SyncApi::_processResponse(const ApiResponse &response)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        // A bare scalar is valid JSON but not a document: read it wrapped.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + response.body + "]", &error);
        if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1 || response.body.trimmed().isEmpty())
            return {{"status", "error"}, {"message", "Invalid response format"}, {"statusCode", response.statusCode}};
        return {{"status", "success"}, {"data", wrapped.array().at(0)}, {"statusCode", response.statusCode}};
    }
    if (document.isObject())
        return document.object();
    return {{"status", "success"}, {"data", document.array()}, {"statusCode", response.statusCode}};
}

QCoro::Task<QJsonObject> SyncApi::postRecord(QString endpoint, OrderedJson body)
{
    const ApiResponse response = co_await ApiClient::post(endpointUrl(endpoint), true, JsonBody(body));
    co_return _processResponse(response);
}

QCoro::Task<QJsonObject> SyncApi::putRecord(QString endpoint, QString id, OrderedJson body)
{
    const ApiResponse response =
            co_await ApiClient::put(endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(id), JsonBody(body));
    co_return _processResponse(response);
}

QCoro::Task<QJsonObject> SyncApi::deleteRecord(QString endpoint, QString id)
{
    co_return (co_await deleteRecordWithStatus(endpoint, id)).second;
}

QCoro::Task<std::pair<int, QJsonObject>> SyncApi::deleteRecordWithStatus(QString endpoint, QString id)
{
    const ApiResponse response = co_await ApiClient::del(endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(id));
    co_return std::pair{response.statusCode, _processResponse(response)};
}

QCoro::Task<QJsonObject> SyncApi::pushLedger(QList<Payload> entries)
{
    QList<OrderedJson> list;
    for (const Payload &entry : entries)
        list.append(entry.toOrderedJson());
    OrderedJson body;
    body.add(QStringLiteral("entries"), list);
    const ApiResponse response = co_await ApiClient::post(endpointUrl(QStringLiteral("sync/push")), true, JsonBody(body));
    co_return _processResponse(response);
}

QCoro::Task<QJsonObject> SyncApi::getDelta(QString endpoint, std::optional<QString> cursor)
{
    QString url = endpointUrl(endpoint);
    // The cursor goes back exactly as the backend wrote it: ":" as "%3A" and
    // "+" as "%2B", which a query builder would leave as they are.
    if (cursor && !cursor->isEmpty())
        url += QStringLiteral("?last_synced_at=") + QString::fromLatin1(QUrl::toPercentEncoding(*cursor));
    const ApiResponse response = co_await ApiClient::get(url);
    co_return _processResponse(response);
}

QCoro::Task<std::optional<QString>> SyncApi::uploadMedia(QString filePath)
{
    try {
        const ApiResponse response =
                co_await ApiClient::multipartPost(endpointUrl(QStringLiteral("business/media/upload")), filePath);
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        const QJsonObject reply = document.object();
        if (!document.isObject() || reply.value(QStringLiteral("status")).toString() != QStringLiteral("success"))
            co_return std::nullopt;
        const QJsonValue url = reply.value(QStringLiteral("url"));
        if (!url.isString())
            co_return std::nullopt;
        co_return url.toString();
    } catch (...) {
        // Never raised: the caller treats every failure as "no address".
        co_return std::nullopt;
    }
}
