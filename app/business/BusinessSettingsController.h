#pragma once

#include "ui/Controller.h"

#include <QString>

// The business settings: store profile, configuration, printing, staff and
// branches. For now it carries the default currency, which amounts on the
// counter-sale screen are shown in; loading arrives with the settings screen.
class BusinessSettingsController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(QString defaultCurrency READ defaultCurrency NOTIFY defaultCurrencyChanged)

public:
    explicit BusinessSettingsController(QObject *parent = nullptr);

    void init() override;

    // Makes AppConfig::currencySymbol() read the default currency of the
    // registered settings controller; the first read registers one (which
    // starts its loading) when none is registered yet.
    static void installCurrencySource();

    // The business's default currency code; "NGN" until the settings are loaded.
    QString defaultCurrency() const { return m_defaultCurrency; }
    void setDefaultCurrency(const QString &code);

Q_SIGNALS:
    void defaultCurrencyChanged();

private:
    QString m_defaultCurrency = QStringLiteral("NGN");
};
