/*
 * Fetches the geography lists and a location estimate from the IP address, using plain GET
 * requests of its own. get turns an HTTP reply into a Reply and throws when there is none or its
 * body is not JSON. list and detectLocationByIp turn such an exception into an empty result, while
 * fetchIpEstimate lets it through to the caller. Only the IP lookup has a time limit.
 */
#include "account/GeoApi.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "net/Network.h"
#include "net/AppConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace {

// The envelope is empty for a JSON body that is not an object, such as a list; isObject tells that
// case from a real empty object.
struct Reply
{
    int status = 0;
    QJsonObject envelope;
    bool isObject = false;
};

// Watches over one request. The QPointer becomes null once the reply is deleted, so a watcher that
// wakes after get has finished does nothing. The flag is shared because either coroutine may end
// first.
QCoro::Task<> abortWhenLate(QPointer<QNetworkReply> reply, std::chrono::milliseconds limit,
                            std::shared_ptr<bool> timedOut)
{
    co_await Clock::instance().sleep(limit);
    if (reply && reply->isRunning()) {
        *timedOut = true;
        // The flag must be set before this call: abort makes the reply emit finished, which can
        // resume get at once.
        reply->abort();
    }
}

// One plain GET below the API root. Raises when no HTTP reply came back (or
// none within the time limit) and when the body is not JSON.
QCoro::Task<Reply> get(QString path, QUrlQuery query = {},
                       std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    QUrl url(AppConfig::apiUrl() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    // The coroutine may be resumed from the reply's own finished signal, where deleting the reply
    // directly is not allowed; deleteLater waits for the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network().get(QNetworkRequest(url)), [](QNetworkReply *r) { r->deleteLater(); });
    const auto timedOut = std::make_shared<bool>(false);
    if (timeout)
        runDetached(abortWhenLate(reply.get(), *timeout, timedOut), QStringLiteral("Geography time-out"));
    co_await reply.get();
    // Tested first because an aborted reply may already have a status and part of its body.
    if (*timedOut)
        throw std::runtime_error("no reply within the time limit");
    // An HTTP error such as 404 has a status and goes on to the parser. Only a request that got no
    // HTTP response throws here.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw std::runtime_error(reply->errorString().toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    co_return Reply{status.toInt(), document.object(), document.isObject()};
}

// Success is stated twice and both must agree: a reply with HTTP status 200 and "status": "error"
// in its envelope is refused.
bool isSuccess(const Reply &reply)
{
    return reply.status == 200 && reply.isObject
        && reply.envelope.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

// The "data" list of a successful envelope when every entry is an object.
QCoro::Task<QVariantList> list(QString path, QUrlQuery query = {})
{
    try {
        const Reply reply = co_await get(path, query);
        const QJsonValue data = reply.envelope.value(QStringLiteral("data"));
        if (!isSuccess(reply) || !data.isArray())
            co_return QVariantList{};
        const QJsonArray entries = data.toArray();
        // One entry of another type discards the whole list and not just that entry, so callers
        // can read each entry they get as a map.
        for (const QJsonValue &entry : entries) {
            if (!entry.isObject())
                co_return QVariantList{};
        }
        co_return entries.toVariantList();
    } catch (const std::exception &) {
        // To the caller a failed request looks the same as a list without entries.
        co_return QVariantList{};
    }
}

// A missing or empty id adds no parameter, so the request goes out without a filter.
QUrlQuery optionalQuery(const QString &key, const std::optional<QString> &id)
{
    QUrlQuery query;
    if (id && !id->isEmpty())
        query.addQueryItem(key, *id);
    return query;
}

} // namespace

QCoro::Task<QVariantList> GeoApi::getCountries()
{
    return list(QStringLiteral("/geo/countries"));
}

QCoro::Task<QVariantList> GeoApi::getStates(std::optional<QString> countryId)
{
    // list takes its arguments by value, so the query built here need not outlive this call.
    return list(QStringLiteral("/geo/states"), optionalQuery(QStringLiteral("country_id"), countryId));
}

QCoro::Task<QVariantList> GeoApi::getCities(std::optional<QString> stateId)
{
    return list(QStringLiteral("/geo/cities"), optionalQuery(QStringLiteral("state_id"), stateId));
}

QCoro::Task<std::optional<QVariantMap>> GeoApi::fetchIpEstimate()
{
    const Reply reply = co_await get(QStringLiteral("/geo/detect-ip"), {}, ipLookupTimeout);
    const QJsonValue data = reply.envelope.value(QStringLiteral("data"));
    // A refused answer gives nullopt, while a missing or late one has already thrown in get; a
    // caller can tell the two apart.
    if (!isSuccess(reply) || !data.isObject())
        co_return std::nullopt;
    co_return data.toObject().toVariantMap();
}

QCoro::Task<std::optional<QVariantMap>> GeoApi::detectLocationByIp()
{
    try {
        co_return co_await fetchIpEstimate();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}
