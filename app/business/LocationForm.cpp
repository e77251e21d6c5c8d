/*
 * Fills the branch form from a local row and the backend's record, keeps its country, state and
 * city lists in step with the choices, and passes the result to the owning controller to save. A
 * choice arrives as a name, is looked up in the loaded list, and its id fetches the next list
 * down. Requests run as coroutines on the owner, so the form may be gone when one resumes; a
 * QPointer taken before the wait is tested before members are touched again. Lists and hints are
 * announced by listsChanged, the other values by changed.
 */
#include "business/LocationForm.h"

#include "api/GeoApi.h"
#include "business/BranchDirectoryController.h"
#include "business/BusinessNotices.h"
#include "platform/Geolocation.h"
#include "platform/Platform.h"
#include "storage/LocationsTable.h"

#include <cmath>

namespace {

// Value and name are the same text, so a picked entry comes back as the name that the choose
// methods search for.
QVariantMap item(const QString &value, const QString &subtitle = {})
{
    return {{QStringLiteral("value"), value},
            {QStringLiteral("name"), value},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("leading"), QString()}};
}

// A record's value as text; absent for a missing or null value.
std::optional<QString> textOf(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A whole double is written as plain digits: 2500000.0 becomes "2500000", which wholeId can
    // parse, where an exponent form would fail. The bound of 1e15 keeps the cast inside qint64 and
    // also turns infinities away. A fraction such as 6.5244 goes on to toString.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}

// A coordinate given as a number or as numeric text.
std::optional<double> decimalOf(const QVariantMap &record, const QString &key)
{
    const std::optional<QString> text = textOf(record, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    // Text such as "nan" or "inf" parses as a double, so ok alone would let it through as a
    // coordinate.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The match is exact and the first record wins when two share a name. No match gives an empty map,
// which the choose methods take as no choice.
QVariantMap findByName(const QVariantList &records, const QString &name)
{
    for (const QVariant &entry : records) {
        const QVariantMap record = entry.toMap();
        if (record.value(QStringLiteral("name")).toString() == name)
            return record;
    }
    return {};
}

} // namespace

LocationForm::LocationForm(BranchDirectoryController *owner, const LocalLocation *row, const QVariantMap &remote)
    : QObject(owner)
    , m_owner(owner)
{
    // Without a row the id stays empty, and that is what makes editing() false and _save add
    // instead of update.
    if (row) {
        m_locationId = row->id;
        m_name = row->name;
        m_address = row->address.value_or(QString());
        m_phone = row->phone.value_or(QString());
    }
    if (remote.isEmpty()) {
        // The first branch of a business is proposed as its main branch.
        m_isPrimary = !row && owner->locations().isEmpty();
    } else {
        // Each coordinate is parsed on its own, so one may be set while the other is absent;
        // hasCoordinates needs both.
        m_latitude = decimalOf(remote, QStringLiteral("latitude"));
        m_longitude = decimalOf(remote, QStringLiteral("longitude"));
        m_isPrimary = BranchDirectoryController::isMainBranch(remote);
        m_countryId = textOf(remote, QStringLiteral("country_id"));
        m_stateId = textOf(remote, QStringLiteral("state_id"));
        m_cityId = textOf(remote, QStringLiteral("city_id"));
        m_countryName = textOf(remote, QStringLiteral("country"));
        m_stateName = textOf(remote, QStringLiteral("state"));
        m_cityName = textOf(remote, QStringLiteral("city"));
    }
}

LocationForm::~LocationForm() = default;

// Kept apart from the constructor because isOpen compares the owner's current form with this one:
// answers that came before the owner held the form would be dropped.
void LocationForm::start()
{
    if (m_owner)
        m_owner->launch(_loadGeography(), QStringLiteral("Loading the geography"));
}

// Being alive is not enough: the owner must exist, not be closed, and still have this very form as
// its current one. A form replaced by another therefore counts as closed.
bool LocationForm::isOpen() const
{
    return m_owner && !m_owner->isClosed() && m_owner->locationForm() == this;
}

// Like the other setters, signals only on a real change, so a field that writes the same text back
// does not set off another round of updates.
void LocationForm::setName(const QString &v)
{
    if (v != m_name) {
        m_name = v;
        Q_EMIT changed();
    }
}

void LocationForm::setAddress(const QString &v)
{
    if (v != m_address) {
        m_address = v;
        Q_EMIT changed();
    }
}

void LocationForm::setPhone(const QString &v)
{
    if (v != m_phone) {
        m_phone = v;
        Q_EMIT changed();
    }
}

void LocationForm::setPrimary(bool on)
{
    if (on != m_isPrimary) {
        m_isPrimary = on;
        Q_EMIT changed();
    }
}

QVariantList LocationForm::countryItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_countries) {
        const QVariantMap c = entry.toMap();
        items << item(c.value(QStringLiteral("name")).toString(), c.value(QStringLiteral("iso2")).toString());
    }
    return items;
}

QVariantList LocationForm::stateItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_states)
        items << item(entry.toMap().value(QStringLiteral("name")).toString());
    return items;
}

QVariantList LocationForm::cityItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_cities)
        items << item(entry.toMap().value(QStringLiteral("name")).toString());
    return items;
}

// Goes by the loaded list, not by the chosen country, so the text switches when the states arrive.
// That is why the property is notified by listsChanged.
QString LocationForm::stateHint() const
{
    return m_states.isEmpty() ? QStringLiteral("Select country first") : QStringLiteral("Select state");
}

QString LocationForm::cityHint() const
{
    return m_cities.isEmpty() ? QStringLiteral("Select state first") : QStringLiteral("Select city");
}

QString LocationForm::coordinatesLine() const
{
    const auto show = [](const std::optional<double> &v) {
        return v ? QString::number(*v, 'f', 6) : QStringLiteral("None");
    };
    return QStringLiteral("Lat: ") + show(m_latitude) + QStringLiteral(" | Lng: ") + show(m_longitude);
}

// " 25 " gives 25, while "25.5", an empty text or a number too large for qint64 gives no value
// instead of 0.
std::optional<qint64> LocationForm::wholeId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    bool ok = false;
    const qint64 value = id->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Loads top down: countries, then the states of the stored or proposed country, then the cities of
// the stored state. Each list is announced as soon as it is in, so the pickers fill step by step.
QCoro::Task<> LocationForm::_loadGeography()
{
    QPointer<LocationForm> self(this);
    const QVariantList countries = co_await m_owner->guarded(GeoApi::getCountries());
    if (!self || !self->isOpen())
        co_return;
    m_countries = countries;
    Q_EMIT listsChanged();
    // A stored country comes from the backend's record. Its states are fetched here directly, not
    // through _loadStates, which would clear the state and city the record names.
    if (m_countryId && !m_countryId->isEmpty()) {
        const QVariantList states = co_await m_owner->guarded(GeoApi::getStates(m_countryId));
        if (!self || !self->isOpen())
            co_return;
        m_states = states;
        Q_EMIT listsChanged();
    } else if (!m_countries.isEmpty() && !editing()) {
        // Adding: Nigeria when listed, else the first country; never a state or city.
        QVariantMap chosen = m_countries.first().toMap();
        for (const QVariant &entry : m_countries) {
            if (entry.toMap().value(QStringLiteral("iso2")).toString() == QLatin1String("NG")) {
                chosen = entry.toMap();
                break;
            }
        }
        // The country is set and announced before its states are requested, so the proposal is
        // visible during that wait.
        m_countryId = textOf(chosen, QStringLiteral("id"));
        m_countryName = chosen.value(QStringLiteral("name")).toString();
        Q_EMIT changed();
        const QVariantList states = co_await m_owner->guarded(GeoApi::getStates(m_countryId));
        if (!self || !self->isOpen())
            co_return;
        m_states = states;
        Q_EMIT listsChanged();
    }
    // Reached after either branch above. An edited record that names a state gets its city list
    // here, and the stored city stays chosen.
    if (m_stateId && !m_stateId->isEmpty()) {
        const QVariantList cities = co_await m_owner->guarded(GeoApi::getCities(m_stateId));
        if (!self || !self->isOpen())
            co_return;
        m_cities = cities;
        Q_EMIT listsChanged();
    }
}

// The new country shows at once, while the old state and city stay until _loadStates has the new
// list. A name not in the list changes nothing, and a record without an id changes the country but
// requests no states.
void LocationForm::chooseCountry(const QString &name)
{
    const QVariantMap country = findByName(m_countries, name);
    if (country.isEmpty())
        return;
    m_countryId = textOf(country, QStringLiteral("id"));
    m_countryName = country.value(QStringLiteral("name")).toString();
    Q_EMIT changed();
    if (m_countryId && m_owner)
        m_owner->launch(_loadStates(*m_countryId), QStringLiteral("Loading states"));
}

// The id is taken by value because the coroutine outlives the call that started it; a reference
// could dangle once it suspends.
QCoro::Task<> LocationForm::_loadStates(QString countryId)
{
    QPointer<LocationForm> self(this);
    const QVariantList states = co_await m_owner->guarded(GeoApi::getStates(countryId));
    if (!self || !self->isOpen())
        co_return;
    m_states = states;
    // State and city belong to the previous country, so both go together with the city list. With
    // that list empty, cityHint is back at "Select state first".
    m_stateId.reset();
    m_stateName.reset();
    m_cityId.reset();
    m_cityName.reset();
    m_cities.clear();
    // Both signals are needed: one refreshes the items and hints, the other the cleared state and
    // city names.
    Q_EMIT listsChanged();
    Q_EMIT changed();
}

// Works as chooseCountry does, one level down: the state is announced first, and _loadCities
// clears the city when its list arrives.
void LocationForm::chooseState(const QString &name)
{
    const QVariantMap state = findByName(m_states, name);
    if (state.isEmpty())
        return;
    m_stateId = textOf(state, QStringLiteral("id"));
    m_stateName = state.value(QStringLiteral("name")).toString();
    Q_EMIT changed();
    if (m_stateId && m_owner)
        m_owner->launch(_loadCities(*m_stateId), QStringLiteral("Loading cities"));
}

QCoro::Task<> LocationForm::_loadCities(QString stateId)
{
    QPointer<LocationForm> self(this);
    const QVariantList cities = co_await m_owner->guarded(GeoApi::getCities(stateId));
    if (!self || !self->isOpen())
        co_return;
    m_cities = cities;
    // The old city is dropped only after the answer has passed the open check, so a late answer to
    // a closed form changes nothing.
    m_cityId.reset();
    m_cityName.reset();
    Q_EMIT listsChanged();
    Q_EMIT changed();
}

void LocationForm::chooseCity(const QString &name)
{
    const QVariantMap city = findByName(m_cities, name);
    if (city.isEmpty())
        return;
    m_cityId = textOf(city, QStringLiteral("id"));
    m_cityName = city.value(QStringLiteral("name")).toString();
    // A city's coordinates place the pin only when none is set yet.
    const std::optional<double> latitude = decimalOf(city, QStringLiteral("latitude"));
    const std::optional<double> longitude = decimalOf(city, QStringLiteral("longitude"));
    // Both halves must be present in the city and missing in the form, so a pin is never mixed
    // from two sources. A pin placed by the first city also stays when a second city is chosen.
    if (latitude && longitude && !m_latitude && !m_longitude) {
        m_latitude = latitude;
        m_longitude = longitude;
    }
    Q_EMIT changed();
}

// Replaces whatever pin is set, unlike a city's coordinates, which yield to an existing one.
void LocationForm::pickLocation(double latitude, double longitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
    Q_EMIT changed();
}

void LocationForm::setLocating(bool on)
{
    if (on != m_isLocating) {
        m_isLocating = on;
        Q_EMIT changed();
    }
}

// A press during a running capture is ignored, so two position requests cannot compete for the
// pin.
void LocationForm::captureCurrentLocation()
{
    if (m_isLocating || !m_owner)
        return;
    m_owner->launch(_captureCurrentLocation(), QStringLiteral("Capturing the location"));
}

// Checks the permission, asks for it once if it is denied, then waits for a position within
// positionTimeLimit. Each way out that still has the form must clear the locating flag, or
// captureCurrentLocation would ignore later presses.
QCoro::Task<> LocationForm::_captureCurrentLocation()
{
    QPointer<LocationForm> self(this);
    setLocating(true);
    const auto denied = [&](const QString &text) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Permission Denied"), text);
        if (self)
            self->setLocating(false);
    };
    auto *geolocation = Platform::find<Geolocation>();
    try {
        // Thrown so that a missing service takes the same way out as a failed request: the catch
        // below clears the flag and shows the reason.
        if (!geolocation)
            throw std::runtime_error("Location services are not available");
        LocationPermission permission = co_await m_owner->guarded(geolocation->checkPermission());
        if (!self)
            co_return;
        // A permanent denial ends here without asking; only a plain denial leads to a request.
        if (permission == LocationPermission::DeniedForever) {
            denied(QStringLiteral("Location permissions are permanently denied"));
            co_return;
        }
        if (permission == LocationPermission::Denied) {
            permission = co_await m_owner->guarded(geolocation->requestPermission());
            if (!self)
                co_return;
            // The answer to the request can be either kind of denial, so both are tested again,
            // each with its own text.
            if (permission == LocationPermission::Denied) {
                denied(QStringLiteral("Location permissions are denied"));
                co_return;
            }
            if (permission == LocationPermission::DeniedForever) {
                denied(QStringLiteral("Location permissions are permanently denied"));
                co_return;
            }
        }
        const GeoPosition position = co_await m_owner->guarded(geolocation->currentPosition(positionTimeLimit));
        if (!self)
            co_return;
        // Coordinates are stored before the flag is cleared, because setLocating(false) already
        // emits changed and its listeners should read the new pin.
        m_latitude = position.latitude;
        m_longitude = position.longitude;
        setLocating(false);
        Q_EMIT changed();
        // No reverse geocoder here: the coordinates are what the capture reports.
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("GPS Captured"),
                           QStringLiteral("Coordinates: ") + QString::number(position.latitude, 'f', 4)
                                   + QStringLiteral(", ") + QString::number(position.longitude, 'f', 4));
    } catch (const std::exception &error) {
        // The exception may arrive after the form is gone, so the flag is cleared through self.
        if (self)
            self->setLocating(false);
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                           QStringLiteral("Failed to retrieve location: ") + QString::fromUtf8(error.what()));
    }
}

// Ignored while a save is under way; runOnce also gets a key for the action.
void LocationForm::submit()
{
    if (m_isSaving || !m_owner)
        return;
    m_owner->runOnce(QStringLiteral("saveLocation"), [&] { return _save(); });
}

// While saving, the form cannot be cancelled; it closes through _save on success, or becomes
// cancellable again once the flag is cleared.
void LocationForm::cancel()
{
    if (m_isSaving || !m_owner)
        return;
    m_owner->closeLocationForm();
}

QCoro::Task<> LocationForm::_save()
{
    const QString name = m_name.trimmed();
    // Tested on the trimmed name and before m_isSaving is set, so a name of spaces is refused and
    // the form stays usable.
    if (name.isEmpty()) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), QStringLiteral("Location Name is required"));
        co_return;
    }
    QPointer<LocationForm> self(this);
    BranchDirectoryController *owner = m_owner;
    m_isSaving = true;
    Q_EMIT changed();
    // Read before the wait, so the success notice needs no member of the form after it has been
    // closed.
    const bool editMode = editing();
    bool saved = false;
    try {
        // Ids go out through wholeId: "25" is passed as 25, and an id that is unset or not a whole
        // number is passed as absent.
        if (editMode)
            saved = co_await owner->guarded(owner->updateLocationDetails(
                    m_locationId, name, m_address.trimmed(), m_phone.trimmed(), m_isPrimary, wholeId(m_countryId),
                    wholeId(m_stateId), wholeId(m_cityId), m_latitude, m_longitude));
        else
            saved = co_await owner->guarded(owner->addLocationDetails(
                    name, m_address.trimmed(), m_phone.trimmed(), m_isPrimary, wholeId(m_countryId),
                    wholeId(m_stateId), wholeId(m_cityId), m_latitude, m_longitude));
    } catch (...) {
        // Without this reset an exception would leave m_isSaving on, and both submit and cancel
        // would return at once from then on. The exception itself goes on to the caller.
        if (self) {
            self->m_isSaving = false;
            Q_EMIT self->changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_isSaving = false;
    Q_EMIT changed();
    // When saved is false the form stays open with its input. The open check keeps a late answer
    // from closing another form that has taken this one's place.
    if (saved && isOpen()) {
        owner->closeLocationForm();
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                           editMode ? QStringLiteral("Location updated successfully")
                                    : QStringLiteral("Location added successfully"));
    }
}
