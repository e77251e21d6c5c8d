#pragma once

#include "api/ApiResult.h"
#include "api/SubOrder.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

struct ReplyPolicy;

// The seller's side of marketplace orders. Replies are the decoded envelope
// whatever the HTTP status; a body that is not a JSON object gives
// {"status": "error", "message": "Invalid response format"}. A request that
// cannot be sent raises NetworkError to the caller, except the timeline,
// which never raises.
class BusinessOrdersApi
{
public:
    // The business dashboard's figures of the day.
    static QCoro::Task<QVariantMap> getDashboardStats();
    // The first 20 sub-orders of a status; an empty status asks for all.
    static QCoro::Task<QVariantMap> getOrders(QString status);
    static QCoro::Task<QVariantMap> getSubOrderDetail(QString subOrderId);
    // The events of a sub-order; empty on any failure, one that raises included.
    static QCoro::Task<QVariantList> getSubOrderTimeline(QString subOrderId);
    // Marks a paid sub-order in transit: the only status the client sets itself.
    static QCoro::Task<QVariantMap> updateStatus(QString subOrderId);
    // The PIN travels as text, so a leading zero survives.
    static QCoro::Task<QVariantMap> verifyDeliveryPin(QString subOrderId, QString pin);
    static QCoro::Task<QVariantMap> respondToExtension(QString subOrderId, bool accept);

    // The same operations as the business's order screens read them (see
    // ApiResult). A request that cannot be sent raises NetworkError; a reply
    // whose "message" is there but not text is a failure without a text (no
    // word of it can be trusted); a body that is not a JSON object is a
    // failure "Invalid response format".

    // The first 20 sub-orders of a status: "data" must be an object whose
    // "items", when there, are a list; its entries that are objects.
    static QCoro::Task<ApiResult<BusinessOrderPage>> orders(QString status);
    // One sub-order; "data" that is not an object is an empty sub-order.
    static QCoro::Task<ApiResult<SubOrder>> subOrder(QString subOrderId);
    // The actions: on success, the backend's message (empty when none).
    static QCoro::Task<ApiResult<QString>> markInTransit(QString subOrderId);
    static QCoro::Task<ApiResult<QString>> verifyPin(QString subOrderId, QString pin);
    static QCoro::Task<ApiResult<QString>> answerExtension(QString subOrderId, bool accept);

    static const ReplyPolicy &policy();
};
