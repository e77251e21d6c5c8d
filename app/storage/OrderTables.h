/*
 * Models a sale on three levels: an order, its sub-orders that each name a business, and items
 * that point to both. At each level a record holds what was read, a change set carries what is to
 * be written, and a table class binds their fields to columns. A business's sales start at
 * SubOrdersTable::sales(), from which ofSubOrder() leads to the items and withId() to the parent
 * order. Old sales leave all three tables together through deleteSalesCreatedBefore().
 */
#pragma once

#include "storage/Table.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <optional>

// The business's sales: counter sales waiting to be sent and the backend's
// copy of the last 30 days. Amounts are whole hundredths of the currency unit.

namespace storage {
// A forward declaration is enough, as this header only takes the executor by reference.
class SqlExecutor;
}

// The records and change sets name their table as a template argument, so the tables must be
// declared before them.
class OrdersTable;
class SubOrdersTable;
class OrderItemsTable;

// Holds no business id: which business sold what is told by the sub-orders and items.
struct LocalOrder : storage::RowRecord<LocalOrder, OrdersTable>
{
    QString id;
    std::optional<QString> userId;
    QString orderNum;
    // An integer, so totals add up exactly: 1999 is 19.99 currency units. Listing prices use the
    // same hundredths but are doubles, so a price taken from there must be made whole first.
    qint64 totalAmount = 0;
    QString status;
    // The payment details and the checkout currency may each be missing; readers have to handle
    // null.
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentStatus;
    std::optional<QString> checkoutCurrency;
    QDateTime createdAt;
};

// Mirrors LocalOrder field by field for writes, plus a rowid that reads do not return.
struct OrdersCompanion : storage::ChangeSet<OrdersCompanion, OrdersTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<std::optional<QString>> userId;
    Value<QString> orderNum;
    Value<qint64> totalAmount;
    Value<QString> status;
    Value<std::optional<QString>> paymentMethod;
    Value<std::optional<QString>> paymentStatus;
    Value<std::optional<QString>> checkoutCurrency;
    Value<QDateTime> createdAt;
    Value<qint64> rowid;
};

class OrdersTable : public storage::Table<OrdersTable, LocalOrder, OrdersCompanion>
{
public:
    explicit OrdersTable(const QString &alias = {})
        : Table("orders", "LocalOrder", "OrdersCompanion", alias)
    {
    }

    // Also the value looked up among the change queue's record ids before an old sale is deleted;
    // a queue entry under another id would not protect it.
    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<std::optional<QString>> userId{this, "user_id", &Row::userId, &Changes::userId};
    Col<QString> orderNum{this, "order_num", &Row::orderNum, &Changes::orderNum};
    // Declares no default, so the 0 in LocalOrder is only the start value of a record built in
    // code.
    Col<qint64> totalAmount{this, "total_amount", &Row::totalAmount, &Changes::totalAmount};
    Col<QString> status{this, "status", &Row::status, &Changes::status};
    Col<std::optional<QString>> paymentMethod{this, "payment_method", &Row::paymentMethod, &Changes::paymentMethod};
    Col<std::optional<QString>> paymentStatus{this, "payment_status", &Row::paymentStatus, &Changes::paymentStatus};
    Col<std::optional<QString>> checkoutCurrency{this, "checkout_currency", &Row::checkoutCurrency,
                                                 &Changes::checkoutCurrency};
    // Compared with the window start when old sales are deleted. A row created exactly at that
    // moment is kept, since the test is strictly earlier.
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};

    // The id is the primary key, so the select gives one row or none.
    storage::Select<OrdersTable> withId(const QString &orderId) const { return select().where(id == orderId); }

    // Deletes the sub-orders, orders and items created before the start of the
    // pulled sales window, all or none. A sale whose order still waits in the
    // change queue is kept whole: it exists nowhere else yet.
    QCoro::Task<> deleteSalesCreatedBefore(storage::SqlExecutor &database, QDateTime windowStart) const;
};

// The part of an order that belongs to one business, and the level at which the sales dashboard
// reads.
struct LocalSubOrder : storage::RowRecord<LocalSubOrder, SubOrdersTable>
{
    QString id;
    // Leads to the parent order, and decides whether this row survives the cleanup while that
    // order is queued.
    QString orderId;
    QString businessId;
    // Also stored on the parent order; having it here lets a sales list show the number without a
    // join.
    QString orderNum;
    QString status;
    // Whole hundredths like the order's total, but for this sub-order.
    qint64 subtotal = 0;
    std::optional<QString> pricingMode;
    std::optional<QString> businessCustomerId;
    std::optional<QString> locationId;
    std::optional<QString> appliedVoucher;
    // Null when the sale has no code. Such a sale drops out as soon as the filter names one,
    // because null equals nothing in SQL.
    std::optional<QString> affiliateCode;
    QDateTime createdAt;
};

// Write-side twin of LocalSubOrder; a field added to one needs its match in the other and a column
// below.
struct SubOrdersCompanion : storage::ChangeSet<SubOrdersCompanion, SubOrdersTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> orderId;
    Value<QString> businessId;
    Value<QString> orderNum;
    Value<QString> status;
    Value<qint64> subtotal;
    Value<std::optional<QString>> pricingMode;
    Value<std::optional<QString>> businessCustomerId;
    Value<std::optional<QString>> locationId;
    Value<std::optional<QString>> appliedVoucher;
    Value<std::optional<QString>> affiliateCode;
    Value<QDateTime> createdAt;
    Value<qint64> rowid;
};

// Which sub-orders the sales dashboard shows.
struct SalesFilter
{
    // An absent member sets no condition, so an empty filter gives all sales of the business.
    std::optional<QString> affiliateCode;
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // inclusive
    // Suits whole periods: from 1 March 00:00 and before 1 April 00:00 covers March, without
    // having to name its last instant.
    std::optional<QDateTime> before; // exclusive
};

class SubOrdersTable : public storage::Table<SubOrdersTable, LocalSubOrder, SubOrdersCompanion>
{
public:
    explicit SubOrdersTable(const QString &alias = {})
        : Table("sub_orders", "LocalSubOrder", "SubOrdersCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    // Not unique: an order can be split among several sub-orders.
    Col<QString> orderId{this, "order_id", &Row::orderId, &Changes::orderId};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> orderNum{this, "order_num", &Row::orderNum, &Changes::orderNum};
    Col<QString> status{this, "status", &Row::status, &Changes::status};
    Col<qint64> subtotal{this, "subtotal", &Row::subtotal, &Changes::subtotal};
    Col<std::optional<QString>> pricingMode{this, "pricing_mode", &Row::pricingMode, &Changes::pricingMode};
    Col<std::optional<QString>> businessCustomerId{this, "business_customer_id", &Row::businessCustomerId,
                                                   &Changes::businessCustomerId};
    Col<std::optional<QString>> locationId{this, "location_id", &Row::locationId, &Changes::locationId};
    Col<std::optional<QString>> appliedVoucher{this, "applied_voucher", &Row::appliedVoucher,
                                               &Changes::appliedVoucher};
    Col<std::optional<QString>> affiliateCode{this, "affiliate_code", &Row::affiliateCode, &Changes::affiliateCode};
    // Serves as the dashboard's sort key, its date bounds and the cleanup's age test.
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};

    // Can give several rows and sets no order among them.
    storage::Select<SubOrdersTable> ofOrder(const QString &order) const { return select().where(orderId == order); }
    // The business's sales, newest first, narrowed by the dashboard's filter.
    storage::Select<SubOrdersTable> sales(const QString &business, const SalesFilter &filter = {}) const;
};

// Carries its own name and price, so a sale can be shown without reading the listing.
struct LocalOrderItem : storage::RowRecord<LocalOrderItem, OrderItemsTable>
{
    QString id;
    // Held besides subOrderId, so the items of a whole order, and the cleanup's queue check, need
    // no join through the sub-orders.
    QString orderId;
    QString subOrderId;
    QString listingId;
    QString businessId;
    QString name;
    qint64 price = 0;
    qint64 quantity = 0;
    // The cleanup judges an item by this time and not by its order's, so the items of a sale
    // should be written with a matching time.
    QDateTime createdAt;
};

// Mirrors LocalOrderItem for writes and adds the rowid.
struct OrderItemsCompanion : storage::ChangeSet<OrderItemsCompanion, OrderItemsTable>
{
    template<class T>
    using Value = storage::Value<T>;

    Value<QString> id;
    Value<QString> orderId;
    Value<QString> subOrderId;
    Value<QString> listingId;
    Value<QString> businessId;
    Value<QString> name;
    Value<qint64> price;
    Value<qint64> quantity;
    Value<QDateTime> createdAt;
    Value<qint64> rowid;
};

class OrderItemsTable : public storage::Table<OrderItemsTable, LocalOrderItem, OrderItemsCompanion>
{
public:
    explicit OrderItemsTable(const QString &alias = {})
        : Table("order_items", "LocalOrderItem", "OrderItemsCompanion", alias)
    {
    }

    Col<QString> id{this, "id", &Row::id, &Changes::id, {.primaryKey = true}};
    Col<QString> orderId{this, "order_id", &Row::orderId, &Changes::orderId};
    Col<QString> subOrderId{this, "sub_order_id", &Row::subOrderId, &Changes::subOrderId};
    Col<QString> listingId{this, "listing_id", &Row::listingId, &Changes::listingId};
    Col<QString> businessId{this, "business_id", &Row::businessId, &Changes::businessId};
    Col<QString> name{this, "name", &Row::name, &Changes::name};
    // An integer column, unlike the double prices of a listing.
    Col<qint64> price{this, "price", &Row::price, &Changes::price};
    Col<qint64> quantity{this, "quantity", &Row::quantity, &Changes::quantity};
    Col<QDateTime> createdAt{this, "created_at", &Row::createdAt, &Changes::createdAt};

    // Spans all sub-orders: if an order has two of them with 2 and 3 items, this gives 5 rows,
    // while ofSubOrder() gives 2 or 3.
    storage::Select<OrderItemsTable> ofOrder(const QString &order) const { return select().where(orderId == order); }
    storage::Select<OrderItemsTable> ofSubOrder(const QString &subOrder) const
    {
        // Use this for one business's part of a sale; selecting by order could bring in items of
        // other businesses.
        return select().where(subOrderId == subOrder);
    }
};
