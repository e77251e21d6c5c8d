/*
 * Builds the address and JSON body of three customer requests and returns each reply undecoded,
 * leaving status and content to the caller.
 */
#include "sync/CustomerApi.h"

#include "net/AppConfig.h"

#include <QUrl>

QCoro::Task<ApiResponse> CustomerApi::syncCustomers(OrderedJson body)
{
    co_return co_await ApiClient::post(AppConfig::apiUrl() + QStringLiteral("/business-customers/sync"), true,
                                       JsonBody(body));
}

QCoro::Task<ApiResponse> CustomerApi::addRegisteredUser(QString userId)
{
    OrderedJson body;
    body.add(QStringLiteral("user_id"), userId);
    co_return co_await ApiClient::post(AppConfig::apiUrl() + QStringLiteral("/business-customers/add_registered"),
                                       true, JsonBody(body));
}

// Trimming comes before encoding, or outer spaces would be sent as %20. Encoding keeps the text
// inside one parameter: " a&b " becomes "a%26b".
QCoro::Task<ApiResponse> CustomerApi::searchUsers(QString query)
{
    co_return co_await ApiClient::get(AppConfig::apiUrl() + QStringLiteral("/business-customers/search?query=")
                                      + QString::fromLatin1(QUrl::toPercentEncoding(query.trimmed())));
}
