/*
 * Holds the current point with its label and the filter values, and fills the point from the first
 * source that yields one: preferences, device, network estimate. init() starts the restore, and a
 * missing or unreadable saved point leads on to detectLocation(). Both detection steps hand what
 * they find to saveLocation(), which makes it current and writes it to the preferences. The
 * service can be destroyed while a step is suspended, so the detection coroutines test a guard
 * before they touch members again. Failures are logged and turned into a false result.
 */
#include "account/UserLocationService.h"

#include "api/GeoApi.h"
#include "core/Async.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "platform/Geolocation.h"
#include "platform/Platform.h"
#include "platform/PreferencesStore.h"

#include <QDebug>

#include <stdexcept>

namespace {

// saveLocation() writes these three keys and _loadSavedLocation() reads them back; renaming one
// makes points saved under the old name unreadable.
const QString latitudeKey = QStringLiteral("user_lat");
const QString longitudeKey = QStringLiteral("user_lng");
const QString labelKey = QStringLiteral("user_location_label");

// A stored real number. The INI-backed store hands numbers back as text after
// a restart, so numeric text counts; anything else is a value of another type.
std::optional<double> storedReal(const PreferencesStore &store, const QString &key)
{
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    bool ok = false;
    double number = 0;
    // The text "51.5" gives 51.5. Text such as "abc", or a boolean, leaves ok false and throws, so
    // the caller can tell a bad value from an absent key, which gives nullopt.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::QString:
        number = value.toDouble(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a number").arg(key).toStdString());
    return number;
}

// QML hands over undefined as an invalid variant and null as a null one; both mean that the filter
// is not set.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// An empty optional becomes an invalid QVariant, which QML reads as undefined; optionalText() is
// the way back.
QVariant variantOf(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant variantOf(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The label of a network-address estimate: "City, State" when both are known
// and differ, else the most precise part known.
QString estimateLabel(const QString &city, const QString &state, const QString &country)
{
    if (!city.isEmpty() && !state.isEmpty() && city != state)
        return city + QStringLiteral(", ") + state;
    // With city and state both "Berlin" the test above fails and the loop returns "Berlin" once.
    // With only a country known, it skips two empty parts and returns the country.
    for (const QString &part : {city, state, country}) {
        if (!part.isEmpty())
            return part;
    }
    return QStringLiteral("Estimated Location");
}

std::optional<double> estimateNumber(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Stricter than storedReal(): numeric text is refused here. The exception ends in
    // detectLocationByIp(), which then reports that no point was found.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Int
        && value.typeId() != QMetaType::LongLong)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a number").arg(key).toStdString());
    return value.toDouble();
}

QString estimateText(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    // An absent part is normal and comes back empty, which estimateLabel() skips; only a value of
    // another type throws.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    return value.toString();
}

} // namespace

UserLocationService::UserLocationService(QObject *parent) : QObject(parent)
{
    // These are the five inputs of hasActiveFilter(). A new input must be added both here and
    // there, or bindings to hasActiveFilter go stale. The signal can also fire when the answer
    // stays the same, for example when one country replaces another.
    for (auto changed : {&UserLocationService::selectedCountryChanged, &UserLocationService::selectedStateChanged,
                         &UserLocationService::selectedCityChanged, &UserLocationService::maxDistanceKmChanged,
                         &UserLocationService::sortByChanged}) {
        connect(this, changed, this, &UserLocationService::hasActiveFilterChanged);
    }
}

UserLocationService *UserLocationService::ensureRegistered()
{
    if (auto *existing = Services::find<UserLocationService>())
        return existing;
    auto *service = Services::put(new UserLocationService);
    // Runs only for a newly created service, so later calls return the existing one without
    // restoring again.
    service->init();
    return service;
}

void UserLocationService::init()
{
    // A QCoro task starts running when it is called, and _loadSavedLocation() awaits nothing
    // itself. A saved point is therefore already current when init() returns; only a detection
    // goes on afterwards.
    runDetached(_loadSavedLocation(), QStringLiteral("Failed to restore the saved location"));
}

QCoro::Task<> UserLocationService::_loadSavedLocation()
{
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString label;
    try {
        const PreferencesStore &store = Platform::get<PreferencesStore>();
        latitude = storedReal(store, latitudeKey);
        longitude = storedReal(store, longitudeKey);
        const QVariant storedLabel = store.value(labelKey);
        // An invalid variant means that no label was stored. It turns into an empty string and
        // later into the "Nearby Store Area" text, so a missing label does not cost the saved
        // point.
        if (storedLabel.isValid() && storedLabel.typeId() != QMetaType::QString)
            throw std::runtime_error("the stored label is not a text");
        label = storedLabel.toString();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Failed to read the saved location: ") + QString::fromUtf8(error.what());
        // Clearing one coordinate is enough, as the test below needs both. If latitude reads as
        // 51.5 and longitude throws, the half-read point is dropped and detection starts.
        latitude.reset();
    }
    if (!latitude || !longitude) {
        // The service is passed as a parameter, not captured: parameters are copied into the
        // coroutine frame, while captures would vanish with the temporary lambda at the end of
        // this statement. QPointer turns null if the service is destroyed.
        runDetached([](QPointer<UserLocationService> self) -> QCoro::Task<> {
            if (self)
                co_await self->detectLocation();
        }(this),
                    QStringLiteral("Location detection failed"));
        co_return;
    }
    setPoint(*latitude, *longitude);
    setLocationLabel(label.isEmpty() ? QStringLiteral("Nearby Store Area") : label);
    setSortBy(defaultSort);
}

QCoro::Task<bool> UserLocationService::detectLocation(bool forceGpsRequest)
{
    auto alive = guard(this);
    // Stays true across both steps. detectByDevice() clears it only on success, since after its
    // false result the network estimate is still to come; detectLocationByIp() clears it on its
    // own way out.
    setDetecting(true);
    const bool found = co_await detectByDevice(forceGpsRequest);
    if (!alive)
        co_return false;
    if (found)
        co_return true;
    co_return co_await detectLocationByIp();
}

// True when the device gave a position (now saved); false to fall back.
QCoro::Task<bool> UserLocationService::detectByDevice(bool forceGpsRequest)
{
    auto alive = guard(this);
    try {
        Geolocation &geolocation = Platform::get<Geolocation>();
        const bool enabled = co_await geolocation.isLocationServiceEnabled();
        if (!enabled && forceGpsRequest)
            qDebug() << "Location services are off; no system settings page to open on this desktop";
        LocationPermission permission = co_await geolocation.checkPermission();
        // Only a forced detection may prompt the user. The one at start-up takes Denied as it is
        // and falls back to the network estimate.
        if (permission == LocationPermission::Denied && forceGpsRequest)
            permission = co_await geolocation.requestPermission();
        // One check covers the awaits above, because no member is touched between them.
        if (!alive)
            co_return false;
        if (permission != LocationPermission::WhileInUse && permission != LocationPermission::Always)
            co_return false;
        // Stays true even when the position request below fails: it records the permission, not a
        // found point.
        assignAndNotify(this, m_gpsPermissionGranted, true, &UserLocationService::gpsPermissionGrantedChanged);
        // A failure thrown here, like any other in this block, is caught below and becomes false,
        // which sends detectLocation() to the network estimate.
        const GeoPosition position = co_await geolocation.currentPosition(positionTimeLimit);
        if (!alive)
            co_return false;
        setPoint(position.latitude, position.longitude);
        // No reverse geocoding on the desktop: the point keeps a fixed label.
        const QString label = QStringLiteral("Current Location");
        setLocationLabel(label);
        co_await saveLocation(label, position.latitude, position.longitude);
        // The point has been saved, so the answer is true even without the service; only the
        // member access below must be skipped.
        if (!alive)
            co_return true;
        setDetecting(false);
        co_return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("GPS detection failed, falling back to IP: ")
                                  + QString::fromUtf8(error.what());
        co_return false;
    }
}

QCoro::Task<bool> UserLocationService::detectLocationByIp()
{
    auto alive = guard(this);
    try {
        const std::optional<QVariantMap> data = co_await GeoApi::fetchIpEstimate();
        if (!alive)
            co_return false;
        if (data) {
            const std::optional<double> latitude = estimateNumber(*data, QStringLiteral("latitude"));
            const std::optional<double> longitude = estimateNumber(*data, QStringLiteral("longitude"));
            // The texts are read before the coordinates are used, so a city of the wrong type
            // throws and discards a valid latitude and longitude too.
            const QString label = estimateLabel(estimateText(*data, QStringLiteral("city")),
                                                estimateText(*data, QStringLiteral("state")),
                                                estimateText(*data, QStringLiteral("country")));
            // Half a point is useless: with one coordinate missing, control drops to the failure
            // path below.
            if (latitude && longitude) {
                setPoint(*latitude, *longitude);
                setLocationLabel(label);
                co_await saveLocation(label, *latitude, *longitude);
                if (alive)
                    setDetecting(false);
                co_return true;
            }
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("IP Location detection failed: ") + QString::fromUtf8(error.what());
    }
    // Reached when there was no estimate, when a coordinate was missing and after an exception.
    if (!alive)
        co_return false;
    // Only the initial placeholder is replaced. After an earlier success the label, say "Current
    // Location", stays with the point it describes.
    if (m_locationLabel == detectingLabel)
        setLocationLabel(QStringLiteral("Select Location"));
    setDetecting(false);
    co_return false;
}

QCoro::Task<> UserLocationService::saveLocation(QString label, double latitude, double longitude)
{
    setPoint(latitude, longitude);
    setLocationLabel(label);
    // Each saved point puts the sort back to nearest first, replacing another choice; the region
    // and radius filters are kept.
    setSortBy(defaultSort);
    // A store that cannot be written leaves the point current for this run.
    if (auto *store = Platform::find<PreferencesStore>()) {
        store->setValue(latitudeKey, latitude);
        store->setValue(longitudeKey, longitude);
        store->setValue(labelKey, label);
        try {
            // A failed flush is swallowed, so the callers still report the point as found.
            co_await store->flush();
        } catch (const std::exception &) {
        }
    }
}

void UserLocationService::detectFromDevice()
{
    // Returns to QML at once; the outcome shows through the property signals. The pointer is a
    // parameter for the same lifetime reason as in _loadSavedLocation().
    runDetached([](QPointer<UserLocationService> self) -> QCoro::Task<> {
        if (self)
            co_await self->detectLocation(true);
    }(this),
                QStringLiteral("Location detection failed"));
}

bool UserLocationService::hasActiveFilter() const
{
    // The optionals are tested for presence, not for their value: a radius of 0 still counts as a
    // filter.
    return m_selectedCountry || m_selectedState || m_selectedCity || m_maxDistanceKm || m_sortBy != defaultSort;
}

void UserLocationService::setPoint(double latitude, double longitude)
{
    // The coordinates are assigned and announced one after the other, so a slot on latitudeChanged
    // can still see the previous longitude.
    assignAndNotify(this, m_latitude, std::optional<double>(latitude), &UserLocationService::latitudeChanged);
    assignAndNotify(this, m_longitude, std::optional<double>(longitude), &UserLocationService::longitudeChanged);
}

void UserLocationService::setLocationLabel(const QString &label)
{
    assignAndNotify(this, m_locationLabel, label, &UserLocationService::locationLabelChanged);
}

void UserLocationService::setDetecting(bool detecting)
{
    assignAndNotify(this, m_isDetecting, detecting, &UserLocationService::isDetectingChanged);
}

void UserLocationService::setSelectedCountry(const std::optional<QString> &value)
{
    assignAndNotify(this, m_selectedCountry, value, &UserLocationService::selectedCountryChanged);
}

void UserLocationService::setSelectedState(const std::optional<QString> &value)
{
    assignAndNotify(this, m_selectedState, value, &UserLocationService::selectedStateChanged);
}

void UserLocationService::setSelectedCity(const std::optional<QString> &value)
{
    assignAndNotify(this, m_selectedCity, value, &UserLocationService::selectedCityChanged);
}

void UserLocationService::setMaxDistanceKm(std::optional<double> value)
{
    assignAndNotify(this, m_maxDistanceKm, value, &UserLocationService::maxDistanceKmChanged);
}

void UserLocationService::setSortBy(const QString &value)
{
    assignAndNotify(this, m_sortBy, value, &UserLocationService::sortByChanged);
}

QVariant UserLocationService::latitudeValue() const { return variantOf(m_latitude); }
QVariant UserLocationService::longitudeValue() const { return variantOf(m_longitude); }
QVariant UserLocationService::selectedCountryValue() const { return variantOf(m_selectedCountry); }
QVariant UserLocationService::selectedStateValue() const { return variantOf(m_selectedState); }
QVariant UserLocationService::selectedCityValue() const { return variantOf(m_selectedCity); }
QVariant UserLocationService::maxDistanceKmValue() const { return variantOf(m_maxDistanceKm); }
void UserLocationService::setSelectedCountryValue(const QVariant &value) { setSelectedCountry(optionalText(value)); }
void UserLocationService::setSelectedStateValue(const QVariant &value) { setSelectedState(optionalText(value)); }
void UserLocationService::setSelectedCityValue(const QVariant &value) { setSelectedCity(optionalText(value)); }

void UserLocationService::setMaxDistanceKmValue(const QVariant &value)
{
    // Null or undefined removes the radius; text such as "25" is converted to 25.
    setMaxDistanceKm(value.isValid() && !value.isNull() ? std::optional<double>(value.toDouble()) : std::nullopt);
}
