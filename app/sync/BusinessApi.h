#pragma once

#include "sync/Payload.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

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
    static QCoro::Task<QJsonObject> updateSettings(Payload settings);
    // Needs no sign-in: sent without a token.
    static QCoro::Task<QJsonObject> getCurrencies();
    static QCoro::Task<QJsonObject> getListing(QString listingId);
    static QCoro::Task<QJsonObject> getLocations();
    static QCoro::Task<QJsonObject> getWholesalePortal();
    static QCoro::Task<QJsonObject> updateWholesaleSettings(bool enabled, QString terms, qint64 minOrderAmount);
    static QCoro::Task<QJsonObject> regenerateWholesalePortal();

    // The business family's decoding: the body's JSON value, or the fixed
    // error object when it cannot be decoded.
    static QJsonValue _processResponse(const ApiResponse &response);

    // The create-business body with its keys in order (6 to 13 of them).
    static Payload createTenantBody(const CreateTenantRequest &request);

private:
    static QJsonObject objectOf(const ApiResponse &response);
};
