#include "marketplace/LocationFilterSheetState.h"

#include "account/UserLocationService.h"
#include "core/Async.h"
#include "ui/ToastHelper.h"

#include <QPointer>

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

LocationFilterSheetState::LocationFilterSheetState(QObject *parent) : QObject(parent) {}

UserLocationService *LocationFilterSheetState::service()
{
    UserLocationService *location = UserLocationService::ensureRegistered();
    if (!m_connected && location) {
        m_connected = true;
        connect(location, &UserLocationService::locationLabelChanged, this, &LocationFilterSheetState::serviceChanged);
        connect(location, &UserLocationService::isDetectingChanged, this, &LocationFilterSheetState::serviceChanged);
    }
    return location;
}

void LocationFilterSheetState::load()
{
    UserLocationService *location = service();
    m_country = location->selectedCountry();
    m_state = location->selectedState();
    m_city = location->selectedCity();
    m_radiusKm = location->maxDistanceKm();
    m_sortBy = location->sortBy().isEmpty() ? UserLocationService::defaultSort : location->sortBy();
    Q_EMIT changed();
    Q_EMIT serviceChanged();
}

void LocationFilterSheetState::setSelectedCountry(const QString &country)
{
    // A new country empties the state and city below it.
    m_country = nonEmpty(country);
    m_state.reset();
    m_city.reset();
    Q_EMIT changed();
}

void LocationFilterSheetState::setSelectedState(const QString &state)
{
    m_state = nonEmpty(state);
    m_city.reset();
    Q_EMIT changed();
}

void LocationFilterSheetState::setSelectedCity(const QString &city)
{
    m_city = nonEmpty(city);
    Q_EMIT changed();
}

void LocationFilterSheetState::moveSlider(int value)
{
    const int snapped = qBound(5, (value + 2) / 5 * 5, 100);
    m_radiusKm = snapped >= 100 ? std::nullopt : std::optional<double>(snapped);
    m_sortBy = UserLocationService::defaultSort;
    Q_EMIT changed();
}

void LocationFilterSheetState::setSortBy(const QString &sort)
{
    if (m_sortBy == sort)
        return;
    m_sortBy = sort;
    Q_EMIT changed();
}

void LocationFilterSheetState::resetAll()
{
    m_country.reset();
    m_state.reset();
    m_city.reset();
    m_radiusKm.reset();
    m_sortBy = UserLocationService::defaultSort;
    Q_EMIT changed();
}

void LocationFilterSheetState::apply()
{
    UserLocationService *location = service();
    location->setSelectedCountry(m_country);
    location->setSelectedState(m_state);
    location->setSelectedCity(m_city);
    location->setMaxDistanceKm(m_radiusKm);
    location->setSortBy(m_sortBy);
}

void LocationFilterSheetState::useCurrentLocation()
{
    runDetached([](QPointer<LocationFilterSheetState> self) -> QCoro::Task<> {
        if (self)
            co_await self->detect();
    }(QPointer<LocationFilterSheetState>(this)),
                QStringLiteral("Error detecting location"));
}

QCoro::Task<bool> LocationFilterSheetState::detect()
{
    QPointer<LocationFilterSheetState> self(this);
    UserLocationService *location = service();
    const bool found = co_await location->detectLocation(true);
    if (!found || !self)
        co_return found;
    self->setSortBy(UserLocationService::defaultSort);
    ToastHelper::show(QStringLiteral("Location Updated"),
                      QStringLiteral("Using: ") + location->locationLabel() + QStringLiteral(" (Nearest to Me)"));
    co_return true;
}

QVariantList LocationFilterSheetState::sortChips()
{
    return {
        QVariantMap{{"key", "distance_asc"}, {"label", "Nearest to Me"}},
        QVariantMap{{"key", "newest"}, {"label", "Newest"}},
        QVariantMap{{"key", "price_asc"}, {"label", "Price: Low to High"}},
        QVariantMap{{"key", "price_desc"}, {"label", "Price: High to Low"}},
        QVariantMap{{"key", "popular"}, {"label", "Most Popular"}},
    };
}

QString LocationFilterSheetState::radiusText() const
{
    return m_radiusKm ? QStringLiteral("%1 km").arg(int(*m_radiusKm)) : QStringLiteral("Any");
}

QString LocationFilterSheetState::radiusHeading() const
{
    return m_radiusKm ? QStringLiteral("Within %1 km").arg(int(*m_radiusKm)) : QStringLiteral("Any Distance");
}

QString LocationFilterSheetState::locationLabel() const
{
    auto *location = const_cast<LocationFilterSheetState *>(this)->service();
    return location->locationLabel();
}

bool LocationFilterSheetState::isDetecting() const
{
    auto *location = const_cast<LocationFilterSheetState *>(this)->service();
    return location->isDetecting();
}
