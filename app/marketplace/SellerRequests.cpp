#include "marketplace/SellerRequests.h"

#include "api/ApiReplies.h"
#include "api/ChatApi.h"
#include "api/QuotesApi.h"

#include <exception>

namespace SellerRequests {

QCoro::Task<ApiResult<QString>> initiateConversation(QString businessId)
{
    QVariantMap reply;
    try {
        reply = co_await ChatApi::initiateConversation(businessId);
    } catch (const std::exception &error) {
        co_return ApiResult<QString>::failure(QString::fromUtf8(error.what()));
    }
    const ApiResult<QVariant> answer = ApiReplies::read(reply);
    if (!answer.ok())
        co_return ApiResult<QString>::sameAs(answer);
    try {
        co_return ApiResult<QString>::success(ChatApi::conversationIdOf(reply));
    } catch (const std::exception &error) {
        co_return ApiResult<QString>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<bool>> submitQuote(QString listingId, QString notes)
{
    const ApiResult<QVariant> answer = co_await ApiReplies::settle(QuotesApi::submitQuote(listingId, notes));
    if (!answer.ok())
        co_return ApiResult<bool>::sameAs(answer);
    co_return ApiResult<bool>::success(true);
}

} // namespace SellerRequests
