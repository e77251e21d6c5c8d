#include "finance/BusinessOrdersApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

const ReplyPolicy &BusinessOrdersApi::policy()
{
    // Callers test "status" themselves; the status code stays out of the map
    // because every screen reads the envelope alone.
    static const ReplyPolicy ordersPolicy{
        .family = QStringLiteral("business orders"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Invalid response format"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return ordersPolicy;
}

QCoro::Task<QVariantMap> BusinessOrdersApi::getDashboardStats()
{
    const ApiResponse reply = co_await ApiClient::get(AppConfig::apiUrl() + QStringLiteral("/business-orders/dashboard-stats"));
    co_return ReplyDecoder::map(policy(), reply);
}
