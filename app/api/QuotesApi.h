#pragma once

#include "api/ApiResult.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

// Quote requests for services: the buyer asks, the business prices or
// declines, the buyer accepts into the cart or rejects. Every request carries
// the token. Replies decode as the payments area's do: the two lists hand on
// any JSON value, the three actions a map (JSON that is not an object raises
// ReplyFormatError); a body that is not JSON becomes the "Failed to parse
// response: ..." error map; a request that cannot be sent raises NetworkError.
class QuotesApi
{
public:
    static QCoro::Task<QVariant> getMyQuotes();
    // The requests addressed to the business of the current token.
    static QCoro::Task<QVariant> getBusinessQuotes();
    static QCoro::Task<QVariantMap> submitQuote(QString listingId, QString description);
    // A PATCH with the caller's map ({"quoted_price", "seller_reply"}).
    static QCoro::Task<QVariantMap> replyToQuote(QString quoteId, QVariantMap body);
    static QCoro::Task<QVariantMap> rejectQuote(QString quoteId);

    // The same operations as their callers read them (see ApiResult).
    // The buyer's own quote requests.
    static QCoro::Task<ApiResult<QVariantList>> myQuotes();
    // The business's quote requests: the entries of the list that are objects.
    static QCoro::Task<ApiResult<QVariantList>> businessQuotes();
    static QCoro::Task<ApiResult<QVariant>> reply(QString quoteId, QVariantMap body);
    static QCoro::Task<ApiResult<QVariant>> reject(QString quoteId);
};
