/*
 * Turns a counter sale into one order, a single sub-order and an item for each cart line, then
 * hands them to LocalRepository in one save. The order number is settled first, because the
 * sub-order's number is built from it, and the ids are made here so that the records can refer to
 * each other before they are stored. Amounts come from the sale's figures as given and are not
 * worked out again.
 */
#include "pos/PosCheckoutService.h"

#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"

PosCheckoutService::PosCheckoutService(AppDatabase &database, std::function<QUuid()> uuid)
    : m_database(database)
    , m_uuid(std::move(uuid))
{}

// A sale half an hour after midnight in a zone one hour ahead of UTC carries the previous day's
// date. Id128 prints no braces or dashes, so a UUID starting 3f2a9c4d gives 3F2A9C.
QString PosCheckoutService::walkInOrderNumber(const QDateTime &instant, const QUuid &uuid)
{
    const QString hex = uuid.toString(QUuid::Id128).left(6).toUpper();
    return QStringLiteral("TV-") + instant.toUTC().toString(QStringLiteral("yyyyMMdd")) + u'-' + hex;
}

QCoro::Task<QString> PosCheckoutService::uniqueOrderNumber(QDateTime instant)
{
    // Six hex digits repeat now and then: draw again while this device
    // already holds an order with the number.
    const auto &t = m_database.orders();
    // The attempt count bounds the loop: the 51st draw is returned whatever the lookup finds.
    for (int attempt = 0;; ++attempt) {
        const QString number = walkInOrderNumber(instant, m_uuid());
        const auto existing = co_await m_database.getFirst(t.select().where(t.orderNum == number));
        if (!existing || attempt >= 50)
            co_return number;
    }
}

QCoro::Task<PosStoredSale> PosCheckoutService::store(PosSale sale, QString businessId, QDateTime created)
{
    PosStoredSale stored;
    LocalOrder &order = stored.order;
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.userId = QString();
    order.orderNum = co_await uniqueOrderNumber(created);
    order.totalAmount = sale.figures.total.minor();
    order.status = QStringLiteral("COMPLETED");
    order.paymentMethod = QStringLiteral("CASH");
    order.paymentStatus = QStringLiteral("PAID");
    order.checkoutCurrency = sale.figures.total.currency();
    order.createdAt = created;

    LocalSubOrder subOrder;
    subOrder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    subOrder.orderId = order.id;
    subOrder.businessId = businessId;
    subOrder.orderNum = order.orderNum + QStringLiteral("-S1");
    subOrder.status = QStringLiteral("COMPLETED");
    // This is the amount to pay, after VAT and discount, equal to the order's total because the
    // order has just this one sub-order.
    subOrder.subtotal = sale.figures.total.minor();
    subOrder.pricingMode = sale.pricingMode;
    if (sale.customer)
        subOrder.businessCustomerId = sale.customer->id;
    if (sale.branch)
        subOrder.locationId = sale.branch->id;
    if (!sale.voucherCode.isEmpty())
        subOrder.appliedVoucher = sale.voucherCode;
    if (!sale.affiliateCode.isEmpty())
        subOrder.affiliateCode = sale.affiliateCode;
    subOrder.createdAt = created;

    for (const PosCartItem &line : std::as_const(sale.lines)) {
        LocalOrderItem item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.orderId = order.id;
        item.subOrderId = subOrder.id;
        item.listingId = line.listing.id;
        item.businessId = businessId;
        item.name = line.listing.name;
        item.price = line.unitPrice;
        item.quantity = line.quantity;
        item.createdAt = created;
        stored.items.append(item);
    }

    CheckoutDetails details;
    details.vatPercentage = sale.vatRate;
    // The spend is charged to a customer's balance, so it needs both a customer and a discount
    // above zero.
    if (sale.customer && sale.figures.discount.isPositive())
        details.voucherSpend = CheckoutDetails::VoucherSpend{sale.customer->id, sale.figures.discount.minor()};
    // An exception from the save leaves the coroutine here, so the caller gets a stored sale only
    // once the save has finished.
    co_await LocalRepository(&m_database).saveCheckoutLocally(stored.items, order, {subOrder}, details);
    co_return stored;
}
