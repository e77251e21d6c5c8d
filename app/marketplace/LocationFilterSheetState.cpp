/*
 * Runs a chain of country, state and city choices over lists that are fetched asynchronously. Each
 * request carries the generation number of its list, and store() accepts the answer only while
 * that number is still current. An accepted country or state list starts the request for the level
 * below when the chosen name is found in it. Changing a choice clears what lies below it and
 * raises those generations. load() copies the service's values in and apply() writes them back,
 * while detect() works on the service directly.
 */
#include "marketplace/LocationFilterSheetState.h"

#include "account/UserLocationService.h"
#include "api/GeoApi.h"
#include "core/Async.h"
#include "ui/ToastHelper.h"

#include <QPointer>

namespace {

// Gives "nothing chosen" a single form: "  " becomes nullopt and " Oslo " becomes "Oslo", so the
// code below only has to test whether the optional is set.
std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

LocationFilterSheetState::LocationFilterSheetState(QObject *parent) : QObject(parent)
{
    // The pickers' positions follow the chosen names as well as the lists.
    connect(this, &LocationFilterSheetState::changed, this, &LocationFilterSheetState::listsChanged);
}

// Connects to the service on the first call that finds one. m_connected keeps later calls from
// connecting again, which would emit serviceChanged several times for one change.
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
    // The country list is kept, so its picker still has the earlier entries while the new list is
    // on its way. States and cities depend on the choices just copied and must be fetched again.
    m_states.clear();
    m_cities.clear();
    Q_EMIT changed();
    Q_EMIT serviceChanged();
    m_loading[int(List::States)] = m_loading[int(List::Cities)] = false;
    m_loading[int(List::Countries)] = true;
    Q_EMIT listsChanged();
    // Raising the counter first makes this the current request: with the counter at 3 it goes out
    // as 4, and an answer still carrying 3 is ignored by store().
    runDetached(fetchList(QPointer<LocationFilterSheetState>(this), List::Countries,
                          ++m_generation[int(List::Countries)], std::nullopt),
                QStringLiteral("Error loading countries"));
}

void LocationFilterSheetState::closed()
{
    for (quint64 &generation : m_generation)
        ++generation;
    // An outdated answer returns from store() before it reaches the loading flag, so the flags
    // have to be cleared here or isLoading would stay true.
    for (bool &loading : m_loading)
        loading = false;
    Q_EMIT listsChanged();
}

QStringList LocationFilterSheetState::namesOf(const QVariantList &list)
{
    QStringList names;
    for (const QVariant &entry : list)
        names << entry.toMap().value(QStringLiteral("name")).toString();
    return names;
}

namespace {

QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QVariantMap pickerItem(const QString &value, const QString &name, const QString &subtitle)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("name"), name}, {QStringLiteral("subtitle"), subtitle}};
}

} // namespace

QVariantList LocationFilterSheetState::countryItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_countries) {
        const QVariantMap country = entry.toMap();
        const QString name = textOf(country, "name");
        const QString emoji = textOf(country, "emoji");
        // The value stays the plain name because idOf and countryIndex compare with the "name"
        // entry; the emoji goes only into the displayed text.
        items.append(pickerItem(name, emoji.isEmpty() ? name : emoji + QLatin1Char(' ') + name, textOf(country, "iso2")));
    }
    return items;
}

QVariantList LocationFilterSheetState::stateItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_states) {
        const QVariantMap state = entry.toMap();
        items.append(pickerItem(textOf(state, "name"), textOf(state, "name"), textOf(state, "state_code")));
    }
    return items;
}

QVariantList LocationFilterSheetState::cityItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_cities) {
        const QString name = textOf(entry.toMap(), "name");
        items.append(pickerItem(name, name, QString()));
    }
    return items;
}

QString LocationFilterSheetState::countryHint() const
{
    return isLoading() ? QStringLiteral("Loading countries...") : QStringLiteral("Select Country");
}

QString LocationFilterSheetState::stateHint() const
{
    if (m_states.isEmpty())
        return m_country ? QStringLiteral("No states available") : QStringLiteral("Select Country first");
    return QStringLiteral("Select State");
}

QString LocationFilterSheetState::cityHint() const
{
    return m_cities.isEmpty() && !m_state ? QStringLiteral("Select State first") : QStringLiteral("Select City");
}

// Compares exactly, including case, and the first match wins. The result is an invalid QVariant
// when no entry matches or the match has no id, so callers test it before requesting the level
// below. With orIso2 a country held as its code, such as "NO", is found too.
QVariant LocationFilterSheetState::idOf(const QVariantList &list, const QString &name, bool orIso2)
{
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("name")).toString() == name
            || (orIso2 && map.value(QStringLiteral("iso2")).toString() == name))
            return map.value(QStringLiteral("id"));
    }
    return {};
}

void LocationFilterSheetState::loadStates(const QVariant &countryId)
{
    m_loading[int(List::States)] = true;
    Q_EMIT listsChanged();
    runDetached(fetchList(QPointer<LocationFilterSheetState>(this), List::States, ++m_generation[int(List::States)],
                          countryId.toString()),
                QStringLiteral("Error loading states"));
}

void LocationFilterSheetState::loadCities(const QVariant &stateId)
{
    m_loading[int(List::Cities)] = true;
    Q_EMIT listsChanged();
    runDetached(fetchList(QPointer<LocationFilterSheetState>(this), List::Cities, ++m_generation[int(List::Cities)],
                          stateId.toString()),
                QStringLiteral("Error loading cities"));
}

// Static, with the object passed as a QPointer, because the request can outlive the sheet. The
// parameters are kept in the coroutine itself, and no member is touched before the pointer has
// been tested.
QCoro::Task<> LocationFilterSheetState::fetchList(QPointer<LocationFilterSheetState> self, List which,
                                                  quint64 generation, std::optional<QString> parentId)
{
    QVariantList list;
    switch (which) {
    case List::Countries:
        list = co_await GeoApi::getCountries();
        break;
    case List::States:
        list = co_await GeoApi::getStates(parentId);
        break;
    case List::Cities:
        list = co_await GeoApi::getCities(parentId);
        break;
    }
    // The pointer is null when the object was destroyed during the wait; the list is then
    // discarded.
    if (self)
        self->store(which, generation, list);
}

void LocationFilterSheetState::store(List which, quint64 generation, const QVariantList &list)
{
    if (m_generation[int(which)] != generation)
        return; // for an earlier choice, or the sheet has closed
    // Cleared only after the generation test, so a late answer to an earlier request cannot end
    // the loading state of a newer one.
    m_loading[int(which)] = false;
    switch (which) {
    case List::Countries:
        m_countries = list;
        // After load() has restored a country, state and city, the three lists arrive one after
        // another: the country list supplies the id for the states, and the state list the id for
        // the cities. The chain stops at the first list that is empty or lacks the chosen name.
        if (m_country && !list.isEmpty()) {
            const QVariant id = idOf(list, *m_country, true);
            if (id.isValid() && !id.isNull())
                loadStates(id);
        }
        break;
    case List::States:
        m_states = list;
        if (m_state && !list.isEmpty()) {
            const QVariant id = idOf(list, *m_state);
            if (id.isValid() && !id.isNull())
                loadCities(id);
        }
        break;
    case List::Cities:
        m_cities = list;
        break;
    }
    Q_EMIT listsChanged();
}

void LocationFilterSheetState::setSelectedCountry(const QString &country)
{
    // A new country empties the state and city below it.
    m_country = nonEmpty(country);
    m_state.reset();
    m_city.reset();
    m_states.clear();
    m_cities.clear();
    ++m_generation[int(List::States)]; // lists of the earlier country are dropped
    ++m_generation[int(List::Cities)];
    // The requests made outdated above will not reset these flags themselves. loadStates below
    // sets the state flag again if a new request goes out.
    m_loading[int(List::States)] = m_loading[int(List::Cities)] = false;
    Q_EMIT changed();
    Q_EMIT listsChanged();
    // Looked up by name only, in the list already held. When the choice was emptied or the name is
    // not listed, no request is sent and the state list stays empty.
    const QVariant id = m_country ? idOf(m_countries, *m_country) : QVariant();
    if (id.isValid() && !id.isNull())
        loadStates(id);
}

// Clears only the city level. m_states stays, so another state of the same country can be picked
// without a new request, and its id can still be looked up below.
void LocationFilterSheetState::setSelectedState(const QString &state)
{
    m_state = nonEmpty(state);
    m_city.reset();
    m_cities.clear();
    ++m_generation[int(List::Cities)];
    m_loading[int(List::Cities)] = false;
    Q_EMIT changed();
    Q_EMIT listsChanged();
    const QVariant id = m_state ? idOf(m_states, *m_state) : QVariant();
    if (id.isValid() && !id.isNull())
        loadCities(id);
}

void LocationFilterSheetState::setSelectedCity(const QString &city)
{
    m_city = nonEmpty(city);
    Q_EMIT changed();
}

void LocationFilterSheetState::moveSlider(int value)
{
    // Integer division rounds to the nearest multiple of 5: 37 gives 39 / 5 * 5 = 35, and 38 gives
    // 40. Values below 5 end at 5. From 98 upwards the result is 100, which is stored as no limit,
    // while 97 still gives 95.
    const int snapped = qBound(5, (value + 2) / 5 * 5, 100);
    m_radiusKm = snapped >= 100 ? std::nullopt : std::optional<double>(snapped);
    // Each move also puts the sort back to the default, replacing a chip chosen before.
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

// Countries do not depend on a choice, so their list, generation and loading flag are left alone
// and a country request under way can still finish. The service keeps its old values until
// apply().
void LocationFilterSheetState::resetAll()
{
    m_country.reset();
    m_state.reset();
    m_city.reset();
    m_radiusKm.reset();
    m_sortBy = UserLocationService::defaultSort;
    m_states.clear();
    m_cities.clear();
    ++m_generation[int(List::States)];
    ++m_generation[int(List::Cities)];
    m_loading[int(List::States)] = m_loading[int(List::Cities)] = false;
    Q_EMIT changed();
    Q_EMIT listsChanged();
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
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine,
    // while captures would live in the lambda object, which is gone once this statement ends.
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
    // The sheet may have been destroyed during the wait. The caller still learns whether a
    // location was found, but no member is touched and no notice is shown.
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

// The conversion to int cuts off fractions, so a radius of 12.5 taken from the service reads "12
// km".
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
    // service() is not const because it may make the connections. Calling it from this getter
    // means that a first read already subscribes to later label changes.
    auto *location = const_cast<LocationFilterSheetState *>(this)->service();
    return location->locationLabel();
}

bool LocationFilterSheetState::isDetecting() const
{
    auto *location = const_cast<LocationFilterSheetState *>(this)->service();
    return location->isDetecting();
}
