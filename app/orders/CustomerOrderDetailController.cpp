#include "orders/CustomerOrderDetailController.h"

#include "api/BuyerOrdersApi.h"
#include "orders/OrderFormat.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QDebug>

#include <exception>

namespace {

using OrderFormat::minor;
using OrderFormat::money;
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
        const QVariantMap reply = co_await guarded(BuyerOrdersApi::getOrderDetail(m_orderId));
        const QVariant data = reply.value(key("data"));
        if (reply.value(key("status")).toString() == QLatin1String("success") && data.typeId() == QMetaType::QVariantMap) {
            m_order = data.toMap();
            Q_EMIT orderChanged();
        } else {
            ToastHelper::show(QStringLiteral("Error"), messageOr(reply, QStringLiteral("Failed to load order details")));
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching order detail: " << error.what();
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("An unexpected error occurred."));
    }
    setLoading(false);
}

QVariantMap CustomerOrderDetailController::describe(const QVariantMap &order)
{
    const QString checkoutCurrency = text(order, key("checkout_currency"), key("USD"));
    QVariantList subOrders;
    for (const QVariant &entry : order.value(key("sub_orders")).toList()) {
        const QVariantMap sub = entry.toMap();
        const QString currency = text(sub, key("business_currency"), checkoutCurrency);
        QVariantList lines;
        for (const QVariant &itemEntry : sub.value(key("items")).toList()) {
            const QVariantMap item = itemEntry.toMap();
            lines.append(QVariantMap{
                {key("name"), text(item, key("listing_name"), key("Unknown Item"))},
                {key("unitText"), money(currency, minor(item, key("unit_price_at_sale"))) + QStringLiteral(" x ")
                                      + text(item, key("quantity"), key("1"))},
                {key("lineTotalText"), money(currency, minor(item, key("line_total")))},
                {key("imageUrl"), text(item, key("media_url"))},
            });
        }
        const QVariantList rows = OrderFormat::feeRows(sub, currency);
        subOrders.append(QVariantMap{
            {key("name"), text(sub, key("business_name"), key("Unknown Business"))},
            {key("status"), text(sub, key("status"), key("UNKNOWN"))},
            {key("numberText"), sub.contains(key("order_num")) && !sub.value(key("order_num")).isNull()
                                    ? QStringLiteral("Sub-order #") + sub.value(key("order_num")).toString()
                                    : QString()},
            {key("lines"), lines},
            {key("rows"), rows},
            {key("totalText"), money(currency, minor(sub, key("total_amount")))},
        });
    }
    return QVariantMap{
        {key("numberText"), QStringLiteral("Order #") + text(order, key("order_num"), key("N/A"))},
        {key("status"), text(order, key("status"), key("UNKNOWN"))},
        {key("dateText"), OrderFormat::localTime(order.value(key("created_at")), QStringLiteral("MMM dd, yyyy • hh:mm AP"),
                                                 QStringLiteral("Unknown Date"))},
        {key("totalText"), money(checkoutCurrency, minor(order, key("total_amount")))},
        {key("subOrders"), subOrders},
    };
}

void CustomerOrderDetailController::openSubOrder(int index)
{
    const QVariantList subs = m_order.value(key("sub_orders")).toList();
    if (index < 0 || index >= subs.size())
        return;
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::customerSubOrderDetail),
                               QVariantMap{{key("sub_order"), subs.at(index)},
                                           {key("default_currency"), text(m_order, key("checkout_currency"), key("USD"))}});
}

void CustomerOrderDetailController::back()
{
    Navigator::instance().pop();
}

void CustomerOrderDetailController::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
}
