#include "business/BusinessSettingsSource.h"

#include "core/Services.h"
#include "net/SessionManager.h"

namespace {
BusinessSettingsSource::Factory &factory()
{
    static BusinessSettingsSource::Factory installed;
    return installed;
}

// A source holds one business's settings: it is forgotten and deleted when
// the session ends, another account signs in or another business opens, so
// the next reader gets a new one that loads the open business's settings.
void endWithItsBusiness(BusinessSettingsSource *made)
{
    const QString user = SessionManager::getUserId();
    const QString business = SessionManager::getBusinessId();
    auto end = [made] {
        Services::remove<BusinessSettingsSource>({}, made);
        QObject::disconnect(&SessionManager::notifier(), nullptr, made, nullptr);
        made->deleteLater();
    };
    QObject::connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, made, end);
    QObject::connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, made,
                     [end, user, business](const QString &) {
                         if (SessionManager::getUserId() != user || SessionManager::getBusinessId() != business)
                             end();
                     });
}
} // namespace

BusinessSettingsSource *BusinessSettingsSource::obtain()
{
    if (auto *registered = Services::find<BusinessSettingsSource>())
        return registered;
    if (!factory())
        return nullptr;
    BusinessSettingsSource *made = factory()();
    if (!made)
        return nullptr;
    if (!Services::add(made, {}, Services::Lifetime::Removable)) {
        delete made;
        return Services::find<BusinessSettingsSource>();
    }
    endWithItsBusiness(made);
    return made;
}

void BusinessSettingsSource::installFactory(Factory make)
{
    factory() = std::move(make);
}
