/*
 * Gives other folders the open business's currency, VAT rate and voucher limit by copying them
 * from a profile controller. Each getter first checks that the copies belong to the open business;
 * if not, it follows the open settings form, or else makes and loads a controller of its own.
 * Later changes in the followed controller arrive through its signals.
 */
#include "business/BusinessSettingsValues.h"

#include "business/BusinessProfileController.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "ui/SessionScope.h"

#include <QCoreApplication>

void BusinessSettingsValues::install()
{
    BusinessSettingsSource::installFactory([] { return new BusinessSettingsValues(QCoreApplication::instance()); });
    // The source is looked up at every request, so one replaced after a change of business is
    // picked up.
    AppConfig::setCurrencySource([] {
        BusinessSettingsSource *source = BusinessSettingsSource::obtain();
        return source ? source->defaultCurrency() : QStringLiteral("NGN");
    });
}

void BusinessSettingsValues::ensureCurrent() const
{
    // Values already taken for the open business stay until a newer
    // controller of it is followed.
    const QString businessId = SessionManager::getBusinessId();
    if (m_businessId && *m_businessId == businessId)
        return;
    // The getters are const, yet a first read may have to switch controllers, which also emits
    // change signals before the getter returns.
    auto *self = const_cast<BusinessSettingsValues *>(this);
    // The settings tab of this business may be open already.
    if (auto *open = Services::find<BusinessProfileController>(); open && !open->isClosed()) {
        self->follow(open);
        return;
    }
    if (m_own)
        m_own->deleteLater();
    // A reader asked first: the settings of the open business load in the
    // background, registered where other readers look for them.
    auto *own = new BusinessProfileController(self);
    self->m_own = own;
    Services::add<BusinessProfileController>(own);
    // Gone from where readers look the moment its business ends.
    SessionScope::endWithOwner(own, DataOwner::Business);
    own->init();
    // Following copies the values held now, which can still be defaults; loaded ones come later by
    // signal.
    self->follow(own);
}

void BusinessSettingsValues::follow(BusinessProfileController *controller)
{
    if (controller == m_followed)
        return;
    disconnect(m_currency);
    disconnect(m_vat);
    disconnect(m_voucher);
    m_followed = controller;
    // Set before takeValues() emits, so a reader calling a getter from its handler does not start
    // another switch.
    m_businessId = SessionManager::getBusinessId();
    if (!controller)
        return;
    m_currency = connect(controller, &BusinessProfileController::defaultCurrencyChanged, this,
                         &BusinessSettingsValues::takeValues);
    m_vat = connect(controller, &BusinessProfileController::vatPercentageChanged, this,
                    &BusinessSettingsValues::takeValues);
    m_voucher = connect(controller, &BusinessProfileController::voucherMaxUsageTextChanged, this,
                        &BusinessSettingsValues::takeValues);
    takeValues();
}

void BusinessSettingsValues::takeValues()
{
    if (!m_followed)
        return;
    const QString currency = m_followed->defaultCurrency();
    const double vat = m_followed->vatPercentage();
    const QString voucher = m_followed->field(QStringLiteral("voucherMaxUsageController"));
    // Each value is stored just before its own signal. Going from NGN and 0 to USD and 7.5, a
    // currency handler still reads a VAT of 0, and the VAT signal follows.
    if (currency != m_defaultCurrency) {
        m_defaultCurrency = currency;
        Q_EMIT defaultCurrencyChanged();
    }
    if (vat != m_vatPercentage) {
        m_vatPercentage = vat;
        Q_EMIT vatPercentageChanged();
    }
    if (voucher != m_voucherMaxUsageText) {
        m_voucherMaxUsageText = voucher;
        Q_EMIT voucherMaxUsageTextChanged();
    }
}

QString BusinessSettingsValues::defaultCurrency() const
{
    ensureCurrent();
    return m_defaultCurrency;
}

double BusinessSettingsValues::vatPercentage() const
{
    ensureCurrent();
    return m_vatPercentage;
}

QString BusinessSettingsValues::voucherMaxUsageText() const
{
    ensureCurrent();
    return m_voucherMaxUsageText;
}
