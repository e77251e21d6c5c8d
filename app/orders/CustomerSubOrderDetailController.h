#pragma once

#include "api/SubOrder.h"
#include "ui/Controller.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// One of the buyer's sub-orders ("/customer-sub-order-detail", arguments
// {"sub_order", "default_currency"}) and everything the buyer can do with
// it: reload, timeline, pay an unpaid order, confirm receipt, ask for more
// delivery time, review items, chat, open or escalate a dispute.
class CustomerSubOrderDetailController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the sub-order route")
    Q_PROPERTY(QVariantMap subOrder READ subOrder NOTIFY subOrderChanged)
    Q_PROPERTY(QString defaultCurrency READ defaultCurrency NOTIFY subOrderChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY timelineChanged)
    // Everything the screen shows, derived from the sub-order (see describe).
    Q_PROPERTY(QVariantMap view READ view NOTIFY subOrderChanged)
    Q_PROPERTY(bool receiptDialogOpen READ receiptDialogOpen NOTIFY dialogsChanged)
    Q_PROPERTY(bool extensionDialogOpen READ extensionDialogOpen NOTIFY dialogsChanged)
    Q_PROPERTY(QVariantMap reviewing READ reviewing NOTIFY dialogsChanged)

public:
    struct Countdown
    {
        QDateTime target;
        QString title;
        bool canExtend = false;
    };

    explicit CustomerSubOrderDetailController(QObject *parent = nullptr);

    void init() override;

    QVariantMap subOrder() const { return m_subOrder.record(); }
    QString defaultCurrency() const { return m_defaultCurrency; }
    bool isLoading() const { return m_isLoading; }
    QVariantList timeline() const { return m_timeline; }
    QVariantMap view() const { return describe(m_subOrder, m_defaultCurrency); }
    bool receiptDialogOpen() const { return m_receiptDialogOpen; }
    bool extensionDialogOpen() const { return m_extensionDialogOpen; }
    QVariantMap reviewing() const { return m_reviewing; }

    // The card over the deadline of the sub-order's state; none when its
    // state has no deadline or a present time cannot be read.
    static std::optional<Countdown> countdownRule(const QVariantMap &subOrder);
    // The screen's values: header, PIN, items, summary, countdown, action
    // area ("area": "dispute", "payment", "chatDispute" or "" and the
    // dispute stage), as maps for QML.
    static QVariantMap describe(const SubOrder &subOrder, const QString &defaultCurrency);
    static QVariantMap describe(const QVariantMap &subOrder, const QString &defaultCurrency)
    {
        return describe(SubOrder::from(subOrder), defaultCurrency);
    }
    static QVariantMap disputeStage(const QVariantMap &dispute);
    // 1 to 60 whole days, blanks around allowed.
    static std::optional<int> extensionDays(const QString &entry);

    QCoro::Task<> fetchDetail();
    QCoro::Task<> fetchTimeline();
    QCoro::Task<> sendReceipt();
    QCoro::Task<> sendExtension(int days);
    QCoro::Task<> submitReview(QString listingId, int rating, QString comment);
    QCoro::Task<> payOrderFlow();
    QCoro::Task<> chatFlow();
    QCoro::Task<> openDisputeFlow(bool evidenceOnly);
    QCoro::Task<> escalateFlow();

    // Screen actions.
    Q_INVOKABLE void confirmReceipt();
    Q_INVOKABLE void receiptAnswered(bool received);
    Q_INVOKABLE void requestExtension();
    Q_INVOKABLE void extensionEntered(const QString &entry);
    Q_INVOKABLE void extensionCancelled();
    Q_INVOKABLE void openReview(const QString &listingId, const QString &listingName);
    Q_INVOKABLE void reviewSubmitted(int rating, const QString &comment);
    Q_INVOKABLE void reviewCancelled();
    Q_INVOKABLE void payOrder();
    Q_INVOKABLE void chatWithBusiness();
    Q_INVOKABLE void openDispute();
    Q_INVOKABLE void submitEvidence();
    Q_INVOKABLE void escalateDispute();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void subOrderChanged();
    void isLoadingChanged();
    void timelineChanged();
    void dialogsChanged();

private:
    void setLoading(bool on);
    void setSubOrder(const QVariantMap &subOrder);
    QString id() const;

    SubOrder m_subOrder;
    QString m_defaultCurrency;
    bool m_isLoading = false;
    QVariantList m_timeline;
    bool m_receiptDialogOpen = false;
    bool m_extensionDialogOpen = false;
    QVariantMap m_reviewing;
};
