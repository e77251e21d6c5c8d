#pragma once

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

// What the listing page asks of the seller through the buyer's order and
// messaging wrappers: a conversation with the store and a quote request.
namespace SellerRequests {

// The decoded reply of POST /chat/initiate {"business_id"}; raises when the
// request cannot be sent or the body is not JSON.
QCoro::Task<QVariantMap> initiateConversation(QString businessId);

// The reply map of POST /quotes {"listing_id", "customer_notes"}; raises when
// the request cannot be sent.
QCoro::Task<QVariantMap> submitQuote(QString listingId, QString notes);

} // namespace SellerRequests
