/*
 * Turns each business operation into one HTTP request and its reply into JSON. Requests go out
 * through ApiClient, and the replies pass through _processResponse, which applies the shared
 * decoding policy. Operations that promise an object add the check in objectOf; getMemberships
 * skips it because its reply may be a bare array. The HTTP status is not handed back, so callers
 * have to read the outcome from the body. The class holds no state, and the coroutines take their
 * arguments by value so that these outlive a suspension.
 */
#include "sync/BusinessApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"
#include "sync/SyncSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The path is read as Latin-1 and appended as it stands, so it must start with its own slash and
// any variable part must be encoded by the caller.
QString url(const char *path)
{
    return AppConfig::apiUrl() + QLatin1StringView(path);
}

} // namespace

namespace {

// The business family: the decoded body whatever the status, without
// "statusCode"; an undecodable body is the fixed error object; JSON that is
// not an object is handed on (memberships) or refused by the operation.
const ReplyPolicy &businessPolicy()
{
    static const ReplyPolicy policy{
            .family = QStringLiteral("business"),
            .undecodable = ReplyPolicy::Undecodable::ErrorMap,
            .undecodableText = QStringLiteral("Invalid response format"),
            .nonObject = ReplyPolicy::NonObject::PassThrough,
            .addStatusCode = false,
            .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

} // namespace

// Prefers the decoded value, which can be an array or another non-object, and falls back to the
// map otherwise. The fallback is what delivers the fixed error object for an undecodable body.
QJsonValue BusinessApi::_processResponse(const ApiResponse &response)
{
    const DecodedReply decoded = ReplyDecoder::decode(businessPolicy(), response);
    if (decoded.decoded && decoded.value.isValid())
        return QJsonValue::fromVariant(decoded.value);
    return QJsonObject::fromVariantMap(decoded.map);
}

// The fixed error object for an undecodable body is itself an object, so it passes this check and
// is returned. Only valid JSON of another kind, such as an array, is raised as an error.
QJsonObject BusinessApi::objectOf(const ApiResponse &response)
{
    const QJsonValue value = _processResponse(response);
    if (!value.isObject())
        ReplyDecoder::raise(businessPolicy(), QStringLiteral("The business reply is not a JSON object"));
    return value.toObject();
}

QCoro::Task<QJsonObject> BusinessApi::uploadMedia(QString filePath)
{
    co_return objectOf(co_await ApiClient::multipartPost(url("/business/media/upload"), filePath));
}

QCoro::Task<QJsonValue> BusinessApi::getMemberships()
{
    co_return _processResponse(co_await ApiClient::get(AppConfig::businessMembershipsEndpoint()));
}

// Presence decides, not content: an empty string that is set is still sent as "business_id", while
// std::nullopt leaves the key out.
QCoro::Task<QJsonObject> BusinessApi::switchBusiness(std::optional<QString> businessId)
{
    OrderedJson body;
    if (businessId)
        body.add(QStringLiteral("business_id"), *businessId);
    co_return objectOf(co_await ApiClient::post(AppConfig::businessSwitchEndpoint(), true, JsonBody(body)));
}

Payload BusinessApi::createTenantBody(const CreateTenantRequest &r)
{
    Payload body;
    body.set(QStringLiteral("business_name"), r.businessName);
    body.set(QStringLiteral("subdomain"), r.subdomain);
    if (r.defaultCurrency)
        body.set(QStringLiteral("default_currency"), *r.defaultCurrency);
    body.set(QStringLiteral("location_name"), r.locationName);
    body.set(QStringLiteral("address"), r.address);
    body.set(QStringLiteral("formatted_address"), r.formattedAddress);
    if (r.latitude)
        body.set(QStringLiteral("latitude"), *r.latitude);
    if (r.longitude)
        body.set(QStringLiteral("longitude"), *r.longitude);
    if (r.cityId)
        body.set(QStringLiteral("city_id"), *r.cityId);
    if (r.countryId)
        body.set(QStringLiteral("country_id"), *r.countryId);
    if (r.state)
        body.set(QStringLiteral("state"), *r.state);
    if (r.city)
        body.set(QStringLiteral("city"), *r.city);
    body.set(QStringLiteral("phone"), r.phone);
    return body;
}

QCoro::Task<QJsonObject> BusinessApi::createTenant(CreateTenantRequest request)
{
    // businessEndpoint() keeps its trailing "/", which the backend routes on.
    co_return objectOf(co_await ApiClient::post(AppConfig::businessEndpoint(), true,
                                                JsonBody(createTenantBody(request).toOrderedJson())));
}

QCoro::Task<QJsonObject> BusinessApi::getSettings()
{
    co_return objectOf(co_await ApiClient::get(url("/business/settings")));
}

// Sends just what the caller put into the payload; nothing is added or checked here.
QCoro::Task<QJsonObject> BusinessApi::updateSettings(Payload settings)
{
    co_return objectOf(co_await ApiClient::put(url("/business/settings"), JsonBody(settings.toOrderedJson())));
}

QCoro::Task<QJsonObject> BusinessApi::getCurrencies()
{
    co_return objectOf(co_await ApiClient::get(url("/business/currencies"), false));
}

// The id goes through pathSegment because it becomes part of the path, unlike the fixed paths of
// the other operations.
QCoro::Task<QJsonObject> BusinessApi::getListing(QString listingId)
{
    co_return objectOf(co_await ApiClient::get(url("/listings/") + ApiClient::pathSegment(listingId)));
}

QCoro::Task<QJsonObject> BusinessApi::getLocations()
{
    co_return objectOf(co_await ApiClient::get(url("/locations")));
}

QCoro::Task<QJsonObject> BusinessApi::getWholesalePortal()
{
    co_return objectOf(co_await ApiClient::get(url("/business/wholesale-portal")));
}

// All three settings go out on each call, even if one changed, so the caller must pass the current
// values of the others as well.
QCoro::Task<QJsonObject> BusinessApi::updateWholesaleSettings(bool enabled, QString terms, qint64 minOrderAmount)
{
    OrderedJson body;
    body.add(QStringLiteral("wholesale_enabled"), enabled)
            .add(QStringLiteral("wholesale_terms"), terms)
            .add(QStringLiteral("wholesale_min_order_amount"), minOrderAmount);
    co_return objectOf(co_await ApiClient::patch(url("/business/wholesale-portal/settings"), JsonBody(body)));
}

// There is nothing to send, but the request still carries an empty JSON object as its body.
QCoro::Task<QJsonObject> BusinessApi::regenerateWholesalePortal()
{
    co_return objectOf(co_await ApiClient::post(url("/business/wholesale-portal/regenerate"), true,
                                                JsonBody(OrderedJson())));
}
