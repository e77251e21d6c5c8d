#pragma once

#include "api/ApiResult.h"
#include "api/SubOrder.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// One sub-order as the selling business sees it, with its timeline and the
// seller's moves on it: confirm delivery with the buyer's PIN, answer a
// request for more delivery time, answer, re-open or escalate a dispute, and
// message the buyer. Opened with {"subOrderId": id}.
class BusinessSubOrderDetailController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap subOrder READ subOrder NOTIFY subOrderChanged)
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY timelineChanged)
    // What the page shows of the sub-order, worked out (see viewOf).
    Q_PROPERTY(QVariantMap view READ view NOTIFY subOrderChanged)

public:
    explicit BusinessSubOrderDetailController(QObject *parent = nullptr);
    ~BusinessSubOrderDetailController() override;

    void init() override;

    QString subOrderId() const { return m_subOrderId; }
    bool isLoading() const { return m_isLoading; }
    QVariantMap subOrder() const { return m_subOrder.record(); }
    QVariantList timeline() const { return m_timeline; }
    QVariantMap view() const { return m_view; }

    // The page's sections of one sub-order record.
    static QVariantMap viewOf(const SubOrder &subOrder);
    static QVariantMap viewOf(const QVariantMap &subOrder)
    {
        return viewOf(SubOrder::from(subOrder, SubOrder::Side::Business));
    }
    // The dispute banner of an "active_dispute" on a sub-order of `status`.
    static QVariantMap disputeBanner(const QVariantMap &dispute, const QString &status);
    // A reply map written out for a person: {status: error, message: x}.
    static QString describeReply(const QVariant &value);

    QCoro::Task<> fetchDetail();
    QCoro::Task<> fetchTimeline();
    QCoro::Task<> verifyDeliveryPin(QString pin);
    QCoro::Task<> respondToExtension(bool accept);
    QCoro::Task<> escalateDispute();
    // Opens the evidence page for the dispute; reloads once it reports
    // accepted evidence.
    QCoro::Task<> respondToDispute(QString disputeId);
    QCoro::Task<> chatWithCustomer(QString userId, QString title);

    // The PIN dialog's "Verify": false (with a notice) when the trimmed entry
    // is not four characters, and the dialog stays open.
    Q_INVOKABLE bool submitPin(const QString &entry);
    Q_INVOKABLE void answerExtension(bool accept);
    // The dispute banner's button, by its "action" ("respond", "reopen",
    // "escalate").
    Q_INVOKABLE void disputeAction(const QString &action);
    Q_INVOKABLE void messageCustomer();

Q_SIGNALS:
    void isLoadingChanged();
    void subOrderChanged();
    void timelineChanged();

private:
    void setIsLoading(bool loading);
    void setSubOrder(const SubOrder &subOrder);
    QCoro::Task<> runConfirmation(QCoro::Task<ApiResult<QString>> call, QString success, QString failure,
                                  QString raised);

    QString m_subOrderId;
    bool m_isLoading = true;
    SubOrder m_subOrder;
    QVariantMap m_view;
    QVariantList m_timeline;
};
