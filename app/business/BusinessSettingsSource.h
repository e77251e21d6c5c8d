#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What other folders read of the open business's settings (the counter
// sale's VAT rate, currency and voucher limit): the business folder's face
// for them. Start-up installs the factory (BusinessSettingsValues); the
// settings it makes load themselves and keep their defaults when the load
// fails.
class BusinessSettingsSource : public QObject
{
    Q_OBJECT
    // The business's currency code ("NGN" until the settings are known).
    Q_PROPERTY(QString defaultCurrency READ defaultCurrency NOTIFY defaultCurrencyChanged)
    // The VAT rate in per cent, as last loaded or saved (0 by default).
    Q_PROPERTY(double vatPercentage READ vatPercentage NOTIFY vatPercentageChanged)
    // The largest share of a sale, in per cent, a voucher may pay, as the
    // settings form holds it ("100.0" by default); readers parse it.
    Q_PROPERTY(QString voucherMaxUsageText READ voucherMaxUsageText NOTIFY voucherMaxUsageTextChanged)

public:
    using QObject::QObject;
    using Factory = std::function<BusinessSettingsSource *()>;

    virtual QString defaultCurrency() const = 0;
    virtual double vatPercentage() const = 0;
    virtual QString voucherMaxUsageText() const = 0;

    // The registered source; when none is registered, the installed factory
    // makes one and registers it. Null when no factory is installed either.
    static BusinessSettingsSource *obtain();
    static void installFactory(Factory factory);

Q_SIGNALS:
    void defaultCurrencyChanged();
    void vatPercentageChanged();
    void voucherMaxUsageTextChanged();
};
