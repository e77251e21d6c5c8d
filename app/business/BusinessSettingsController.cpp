#include "business/BusinessSettingsController.h"

#include "core/Services.h"
#include "net/AppConfig.h"

#include <QCoreApplication>

BusinessSettingsController::BusinessSettingsController(QObject *parent)
    : Controller(parent)
{
}

void BusinessSettingsController::init()
{
    // Loading the currencies, settings, staff, branches, printers and the
    // identity-verification status starts here once the settings screen exists.
}

void BusinessSettingsController::setDefaultCurrency(const QString &code)
{
    if (code == m_defaultCurrency)
        return;
    m_defaultCurrency = code;
    Q_EMIT defaultCurrencyChanged();
}

void BusinessSettingsController::installCurrencySource()
{
    AppConfig::setCurrencySource([] {
        auto *settings = Services::find<BusinessSettingsController>();
        if (!settings) {
            // Kept for the rest of the process, like the other long-lived objects.
            settings = Services::put(new BusinessSettingsController(QCoreApplication::instance()));
            settings->init();
        }
        return settings->defaultCurrency();
    });
}
