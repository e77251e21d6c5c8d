#pragma once

#include "storage/InventoryLedgerTable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class BranchStock;
class ListingFormController;

// The listing editor's stock adjustment: the dialog that records spoilt,
// missing or found stock of a stored product at one branch as a ledger entry
// moving its stock. It runs as the editor's action "adjustStock".
class StockAdjustment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of ListingFormController")
    Q_PROPERTY(QVariantList adjustReasons READ adjustReasons CONSTANT)
    Q_PROPERTY(bool adjustOpen READ adjustOpen NOTIFY changed)
    Q_PROPERTY(QString adjustReasonKey READ adjustReasonKey WRITE setAdjustReasonKey NOTIFY changed)
    Q_PROPERTY(bool isAdjusting READ isAdjusting NOTIFY changed)
    // The branch whose stock the adjustment moves: the primary one unless
    // the user picks another; empty when the business has no branches.
    Q_PROPERTY(QVariantList adjustLocations READ adjustLocations NOTIFY locationsChanged)
    Q_PROPERTY(QString adjustLocationId READ adjustLocationId WRITE setAdjustLocationId NOTIFY changed)

public:
    StockAdjustment(ListingFormController &form, BranchStock &branches);

    // The reasons: key, label, stored code, adds or takes.
    struct Reason
    {
        QString key;
        QString label;
        ReasonCode code;
        bool isAdd;
    };
    static const QList<Reason> &reasons();

    QVariantList adjustReasons() const;
    bool adjustOpen() const { return m_open; }
    QString adjustReasonKey() const { return m_reasonKey; }
    void setAdjustReasonKey(const QString &key);
    bool isAdjusting() const { return m_isAdjusting; }
    QVariantList adjustLocations() const;
    QString adjustLocationId() const { return m_locationId; }
    void setAdjustLocationId(const QString &id);

    // locationId: the branch whose stock moves; empty for none.
    QCoro::Task<bool> adjustStock(qint64 signedQuantity, QString notes, ReasonCode reason, QString locationId = {});

    Q_INVOKABLE void openAdjustDialog();
    Q_INVOKABLE void closeAdjustDialog();
    // "Apply Adjustment": ignored while an adjustment runs.
    Q_INVOKABLE void applyAdjustment(const QString &quantityText, const QString &notes);

Q_SIGNALS:
    void changed();
    void locationsChanged();

private:
    void setIsAdjusting(bool adjusting);
    QCoro::Task<> adjustFlow(qint64 signedQuantity, QString notes, ReasonCode reason, QString locationId);

    ListingFormController &m_form;
    BranchStock &m_branches;
    bool m_open = false;
    QString m_reasonKey = QStringLiteral("SPOILT_MINUS");
    bool m_isAdjusting = false;
    QString m_locationId;
};
