/*
 * Sends the staff and branch requests and returns what came back as a TeamReply, whatever the
 * status. Each request method joins the API base URL and a path, awaits ApiClient and passes the
 * response through read(), which decodes it under one shared policy. locations() goes a step
 * further: it awaits getLocations() and narrows the reply to a list of records, a refusal or a
 * failure. No state is kept between calls.
 */
#include "api/TeamApi.h"

#include "api/ApiReplies.h"
#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QJsonArray>

namespace {

// Every status decoded: the callers tell accepted, refused and failed
// replies apart by status. A body that is not a JSON object is the error map,
// so a refusal always has a text to show.
const ReplyPolicy &teamPolicy()
{
    static const ReplyPolicy policy{
            .family = QStringLiteral("staff and branches"),
            .undecodable = ReplyPolicy::Undecodable::ErrorMap,
            .undecodableText = QStringLiteral("Invalid response format"),
            .nonObject = ReplyPolicy::NonObject::AsUndecodable,
            .addStatusCode = true,
            .success = ReplyPolicy::Success::CallerDecides,
            .logsUndecodable = false,
    };
    return policy;
}

QString url(const QString &path)
{
    return AppConfig::apiUrl() + path;
}

TeamReply read(const ApiResponse &response)
{
    TeamReply reply;
    reply.statusCode = response.statusCode;
    const DecodedReply decoded = ReplyDecoder::decode(teamPolicy(), response);
    reply.map = decoded.map;
    reply.decoded = decoded.decoded;
    reply.bodyText = QString::fromUtf8(response.body);
    return reply;
}

} // namespace

QString TeamReply::messageOr(const QString &fallback) const
{
    // The decoded flag is tested along with the type, so text from an error map is not mistaken
    // for the backend's own message. A message that is a number, null or only blanks gives the
    // fallback. Trimming serves the test alone: " Saved " is returned with its spaces.
    const QVariant message = map.value(QStringLiteral("message"));
    if (decoded && message.typeId() == QMetaType::QString && !message.toString().trimmed().isEmpty())
        return message.toString();
    return fallback;
}

// The arguments are taken by value because the coroutine outlives the call: its frame keeps the
// copies while the request is awaited.
QCoro::Task<TeamReply> TeamApi::inviteStaff(QString email, QString role, QStringList permissions)
{
    OrderedJson body;
    body.add(QStringLiteral("user_email"), email);
    body.add(QStringLiteral("role"), role);
    body.add(QStringLiteral("permissions"), QJsonArray::fromStringList(permissions));
    co_return read(co_await ApiClient::post(url(QStringLiteral("/staff")), true, JsonBody(body)));
}

QCoro::Task<TeamReply> TeamApi::resendInvite(QString email)
{
    OrderedJson body;
    body.add(QStringLiteral("user_email"), email);
    co_return read(co_await ApiClient::post(url(QStringLiteral("/staff/resend")), true, JsonBody(body)));
}

QCoro::Task<TeamReply> TeamApi::getLocations()
{
    co_return read(co_await ApiClient::get(url(QStringLiteral("/locations"))));
}

QCoro::Task<TeamReply> TeamApi::createLocation(OrderedJson body)
{
    co_return read(co_await ApiClient::post(url(QStringLiteral("/locations")), true, JsonBody(body)));
}

QCoro::Task<TeamReply> TeamApi::updateLocation(QString id, OrderedJson body)
{
    co_return read(co_await ApiClient::put(url(QStringLiteral("/locations/") + ApiClient::pathSegment(id)),
                                           JsonBody(body)));
}

QCoro::Task<TeamReply> TeamApi::deleteLocation(QString id)
{
    co_return read(co_await ApiClient::del(url(QStringLiteral("/locations/") + ApiClient::pathSegment(id))));
}

QCoro::Task<ApiResult<QVariantList>> TeamApi::locations()
{
    const ApiResult<TeamReply> reply = co_await ApiReplies::fetched(getLocations());
    if (!reply.ok())
        co_return ApiResult<QVariantList>::sameAs(reply);
    // Only an exact 200 goes on, so even a 204 is a refusal. The empty fallback leaves the choice
    // of a text to the caller.
    if (reply.value().statusCode != 200)
        co_return ApiResult<QVariantList>::refusal(reply.value().statusCode, reply.value().messageOr(QString()));
    // A 200 whose body cannot be read as records becomes a refusal with that status and no text.
    // That keeps failed() for requests that got no answer, the case passed on above.
    const ApiResult<QVariantList> records = ApiReplies::records(ApiReplies::read(reply.value().map));
    if (records.failed())
        co_return ApiResult<QVariantList>::refusal(reply.value().statusCode, QString());
    co_return records;
}
