/*
 * Sends quote requests to the backend and decodes every reply with PaymentsApi's two decoders, so
 * both areas report an unreadable body alike. The lower layer builds a URL, awaits ApiClient and
 * returns a plain value or map. The upper layer runs one of those coroutines through
 * ApiReplies::settle, which yields an ApiResult, and the two list reads then narrow that to a
 * list. No state is kept between calls.
 */
#include "api/QuotesApi.h"

#include "api/ApiReplies.h"
#include "api/PaymentsApi.h"
#include "core/JsonWriter.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"

namespace {

QString api(const QString &path)
{
    return AppConfig::apiUrl() + path;
}

// The tail is appended as it stands, so it must bring its own slash: id 42 with "/reply" gives
// "/quotes/42/reply" after the API base.
QString quote(const QString &id, const char *tail)
{
    return api(QStringLiteral("/quotes/") + ApiClient::pathSegment(id) + QLatin1String(tail));
}

// No id names no quote: nothing to ask the backend.
QVariantMap noQuote()
{
    return QVariantMap{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("Quote not found")}};
}

} // namespace

QCoro::Task<QVariant> QuotesApi::getMyQuotes()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/quotes/my")), true);
    co_return PaymentsApi::processResponse(response);
}

QCoro::Task<QVariant> QuotesApi::getBusinessQuotes()
{
    const ApiResponse response = co_await ApiClient::get(api(QStringLiteral("/quotes/business")), true);
    co_return PaymentsApi::processResponse(response);
}

QCoro::Task<QVariantMap> QuotesApi::submitQuote(QString listingId, QString description)
{
    // OrderedJson sends "listing_id" first; a QVariantMap would sort its keys and put
    // "customer_notes" ahead.
    OrderedJson body;
    body.add(QStringLiteral("listing_id"), listingId).add(QStringLiteral("customer_notes"), description);
    const ApiResponse response = co_await ApiClient::post(api(QStringLiteral("/quotes")), true, JsonBody(body));
    co_return PaymentsApi::processMap(response);
}

QCoro::Task<QVariantMap> QuotesApi::replyToQuote(QString quoteId, QVariantMap body)
{
    // An empty or blank id is answered locally, in the same map shape as a backend error, so
    // callers need no separate case.
    if (quoteId.trimmed().isEmpty())
        co_return noQuote();
    const ApiResponse response = co_await ApiClient::patch(quote(quoteId, "/reply"), JsonBody(body));
    co_return PaymentsApi::processMap(response);
}

QCoro::Task<QVariantMap> QuotesApi::rejectQuote(QString quoteId)
{
    if (quoteId.trimmed().isEmpty())
        co_return noQuote();
    const ApiResponse response = co_await ApiClient::post(quote(quoteId, "/reject"), true, JsonBody(QVariantMap{}));
    co_return PaymentsApi::processMap(response);
}

QCoro::Task<ApiResult<QVariantList>> QuotesApi::businessQuotes()
{
    co_return ApiReplies::records(co_await ApiReplies::settle(getBusinessQuotes()));
}

QCoro::Task<ApiResult<QVariant>> QuotesApi::reply(QString quoteId, QVariantMap body)
{
    // Not a coroutine itself: it hands on settle's task, and the moved arguments live on as
    // replyToQuote's own parameters while the request is pending.
    return ApiReplies::settle(replyToQuote(std::move(quoteId), std::move(body)));
}

QCoro::Task<ApiResult<QVariant>> QuotesApi::reject(QString quoteId)
{
    return ApiReplies::settle(rejectQuote(std::move(quoteId)));
}

QCoro::Task<ApiResult<QVariantList>> QuotesApi::myQuotes()
{
    co_return ApiReplies::list(co_await ApiReplies::settle(getMyQuotes()));
}
