/*
 * Calls the backend's /kyc endpoints and hands each reply back as a QVariantMap. Both requests
 * take the same path: await ApiClient, check the status code, decode the body. A status that is
 * not accepted, or a body that is not a JSON object, becomes a KycError thrown to whoever awaits
 * the task.
 */
#include "account/KycApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

QVariantMap decodeObject(const ApiResponse &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw KycError(QStringLiteral("Invalid response format"));
    return document.object().toVariantMap();
}

} // namespace

KycError::KycError(const QString &message)
    : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString())
{
}

QString KycApi::baseUrl()
{
    return AppConfig::apiUrl() + QLatin1String("/kyc");
}

QCoro::Task<QVariantMap> KycApi::getKycStatus()
{
    const ApiResponse response = co_await ApiClient::get(baseUrl() + QLatin1String("/status"));
    if (response.statusCode != 200)
        throw KycError(QStringLiteral("Failed to fetch KYC status"));
    co_return decodeObject(response);
}

QCoro::Task<QVariantMap> KycApi::initiateVerification()
{
    const QString type = QStringLiteral("user");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), type);
    const QString url = baseUrl() + QLatin1String("/verify?") + query.toString(QUrl::FullyEncoded);
    const ApiResponse response
        = co_await ApiClient::post(url, true, JsonBody(QVariantMap{{QStringLiteral("type"), type}}));
    // A 400 goes on to the decoder too, so the caller receives its body as a normal map and has to
    // tell a refusal from a success by the content.
    if (response.statusCode != 200 && response.statusCode != 400)
        throw KycError(QStringLiteral("Failed to initiate KYC"));
    co_return decodeObject(response);
}
