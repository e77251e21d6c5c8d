/*
 * Turns the location service's signals into requests to repaint the button and to reload the
 * lists, and composes the texts from the service's current values. Nothing is cached here but the
 * service pointer and the connections, which stop() cuts.
 */
#include "marketplace/HomeLocation.h"

#include "account/UserLocationService.h"

#include <cmath>

void HomeLocation::watch(UserLocationService *location)
{
    // Earlier connections go first, so a second call does not make each change ask for two
    // reloads. A null service leaves the watch stopped.
    stop();
    m_location = location;
    if (!m_location)
        return;
    const auto reloading = [this](auto signal) {
        m_watches << connect(m_location, signal, this, [this] {
            Q_EMIT changed();
            Q_EMIT reloadWanted();
        });
    };
    reloading(&UserLocationService::latitudeChanged);
    reloading(&UserLocationService::longitudeChanged);
    reloading(&UserLocationService::selectedCountryChanged);
    reloading(&UserLocationService::selectedStateChanged);
    reloading(&UserLocationService::selectedCityChanged);
    reloading(&UserLocationService::maxDistanceKmChanged);
    // The new sort is handed on before the reload is asked for, so a direct listener has stored it
    // by the time the reload reads it.
    m_watches << connect(m_location, &UserLocationService::sortByChanged, this, [this] {
        if (!m_location->sortBy().isEmpty())
            Q_EMIT sortPicked(m_location->sortBy());
        Q_EMIT changed();
        Q_EMIT reloadWanted();
    });
    // The label is only displayed, so its change repaints the texts without a reload.
    m_watches << connect(m_location, &UserLocationService::locationLabelChanged, this, &HomeLocation::changed);
}

void HomeLocation::stop()
{
    for (const auto &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
}

QString HomeLocation::buttonText() const
{
    QString label;
    // The most precise place wins: city, then state, then country, then the service's own label.
    // An empty value counts as missing.
    if (m_location) {
        label = m_location->selectedCity().value_or(QString());
        if (label.isEmpty())
            label = m_location->selectedState().value_or(QString());
        if (label.isEmpty())
            label = m_location->selectedCountry().value_or(QString());
        if (label.isEmpty())
            label = m_location->locationLabel();
    }
    if (label.isEmpty() || label == UserLocationService::detectingLabel)
        label = QStringLiteral("Current Location");
    if (m_location && m_location->maxDistanceKm())
        label += QStringLiteral(" • %1km").arg(qint64(std::trunc(*m_location->maxDistanceKm()))); // fraction dropped
    return label;
}

bool HomeLocation::hasActiveFilter() const { return m_location && m_location->hasActiveFilter(); }

QString HomeLocation::menuText() const
{
    QString label = buttonText();
    // Cuts off the radius that buttonText() appended: "Springfield • 25km" becomes "Location:
    // Springfield".
    const int radius = label.indexOf(QStringLiteral(" • "));
    if (radius >= 0)
        label.truncate(radius);
    return QStringLiteral("Location: ") + label;
}
