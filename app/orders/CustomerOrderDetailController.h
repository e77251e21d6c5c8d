#pragma once

#include "api/SubOrder.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// One order as the buyer placed it ("/customer-order-detail", arguments
// {"order_id"}): the summary, then a card per store. An empty order id
// shows "Invalid order ID." and sends nothing.
class CustomerOrderDetailController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the order detail route")
    Q_PROPERTY(QString orderId READ orderId NOTIFY orderIdChanged)
    Q_PROPERTY(bool isInvalid READ isInvalid NOTIFY orderIdChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY orderChanged)
    // What the screen shows: "numberText", "status", "dateText", "totalText"
    // and "subOrders" (each "name", "status", "numberText", "lines",
    // "rows", "totalText").
    Q_PROPERTY(QVariantMap view READ view NOTIFY orderChanged)

public:
    explicit CustomerOrderDetailController(QObject *parent = nullptr);

    void init() override;

    QString orderId() const { return m_orderId; }
    bool isInvalid() const { return m_orderId.isEmpty(); }
    bool isLoading() const { return m_isLoading; }
    bool hasOrder() const { return !m_order.record().isEmpty(); }
    QVariantMap order() const { return m_order.record(); }
    QVariantMap view() const { return describe(m_order); }

    static QVariantMap describe(const Order &order);
    static QVariantMap describe(const QVariantMap &order) { return describe(Order::from(order)); }

    QCoro::Task<> fetchOrderDetail();

    Q_INVOKABLE void openSubOrder(int index);
    Q_INVOKABLE void back();

Q_SIGNALS:
    void orderIdChanged();
    void isLoadingChanged();
    void orderChanged();

private:
    void setLoading(bool on);

    QString m_orderId;
    bool m_isLoading = true;
    Order m_order;
};
