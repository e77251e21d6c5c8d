#pragma once

#include "api/ApiResult.h"
#include "core/JsonWriter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

#include "net/ApiClient.h"

// What the create-business form sends. Optional values left empty are left
// out of the body, not sent as null.
struct CreateTenantRequest
{
    QString businessName;
    QString subdomain;
    std::optional<QString> defaultCurrency;
    QString locationName;
    QString address;
    QString formattedAddress;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<qint64> cityId;
    std::optional<QString> countryId;
    std::optional<QString> state;
    std::optional<QString> city;
    QString phone;
};

// What the backend answers a business it created: either may be missing.
struct CreatedBusiness
{
    std::optional<QString> businessId; // as text, whether sent as text or number
    std::optional<QString> accessToken; // of "data", else of the reply
};

// The business endpoints, shared by the sync services and the business,
// inventory, checkout and finance screens. Replies are the decoded body
// whatever the HTTP status; an undecodable body gives {"status": "error",
// "message": "Invalid response format"}. Every operation but getMemberships
// raises ReplyFormatError when the body is JSON but not an object, and
// every operation raises NetworkError when its request cannot be sent.
class BusinessApi
{
public:
    static QCoro::Task<QJsonObject> uploadMedia(QString filePath);
    // A bare array, or an envelope whose "data" is the array.
    static QCoro::Task<QJsonValue> getMemberships();
    // Without an id the body is {} (personal mode).
    static QCoro::Task<QJsonObject> switchBusiness(std::optional<QString> businessId);
    static QCoro::Task<QJsonObject> createTenant(CreateTenantRequest request);
    static QCoro::Task<QJsonObject> getSettings();
    static QCoro::Task<QJsonObject> updateSettings(OrderedJson settings);
    // Needs no sign-in: sent without a token.
    static QCoro::Task<QJsonObject> getCurrencies();
    static QCoro::Task<QJsonObject> getListing(QString listingId);
    static QCoro::Task<QJsonObject> getLocations();
    static QCoro::Task<QJsonObject> getWholesalePortal();
    static QCoro::Task<QJsonObject> updateWholesaleSettings(bool enabled, QString terms, qint64 minOrderAmount);
    static QCoro::Task<QJsonObject> regenerateWholesalePortal();

    // The same operations as their callers read them (see ApiResult). A body
    // the family could not decode is a refusal with its text ("Invalid
    // response format"); a request not sent or a reply that is no object, a
    // failure.

    // The stored file's address ("url" of the reply; empty when it gave none).
    static QCoro::Task<ApiResult<QString>> uploadedUrl(QString filePath);
    // The address of the stored file, or nothing: only a 200 whose "status"
    // is "success" and whose "url" is text gives one. Never raises.
    static QCoro::Task<std::optional<QString>> storedFileUrl(QString filePath);
    // The new session token ("access_token"; empty when the reply has none).
    // A "message" or token that is not text fails.
    static QCoro::Task<ApiResult<QString>> switchTo(std::optional<QString> businessId);
    // A refusal carries the backend's "code" ("EMAIL_NOT_VERIFIED"). A
    // "message" or token that is not text fails.
    static QCoro::Task<ApiResult<CreatedBusiness>> create(CreateTenantRequest request);
    // The settings record ("data" as an object).
    static QCoro::Task<ApiResult<QVariantMap>> settings();
    static QCoro::Task<ApiResult<bool>> saveSettings(OrderedJson settings);
    // The currencies as sent; none when "data" is absent or null, a failure
    // when it is not a list.
    static QCoro::Task<ApiResult<QVariantList>> currencies();
    // The listing record ("data" as an object).
    static QCoro::Task<ApiResult<QVariantMap>> listing(QString listingId);
    // The business's branches, a list as sent (none when "data" is no list).
    static QCoro::Task<ApiResult<QVariantList>> locations();
    // The wholesale portal record. A success without one is a refusal
    // without a message.
    static QCoro::Task<ApiResult<QVariantMap>> wholesalePortal();
    static QCoro::Task<ApiResult<bool>> saveWholesale(bool enabled, QString terms, qint64 minOrderAmount);
    static QCoro::Task<ApiResult<bool>> regenerateWholesale();

    // The business family's decoding: the body's JSON value, or the fixed
    // error object when it cannot be decoded.
    static QJsonValue _processResponse(const ApiResponse &response);

    // The create-business body with its keys in order (6 to 13 of them).
    static OrderedJson createTenantBody(const CreateTenantRequest &request);

private:
    static QJsonObject objectOf(const ApiResponse &response);
};
