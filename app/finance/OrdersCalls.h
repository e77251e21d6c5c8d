#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <stdexcept>

// The requests of the buyer-orders folder's wrappers that the business order
// screens make: the business's quotes, the chat with a buyer and a dispute's
// escalation. The orders folder owns them; the routes of this folder fill the
// table with those wrappers, and a test puts its own. An entry left empty
// raises as a request that could not be sent.
struct OrdersCalls
{
    // The decoded reply of the business's quote list (any JSON value).
    std::function<QCoro::Task<QVariant>()> getBusinessQuotes;
    // {"quoted_price": minor units, "seller_reply": text}.
    std::function<QCoro::Task<QVariantMap>(QString quoteId, QVariantMap body)> replyToQuote;
    std::function<QCoro::Task<QVariantMap>(QString quoteId)> rejectQuote;
    // A conversation between the business and the user.
    std::function<QCoro::Task<QVariantMap>(QString userId)> startChatWithUser;
    std::function<QCoro::Task<QVariantMap>(QString disputeId)> escalateDispute;

    static OrdersCalls &instance();
    // Fills every entry with the orders folder's wrappers.
    static void useOrdersApis();

    // Runs an entry; an empty one gives a request that raises when awaited.
    template<class Call, class... Args>
    static auto run(const Call &call, Args... args) -> decltype(call(args...))
    {
        using Task = decltype(call(args...));
        if (!call)
            return [](Args...) -> Task {
                throw std::runtime_error("the orders requests are not available");
                co_return {};
            }(args...);
        return call(std::move(args)...);
    }
};
