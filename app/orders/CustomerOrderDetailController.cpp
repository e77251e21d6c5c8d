/*
 * Fetches one order by the id in the route arguments and flattens it into the strings and lists
 * the screen binds to. init() reads the id and starts fetchOrderDetail(), which fills m_order and
 * signals; view() then runs describe() anew at every read. openSubOrder() indexes the same list
 * that describe() walks, so a card's position identifies its sub-order. Amounts use the
 * sub-order's currency, then the order's checkout currency, then USD.
 */
#include "orders/CustomerOrderDetailController.h"

#include "api/BuyerOrdersApi.h"
#include "orders/OrderFormat.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QDebug>

#include <exception>

namespace {

using OrderFormat::text;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

CustomerOrderDetailController::CustomerOrderDetailController(QObject *parent) : Controller(parent) {}

void CustomerOrderDetailController::init()
{
    m_orderId = argumentMap().value(key("order_id")).toString();
    Q_EMIT orderIdChanged();
    // m_isLoading starts out true, so it has to be cleared here: with an empty id no fetch runs
    // that would do it.
    if (m_orderId.isEmpty()) {
        setLoading(false);
        return;
    }
    launch(fetchOrderDetail(), QStringLiteral("Error fetching order detail"));
}

QCoro::Task<> CustomerOrderDetailController::fetchOrderDetail()
{
    setLoading(true);
    try {
        const ApiResult<Order> result = co_await guarded(BuyerOrdersApi::order(m_orderId));
        // Without a good result m_order keeps its former value, so hasOrder() stays false if
        // nothing was loaded before.
        if (result.ok()) {
            m_order = result.value();
            Q_EMIT orderChanged();
        } else {
            ToastHelper::show(QStringLiteral("Error"),
                              result.messageOr(QStringLiteral("Failed to load order details")));
        }
    } catch (const std::exception &error) {
        // The exception's own text goes to the log only, while the user sees a general message.
        // Catching it here also lets the code reach setLoading(false) below.
        qDebug().noquote() << "Error fetching order detail: " << error.what();
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("An unexpected error occurred."));
    }
    setLoading(false);
}

QVariantMap CustomerOrderDetailController::describe(const Order &typed)
{
    const QVariantMap &order = typed.record();
    // isNull() tests for an absent currency; a string that is empty but not null would be used as
    // it stands.
    const QString checkoutCurrency = typed.checkoutCurrency().isNull() ? key("USD") : typed.checkoutCurrency();
    QVariantList subOrders;
    for (const SubOrder &typedSub : typed.subOrders()) {
        const QVariantMap &sub = typedSub.record();
        // The fallback is decided per sub-order, so one order can show stores in different
        // currencies.
        const QString currency = typedSub.currency().isNull() ? checkoutCurrency : typedSub.currency();
        QVariantList lines;
        for (const SubOrderLine &item : typedSub.lines()) {
            // The line total is the item's own lineTotal(), not the unit price multiplied by the
            // quantity shown next to it.
            lines.append(QVariantMap{
                {key("name"), item.name().isNull() ? key("Unknown Item") : item.name()},
                {key("unitText"),
                 item.unitPrice().in(currency).grouped() + QStringLiteral(" x ")
                     + text(item.record(), key("quantity"), key("1"))},
                {key("lineTotalText"), item.lineTotal().in(currency).grouped()},
                {key("imageUrl"), text(item.record(), key("media_url"))},
            });
        }
        const QVariantList rows = OrderFormat::feeRows(typedSub, currency);
        subOrders.append(QVariantMap{
            {key("name"), text(sub, key("business_name"), key("Unknown Business"))},
            {key("status"), text(sub, key("status"), key("UNKNOWN"))},
            {key("numberText"),
             sub.contains(key("order_num")) && !sub.value(key("order_num")).isNull()
                 ? QStringLiteral("Sub-order #") + sub.value(key("order_num")).toString()
                 : QString()},
            {key("lines"), lines},
            {key("rows"), rows},
            {key("totalText"), typedSub.total().in(currency).grouped()},
        });
    }
    // The order's total comes from the order itself and is shown in the checkout currency; the
    // sub-order totals are not added up here.
    return QVariantMap{
        {key("numberText"), QStringLiteral("Order #") + text(order, key("order_num"), key("N/A"))},
        {key("status"), text(order, key("status"), key("UNKNOWN"))},
        {key("dateText"),
         OrderFormat::localTime(order.value(key("created_at")), QStringLiteral("MMM dd, yyyy • hh:mm AP"),
                                QStringLiteral("Unknown Date"))},
        {key("totalText"), typed.total().in(checkoutCurrency).grouped()},
        {key("subOrders"), subOrders},
    };
}

void CustomerOrderDetailController::openSubOrder(int index)
{
    // The position comes from the view, so it is checked against the list before at(), which
    // requires a valid index.
    const QList<SubOrder> &subs = m_order.subOrders();
    if (index < 0 || index >= subs.size())
        return;
    // This is the same fallback currency as in describe(), sent along because the raw record may
    // carry no currency of its own.
    const QString currency = m_order.checkoutCurrency().isNull() ? key("USD") : m_order.checkoutCurrency();
    Navigator::instance().push(
        QString::fromLatin1(OrdersRoutes::customerSubOrderDetail),
        QVariantMap{{key("sub_order"), subs.at(index).record()}, {key("default_currency"), currency}});
}

void CustomerOrderDetailController::back()
{
    Navigator::instance().pop();
}

void CustomerOrderDetailController::setLoading(bool on)
{
    // Signals only a real change: the first fetch calls setLoading(true) while the flag is already
    // true, and nothing is emitted.
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
}
