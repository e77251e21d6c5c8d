#pragma once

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
};
