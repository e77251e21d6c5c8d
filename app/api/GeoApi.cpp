#include "api/GeoApi.h"

#include "net/AppConfig.h"
#include "net/Http.h"
#include "net/ReplyDecoder.h"

#include <QUrl>
#include <QUrlQuery>

#include <exception>

namespace {

// The geography family: plain requests without a token. A body that is not a
// JSON object raises (the IP lookup logs why; the lists swallow it); only a
// 200 whose "status" is "success" is a success.
const ReplyPolicy &policy()
{
    static const ReplyPolicy geoPolicy{
        .family = QStringLiteral("geography"),
        .undecodable = ReplyPolicy::Undecodable::Raise,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
        .logsUndecodable = false,
    };
    return geoPolicy;
}

// One plain GET below the API root, decoded. Raises when no complete reply came
// back (or none within the limits) and when the body is not a JSON object.
QCoro::Task<DecodedReply> get(QString path, QUrlQuery query, HttpOptions options)
{
    QUrl url(AppConfig::apiUrl() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    const HttpReply reply = co_await Http::get(url, options);
    co_return ReplyDecoder::decode(policy(), reply);
}

bool isSuccess(const DecodedReply &reply)
{
    return reply.statusCode == 200 && reply.success;
}

// The "data" list of a successful envelope when every entry is an object.
QCoro::Task<QVariantList> list(QString path, QUrlQuery query = {})
{
    try {
        const DecodedReply reply = co_await get(path, query, HttpOptions{});
        if (!isSuccess(reply))
            co_return QVariantList{};
        QVariantList entries;
        for (const QVariantMap &entry : ReplyReader(reply.map).objects(QStringLiteral("data")))
            entries.append(entry);
        co_return entries;
    } catch (const std::exception &) {
        co_return QVariantList{};
    }
}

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
    return list(QStringLiteral("/geo/states"), optionalQuery(QStringLiteral("country_id"), countryId));
}

QCoro::Task<QVariantList> GeoApi::getCities(std::optional<QString> stateId)
{
    return list(QStringLiteral("/geo/cities"), optionalQuery(QStringLiteral("state_id"), stateId));
}

QCoro::Task<std::optional<QVariantMap>> GeoApi::fetchIpEstimate()
{
    HttpOptions options;
    options.idleTimeout = ipLookupTimeout;
    options.totalTimeout = ipLookupTimeout;
    const DecodedReply reply = co_await get(QStringLiteral("/geo/detect-ip"), {}, options);
    const QVariant data = reply.map.value(QStringLiteral("data"));
    if (!isSuccess(reply) || data.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return data.toMap();
}

QCoro::Task<std::optional<QVariantMap>> GeoApi::detectLocationByIp()
{
    try {
        co_return co_await fetchIpEstimate();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}
