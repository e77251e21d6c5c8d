#include "marketplace/SellerRequests.h"

#include <stdexcept>

namespace SellerRequests {

QCoro::Task<QVariantMap> initiateConversation(QString)
{
    throw std::runtime_error("Chat is not available in this build");
    co_return {};
}

QCoro::Task<QVariantMap> submitQuote(QString, QString)
{
    throw std::runtime_error("Quotes are not available in this build");
    co_return {};
}

} // namespace SellerRequests
