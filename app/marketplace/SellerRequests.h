#pragma once

#include "api/ApiResult.h"

#include <QString>

#include <QCoroTask>

// What the listing page asks of the seller through the buyer's messaging and
// quote families: a conversation with the store and a quote request.
namespace SellerRequests {

// POST /chat/initiate {"business_id"}: the id of the conversation the
// backend opened (a reply that names none is a failure).
QCoro::Task<ApiResult<QString>> initiateConversation(QString businessId);

// POST /quotes {"listing_id", "customer_notes"}: accepted, or refused with
// the backend's message (an unreadable reply is refused with the family's
// own text), or not sent.
QCoro::Task<ApiResult<bool>> submitQuote(QString listingId, QString notes);

} // namespace SellerRequests
