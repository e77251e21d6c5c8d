#pragma once

#include "api/ApiResult.h"
#include "api/SubOrder.h"
#include "core/KeyedListModel.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The business's incoming sub-orders, one status at a time, with the two
// moves the seller makes from the list: mark a paid sub-order in transit and
// confirm delivery with the buyer's PIN. Nothing is kept locally.
class BusinessOrdersController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through FinanceTabs.orders()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged)
    Q_PROPERTY(QString currentStatus READ currentStatus NOTIFY currentStatusChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // One row per sub-order, with the card's texts worked out ("title",
    // "badge", "customer", "date", "total", "countdown", "action").
    Q_PROPERTY(KeyedListModel *orders READ orders CONSTANT)

public:
    explicit BusinessOrdersController(QObject *parent = nullptr);
    ~BusinessOrdersController() override;

    // The registered instance, else a new one registered and started for the
    // life of the open business home.
    static BusinessOrdersController *obtain();

    void init() override;

    bool isLoading() const { return m_isLoading; }
    bool isUpdating() const { return m_isUpdating; }
    QString currentStatus() const { return m_currentStatus; }
    static QVariantList tabs();
    KeyedListModel *orders() { return &m_orders; }

    // The card of one sub-order summary, as the list shows it.
    static QVariantMap cardOf(const SubOrder &summary);
    static QVariantMap cardOf(const QVariantMap &summary)
    {
        return cardOf(SubOrder::from(summary, SubOrder::Side::Business));
    }

    QCoro::Task<> fetchOrders();
    QCoro::Task<bool> updateStatus(QString subOrderId);
    QCoro::Task<bool> verifyDeliveryPin(QString subOrderId, QString pin);

    Q_INVOKABLE void refresh();
    // Choosing the tab already shown does nothing.
    Q_INVOKABLE void setTab(const QString &status);
    Q_INVOKABLE void markInTransit(const QString &subOrderId);
    // The PIN dialog's "Verify & Deliver": false (with a notice) when the
    // trimmed entry is not four characters, and the dialog stays open.
    Q_INVOKABLE bool submitPin(const QString &subOrderId, const QString &entry);
    Q_INVOKABLE void openDetails(const QString &subOrderId);

Q_SIGNALS:
    void isLoadingChanged();
    void isUpdatingChanged();
    void currentStatusChanged();

private:
    void setIsLoading(bool loading);
    void setIsUpdating(bool updating);
    QCoro::Task<bool> runAction(QCoro::Task<ApiResult<QString>> call, QString success, QString failure, QString raised);

    bool m_isLoading = false;
    bool m_isUpdating = false;
    QString m_currentStatus = QStringLiteral("PAID");
    // Bumped by every load: only the latest one may change the list.
    quint64 m_loadSeq = 0;
    KeyedListModel m_orders;
};
