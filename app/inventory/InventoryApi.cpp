#include "inventory/InventoryApi.h"

#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"

namespace {

// Every status decoded; a body that is not a JSON object cannot be read as
// an outcome, so it raises and the screen says the recalculation failed.
const ReplyPolicy &inventoryPolicy()
{
    static const ReplyPolicy policy{
            .family = QStringLiteral("inventory"),
            .undecodable = ReplyPolicy::Undecodable::Raise,
            .undecodableText = QStringLiteral("The inventory reply could not be read"),
            .nonObject = ReplyPolicy::NonObject::AsUndecodable,
            .addStatusCode = false,
            .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

} // namespace

QCoro::Task<QVariantMap> InventoryApi::recalculateStock()
{
    const auto reply = co_await ApiClient::post(AppConfig::apiUrl() + QStringLiteral("/inventory/recalculate"), true,
                                                JsonBody(QVariantMap{}));
    co_return ReplyDecoder::map(inventoryPolicy(), reply);
}
