#pragma once

#include "pos/PosVoucherCheck.h"
#include "storage/LocationsTable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QCoroTask>

#include <optional>

class Controller;
class PosCart;

// What the counter sells under, as stored on this device: the business's
// settings (the currency and VAT rate the cart is priced in, and the
// voucher rules) and the branch the sale is made at. Asking for the
// settings makes them load from the backend in the background, which stores
// them here; the counter sells only on what was stored.
class PosSaleSettings : public QObject
{
    Q_OBJECT

public:
    // `cart`: priced in the stored currency and VAT rate.
    PosSaleSettings(Controller *page, PosCart &cart);

    // Reads the stored settings and branches, and follows the settings from
    // then on.
    void start();
    QCoro::Task<> loadLocations();

    // False until this business's settings were stored on this device.
    bool known() const { return m_voucherRules.known; }
    // Why sales are refused; empty when they are not.
    QString message() const;
    const PosVoucherRules &voucherRules() const { return m_voucherRules; }

    QVariantList branchList() const;
    const QList<LocalLocation> &branches() const { return m_branches; }
    std::optional<LocalLocation> selectedBranch() const { return m_branch; }
    QString selectedBranchId() const { return m_branch ? m_branch->id : QString(); }
    void selectBranch(const QString &branchId);

Q_SIGNALS:
    void knownChanged();
    void vatRateChanged();
    void currencyChanged();
    // The stored settings were read again: the cart may be priced anew.
    void loaded();
    void branchesChanged();
    void selectedBranchChanged();

private:
    QCoro::Task<> loadStored();

    QPointer<Controller> m_page;
    PosCart &m_cart;
    PosVoucherRules m_voucherRules;
    QList<LocalLocation> m_branches;
    std::optional<LocalLocation> m_branch;
};
