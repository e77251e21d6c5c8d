/*
 * Passes the listing page's two requests on to the chat and quote APIs, reducing a quote's answer
 * to success or its failure.
 */
#include "marketplace/SellerRequests.h"

#include "api/ApiReplies.h"
#include "api/ChatApi.h"
#include "api/QuotesApi.h"

namespace SellerRequests {

QCoro::Task<ApiResult<QString>> initiateConversation(QString businessId)
{
    return ChatApi::start(std::move(businessId));
}

QCoro::Task<ApiResult<bool>> submitQuote(QString listingId, QString notes)
{
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(QuotesApi::submitQuote(listingId, notes));
    if (!answer.ok())
        co_return ApiResult<bool>::sameAs(answer);
    // The reply's content is dropped; only its acceptance counts.
    co_return ApiResult<bool>::success(true);
}

} // namespace SellerRequests
