#include "business/BusinessSettingsController.h"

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
