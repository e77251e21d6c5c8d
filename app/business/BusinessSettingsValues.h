#pragma once

#include "business/BusinessSettingsSource.h"

#include <QMetaObject>
#include <QPointer>

#include <optional>

class BusinessProfileController;

// What other folders read of the business settings (BusinessSettingsSource):
// the values of the newest settings controller of the open business. The
// settings tab's controller is followed while it lives and its last values
// are kept after it closes; when nothing of the open business is followed
// (the first read, or after a switch of business) a controller of its own
// is made, which loads the settings in the background.
class BusinessSettingsValues : public BusinessSettingsSource
{
    Q_OBJECT
public:
    using BusinessSettingsSource::BusinessSettingsSource;

    // Installs the factory of BusinessSettingsSource and the currency lookup
    // of AppConfig::currencySymbol().
    static void install();

    QString defaultCurrency() const override;
    double vatPercentage() const override;
    QString voucherMaxUsageText() const override;

    // Follows this controller from now on.
    void follow(BusinessProfileController *controller);

private:
    void ensureCurrent() const;
    void takeValues();

    QPointer<BusinessProfileController> m_followed;
    QPointer<BusinessProfileController> m_own;
    std::optional<QString> m_businessId;
    QMetaObject::Connection m_currency, m_vat, m_voucher;
    QString m_defaultCurrency = QStringLiteral("NGN");
    double m_vatPercentage = 0;
    QString m_voucherMaxUsageText = QStringLiteral("100.0");
};
