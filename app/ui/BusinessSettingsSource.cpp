/*
 * Hands out the source already registered in Services, else one built by the installed factory and
 * passed to Services::put; the result is null without a factory or when the factory returns null.
 */
#include "ui/BusinessSettingsSource.h"

#include "core/Services.h"

namespace {
BusinessSettingsSource::Factory &factory()
{
    static BusinessSettingsSource::Factory installed;
    return installed;
}
} // namespace

BusinessSettingsSource *BusinessSettingsSource::obtain()
{
    if (auto *registered = Services::find<BusinessSettingsSource>())
        return registered;
    if (!factory())
        return nullptr;
    BusinessSettingsSource *made = factory()();
    return made ? Services::put(made) : nullptr;
}

void BusinessSettingsSource::installFactory(Factory make)
{
    factory() = std::move(make);
}
