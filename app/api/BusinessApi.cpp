/*
 * Sends the business requests and offers their answers at two levels. The lower methods build a
 * URL and body, await ApiClient and return the decoded JSON, raising when an object was required
 * and something else came. The upper ones await those and turn the reply, or what was raised, into
 * an ApiResult, mostly through ApiReplies. switchTo() and create() read the reply themselves
 * because they need fields outside "data", and storedFileUrl() goes to ApiClient directly.
 * Coroutine arguments are taken by value so that they live in the coroutine's frame while it is
 * suspended.
 */
#include "api/BusinessApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace {

QString url(const char *path) { return AppConfig::apiUrl() + QLatin1StringView(path); }

// An optional text field: absent and null read as none; another kind raises.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The error names the key, and the callers that catch it pass that text on as a failure.
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    return value.toString();
}

// A business id as text, whether the backend sent it as a text or a number.
std::optional<QString> idText(const QJsonValue &value)
{
    // An empty text counts as no id, the same as an absent one.
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
    // Goes through an integer because formatting the double directly would shorten long ids:
    // 1234567 would become "1.23457e+06".
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

const QString kSuccess = QStringLiteral("success");

// A "status" that is absent or not a text reads as empty, so it never counts as success.
bool succeeded(const QJsonObject &reply) { return reply.value(QLatin1String("status")).toString() == kSuccess; }

// Accepted or not; what it carried besides is not read.
QCoro::Task<ApiResult<bool>> done(QCoro::Task<QJsonObject> call)
{
    // No policy is given, so any decoded object without a success status arrives as a refusal.
    // Only what the call raises arrives as a failure.
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(std::move(call));
    if (!answer.ok())
        co_return ApiResult<bool>::sameAs(answer);
    co_return ApiResult<bool>::success(true);
}

// The business family: the decoded body whatever the status, without
// "statusCode"; an undecodable body is the fixed error object; JSON that is
// not an object is handed on (memberships) or refused by the operation.
const ReplyPolicy &businessPolicy()
{
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid. With no status code added, refusals read from these replies carry status 0.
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

QJsonValue BusinessApi::_processResponse(const ApiResponse &response)
{
    const DecodedReply decoded = ReplyDecoder::decode(businessPolicy(), response);
    // A valid decoded value is handed on whatever its JSON kind, which is how a bare list can
    // reach getMemberships(). Otherwise the decoder's map is used, so that path always gives an
    // object.
    if (decoded.decoded && decoded.value.isValid())
        return QJsonValue::fromVariant(decoded.value);
    return QJsonObject::fromVariantMap(decoded.map);
}

QJsonObject BusinessApi::objectOf(const ApiResponse &response)
{
    const QJsonValue value = _processResponse(response);
    // Stops lists, texts and numbers only. The error object for an undecodable body is itself an
    // object, so it passes and is recognised later by its lack of a success status.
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
    // Skips objectOf() on purpose: a reply that is a plain list must reach the caller instead of
    // raising.
    co_return _processResponse(co_await ApiClient::get(AppConfig::businessMembershipsEndpoint()));
}

QCoro::Task<QJsonObject> BusinessApi::switchBusiness(std::optional<QString> businessId)
{
    OrderedJson body;
    // With no id the key is left out altogether; it is not sent as null or as an empty text.
    if (businessId)
        body.add(QStringLiteral("business_id"), *businessId);
    co_return objectOf(co_await ApiClient::post(AppConfig::businessSwitchEndpoint(), true, JsonBody(body)));
}

OrderedJson BusinessApi::createTenantBody(const CreateTenantRequest &r)
{
    // Required fields are added even when empty, while an optional one is added only when it holds
    // a value. A set optional is sent as it is, so a latitude of 0 or an empty city still goes
    // out.
    OrderedJson body;
    body.add(QStringLiteral("business_name"), r.businessName).add(QStringLiteral("subdomain"), r.subdomain);
    if (r.defaultCurrency)
        body.add(QStringLiteral("default_currency"), *r.defaultCurrency);
    body.add(QStringLiteral("location_name"), r.locationName)
        .add(QStringLiteral("address"), r.address)
        .add(QStringLiteral("formatted_address"), r.formattedAddress);
    if (r.latitude)
        body.add(QStringLiteral("latitude"), *r.latitude);
    if (r.longitude)
        body.add(QStringLiteral("longitude"), *r.longitude);
    if (r.cityId)
        body.add(QStringLiteral("city_id"), *r.cityId);
    if (r.countryId)
        body.add(QStringLiteral("country_id"), *r.countryId);
    if (r.state)
        body.add(QStringLiteral("state"), *r.state);
    if (r.city)
        body.add(QStringLiteral("city"), *r.city);
    body.add(QStringLiteral("phone"), r.phone);
    return body;
}

QCoro::Task<QJsonObject> BusinessApi::createTenant(CreateTenantRequest request)
{
    // businessEndpoint() keeps its trailing "/", which the backend routes on.
    co_return objectOf(
        co_await ApiClient::post(AppConfig::businessEndpoint(), true, JsonBody(createTenantBody(request))));
}

QCoro::Task<QJsonObject> BusinessApi::getSettings()
{
    co_return objectOf(co_await ApiClient::get(url("/business/settings")));
}

QCoro::Task<QJsonObject> BusinessApi::updateSettings(OrderedJson settings)
{
    co_return objectOf(co_await ApiClient::put(url("/business/settings"), JsonBody(settings)));
}

QCoro::Task<QJsonObject> BusinessApi::getCurrencies()
{
    co_return objectOf(co_await ApiClient::get(url("/business/currencies"), false));
}

QCoro::Task<QJsonObject> BusinessApi::getListing(QString listingId)
{
    co_return objectOf(co_await ApiClient::get(url("/listings/") + ApiClient::pathSegment(listingId)));
}

QCoro::Task<QJsonObject> BusinessApi::getLocations() { co_return objectOf(co_await ApiClient::get(url("/locations"))); }

QCoro::Task<QJsonObject> BusinessApi::getWholesalePortal()
{
    co_return objectOf(co_await ApiClient::get(url("/business/wholesale-portal")));
}

QCoro::Task<QJsonObject> BusinessApi::updateWholesaleSettings(bool enabled, QString terms, qint64 minOrderAmount)
{
    OrderedJson body;
    // All three settings go out together, so a caller changing one must also pass the current
    // values of the other two.
    body.add(QStringLiteral("wholesale_enabled"), enabled)
        .add(QStringLiteral("wholesale_terms"), terms)
        .add(QStringLiteral("wholesale_min_order_amount"), minOrderAmount);
    co_return objectOf(co_await ApiClient::patch(url("/business/wholesale-portal/settings"), JsonBody(body)));
}

QCoro::Task<QJsonObject> BusinessApi::regenerateWholesalePortal()
{
    // The request has no parameters, but an empty JSON body is still passed.
    co_return objectOf(
        co_await ApiClient::post(url("/business/wholesale-portal/regenerate"), true, JsonBody(OrderedJson())));
}

QCoro::Task<ApiResult<QString>> BusinessApi::uploadedUrl(QString filePath)
{
    // fetched() keeps the whole reply, where settle() would keep only its "data". The address sits
    // beside "data", at the top level.
    const ApiResult<QJsonObject> reply = co_await ApiReplies::fetched(uploadMedia(std::move(filePath)));
    if (!reply.ok())
        co_return ApiResult<QString>::sameAs(reply);
    // Used only for its verdict on the status; the value it carries is not read.
    const ApiResult<QVariant> answer = ApiReplies::read(reply.value().toVariantMap());
    if (!answer.ok())
        co_return ApiResult<QString>::sameAs(answer);
    // A successful reply without a text "url" still gives a success, with an empty address, so
    // callers should check for that.
    co_return ApiResult<QString>::success(reply.value().value(QStringLiteral("url")).toString());
}

QCoro::Task<std::optional<QString>> BusinessApi::storedFileUrl(QString filePath)
{
    try {
        const ApiResponse response = co_await ApiClient::multipartPost(url("/business/media/upload"), filePath);
        // Stricter than uploadedUrl(): any status but 200 ends here, even another 2xx, and the
        // body is not looked at.
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        const QJsonObject reply = document.object();
        // A body that is not valid JSON gives a null document, which fails isObject(), so no
        // separate parse check is needed.
        if (!document.isObject() || !succeeded(reply))
            co_return std::nullopt;
        const QJsonValue address = reply.value(QStringLiteral("url"));
        // A missing or non-text address gives no value, but an empty text is returned as it is.
        if (!address.isString())
            co_return std::nullopt;
        co_return address.toString();
    } catch (...) {
        // Never raised: the caller treats every failure as "no address".
        co_return std::nullopt;
    }
}

QCoro::Task<ApiResult<QString>> BusinessApi::switchTo(std::optional<QString> businessId)
{
    try {
        const QJsonObject reply = co_await switchBusiness(std::move(businessId));
        // Read before the status is checked, so a "message" of another kind raises and makes the
        // call a failure whatever the status says.
        const std::optional<QString> message = optionalText(reply, QStringLiteral("message"));
        if (!succeeded(reply))
            co_return ApiResult<QString>::refusal(0, message.value_or(QString()));
        // A success without a token gives an empty text, so callers must test for it before
        // storing the value.
        co_return ApiResult<QString>::success(optionalText(reply, QStringLiteral("access_token")).value_or(QString()));
    } catch (const std::exception &error) {
        co_return ApiResult<QString>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<CreatedBusiness>> BusinessApi::create(CreateTenantRequest request)
{
    try {
        const QJsonObject reply = co_await createTenant(std::move(request));
        if (succeeded(reply)) {
            // A "data" that is absent or not an object becomes an empty object. The result is then
            // still a success, with no business id and the token looked up in the reply itself.
            const QJsonObject data = reply.value(QLatin1String("data")).toObject();
            CreatedBusiness created;
            created.businessId = idText(data.value(QLatin1String("business_id")));
            created.accessToken = optionalText(data, QStringLiteral("access_token"));
            // The token inside "data" wins; the top level is tried only when that one is absent or
            // null. An empty text inside "data" counts as present and stops the search.
            if (!created.accessToken)
                created.accessToken = optionalText(reply, QStringLiteral("access_token"));
            co_return ApiResult<CreatedBusiness>::success(created);
        }
        const QString code = reply.value(QLatin1String("code")).toString();
        // Returns before "message" is read: callers tell this case by its code, and a message of
        // the wrong kind cannot turn it into a failure.
        if (code == QLatin1String("EMAIL_NOT_VERIFIED"))
            co_return ApiResult<CreatedBusiness>::refusal(0, QString(), code);
        co_return ApiResult<CreatedBusiness>::refusal(
            0, optionalText(reply, QStringLiteral("message")).value_or(QString()), code);
    } catch (const std::exception &error) {
        co_return ApiResult<CreatedBusiness>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<QVariantMap>> BusinessApi::settings()
{
    // object() makes a success whose "data" is missing or not an object into a failure, so a
    // success here always holds a map.
    co_return ApiReplies::object(co_await ApiReplies::settle(getSettings()));
}

QCoro::Task<ApiResult<bool>> BusinessApi::saveSettings(OrderedJson settings)
{
    // Not a coroutine itself: it returns the task of done(). The settings are moved into
    // updateSettings()'s own parameter, so nothing refers to this function's arguments after it
    // returns.
    return done(updateSettings(std::move(settings)));
}

QCoro::Task<ApiResult<QVariantList>> BusinessApi::currencies()
{
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(getCurrencies());
    // list() would quietly turn a text or an object into an empty list, so those are failed first.
    // Absent or null "data" is let through and gives an empty list.
    if (answer.ok() && answer.value().isValid() && !answer.value().isNull()
        && answer.value().typeId() != QMetaType::QVariantList)
        co_return ApiResult<QVariantList>::failure(QStringLiteral("\"data\" is not a list"));
    co_return ApiReplies::list(answer);
}

QCoro::Task<ApiResult<QVariantMap>> BusinessApi::listing(QString listingId)
{
    co_return ApiReplies::object(co_await ApiReplies::settle(getListing(std::move(listingId))));
}

QCoro::Task<ApiResult<QVariantList>> BusinessApi::locations()
{
    // More lenient than currencies(): "data" of any other kind reads as no locations, not as a
    // failure.
    co_return ApiReplies::list(co_await ApiReplies::settle(getLocations()));
}

QCoro::Task<ApiResult<QVariantMap>> BusinessApi::wholesalePortal()
{
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(getWholesalePortal());
    // A success without an object is reported as a refusal with no message, where object() would
    // call it a failure. Callers can thus tell an answer without a portal from a broken request,
    // and messageOr() gives their own text.
    if (answer.ok() && answer.value().typeId() != QMetaType::QVariantMap)
        co_return ApiResult<QVariantMap>::refusal(0, QString());
    co_return ApiReplies::object(answer);
}

QCoro::Task<ApiResult<bool>> BusinessApi::saveWholesale(bool enabled, QString terms, qint64 minOrderAmount)
{
    return done(updateWholesaleSettings(enabled, std::move(terms), minOrderAmount));
}

// Reports only whether the request was accepted. The new portal data has to be fetched with
// wholesalePortal().
QCoro::Task<ApiResult<bool>> BusinessApi::regenerateWholesale() { return done(regenerateWholesalePortal()); }
