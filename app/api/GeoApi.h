#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The backend's geography lists and its estimate of where the caller's network
// address is. Plain GETs without a token: these serve signed-out screens too.
// The list and estimate operations never raise; a failure of any kind gives an
// empty list or no estimate.
class GeoApi
{
public:
    static QCoro::Task<QVariantList> getCountries();
    // Without an id (none or empty) the request goes out without a query.
    static QCoro::Task<QVariantList> getStates(std::optional<QString> countryId);
    static QCoro::Task<QVariantList> getCities(std::optional<QString> stateId);
    static QCoro::Task<std::optional<QVariantMap>> detectLocationByIp();

    // The estimate's "data" object, or none when the backend gave no estimate.
    // Unlike detectLocationByIp() it raises when the request fails, times out
    // or its body is not JSON, for callers that log why.
    static QCoro::Task<std::optional<QVariantMap>> fetchIpEstimate();

    static constexpr std::chrono::seconds ipLookupTimeout{5};
};
