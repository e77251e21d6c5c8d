#include "marketplace/SellerRequests.h"

#include "api/ChatApi.h"
#include "api/QuotesApi.h"

namespace SellerRequests {

QCoro::Task<QVariantMap> initiateConversation(QString businessId)
{
    co_return co_await ChatApi::initiateConversation(businessId);
}

QCoro::Task<QVariantMap> submitQuote(QString listingId, QString notes)
{
    co_return co_await QuotesApi::submitQuote(listingId, notes);
}

} // namespace SellerRequests
