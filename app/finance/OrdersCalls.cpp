/*
 * Keeps one table of request functions for the process and fills it with the orders wrappers.
 */
#include "finance/OrdersCalls.h"

#include "orders/ChatApi.h"
#include "orders/DisputesApi.h"
#include "orders/QuotesApi.h"

OrdersCalls &OrdersCalls::instance()
{
    // Built on the first call with its entries empty; they stay so until useOrdersApis() or other
    // code assigns them.
    static OrdersCalls calls;
    return calls;
}

void OrdersCalls::useOrdersApis()
{
    OrdersCalls &calls = instance();
    calls.getBusinessQuotes = &QuotesApi::getBusinessQuotes;
    calls.replyToQuote = &QuotesApi::replyToQuote;
    calls.rejectQuote = &QuotesApi::rejectQuote;
    // The business side names the buyer only: the request carries "user_id".
    calls.startChatWithUser = [](QString userId) { return ChatApi::initiateConversation(std::nullopt, std::move(userId)); };
    calls.escalateDispute = &DisputesApi::escalateDispute;
}
