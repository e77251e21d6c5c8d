#pragma once

#include "api/ApiResult.h"
#include "api/SubOrder.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

// The buyer's orders, voucher wallets and checkout. Every operation but the
// fee calculation sends the token (the fee calculation works for a guest and
// never sends one). Replies that are not a JSON object, or that cannot be
// read, become {"status": "error", "message": <the operation's own text>};
// the voucher wallets hand on any other JSON value as
// {"status": "success", "data": value}, unless the HTTP status is a failure.
class BuyerOrdersApi
{
public:
    static QCoro::Task<QVariantMap> getVoucherWallets();
    // The voucher wallets as their screen reads them: only a reply whose
    // "success" is the boolean true carries them ("wallets", none when it is
    // no list); any other reply is a refusal with its message.
    static QCoro::Task<ApiResult<QVariantList>> voucherWallets();
    static QCoro::Task<QVariantMap> getOrderDetail(QString orderId);
    // "ALL" in any letter case, like an empty status, asks for every status.
    static QCoro::Task<QVariantMap> getMySubOrders(int page, QString status);
    // The timeline's entries; empty on any failure, including one that raises.
    static QCoro::Task<QVariantList> getSubOrderTimeline(QString subOrderId);
    static QCoro::Task<QVariantMap> confirmSubOrderReceipt(QString subOrderId);
    static QCoro::Task<QVariantMap> requestDeliveryExtension(QString subOrderId, int days);
    static QCoro::Task<QVariantMap> submitListingReview(QString subOrderId, QString listingId, int rating,
                                                        QString comment);
    static QCoro::Task<QVariantMap> calculateCheckoutFees(QVariantMap body);
    static QCoro::Task<QVariantMap> checkout(QVariantMap body);
    // Success only when the backend confirms the transaction as a payment of
    // `orderId`: a reply naming another order (or none) is an error, so that
    // a transaction of one order is never taken as the payment of another.
    static QCoro::Task<QVariantMap> verifyCheckout(QString transactionId, QString orderId);

    // The same operations as the order screens read them (see ApiResult). A
    // request that cannot be sent raises NetworkError, so that a screen can
    // tell "not sent" from a reply it could not read; a value of the wrong
    // shape is a failure without a text, for the screen's own.

    // A page of the buyer's sub-orders: "data" must be an object, its
    // "items" a list when there; the entries that are objects, and its
    // "status_counts" when they are one.
    static QCoro::Task<ApiResult<SubOrderPage>> subOrders(int page, QString status);
    // One order with its sub-orders: "data" must be an object.
    static QCoro::Task<ApiResult<Order>> order(QString orderId);
    // The checkout's totals for the body: "data" as sent, an object.
    static QCoro::Task<ApiResult<QVariantMap>> checkoutFees(QVariantMap body);
    // Places the order of the body: "data", the order as placed (an empty
    // map when "data" is no object). A refusal because the buyer's e-mail
    // is not verified yet (its "code" "EMAIL_NOT_VERIFIED") has the status
    // 403 and no other refusal of this family has one.
    static QCoro::Task<ApiResult<QVariantMap>> placeOrder(QVariantMap body);
    static bool asksForVerifiedEmail(const ApiResult<QVariantMap> &placed)
    {
        return placed.refused() && placed.status() == 403;
    }
    // A placed order's id: "order_id", else "id", else its first
    // sub-order's "order_id"; empty when none is there.
    static QString placedOrderId(const QVariantMap &order);

    // The actions: on success, the backend's message (empty when none).
    static QCoro::Task<ApiResult<QString>> confirmReceipt(QString subOrderId);
    static QCoro::Task<ApiResult<QString>> extendDelivery(QString subOrderId, int days);
    static QCoro::Task<ApiResult<QString>> review(QString subOrderId, QString listingId, int rating, QString comment);
    static QCoro::Task<ApiResult<QString>> verifyPayment(QString transactionId, QString orderId);
};
