/*
 * Gathers the values for a new business, fills the currency and geography lists in the background,
 * and passes one request to the shared business controller. The lists form a chain: a country
 * loads its states and a state loads its cities, and each reply clears the choices below it.
 * Choices are made by name, looked up in the loaded records, and stored as an id and a name.
 * Locating tries the device position first and an estimate by IP address second, then walks the
 * same chain with the names the estimate gave.
 */
#include "business/CreateBusinessController.h"

#include "api/BusinessApi.h"
#include "api/GeoApi.h"
#include "business/BusinessController.h"
#include "business/BusinessNotices.h"
#include "core/Observable.h"
#include "net/AppConfig.h"
#include "platform/Geolocation.h"
#include "platform/Platform.h"

#include <QColor>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Ids may arrive as text or as JSON numbers, which are doubles. A double is turned into
// whole-number text, so 161.0 becomes "161"; an absent or null value gives an empty string.
QString textOf(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toLongLong());
    return value.toString();
}

// An empty string counts as no value, so a blank currency in a country record does not replace the
// current choice.
bool hasValue(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// The first record whose "name" is `name` (exactly, or ignoring case).
std::optional<QVariantMap> findByName(const QVariantList &records, const QString &name, Qt::CaseSensitivity cs)
{
    for (const QVariant &entry : records) {
        const QVariantMap record = entry.toMap();
        if (record.value(QStringLiteral("name")).toString().compare(name, cs) == 0)
            return record;
    }
    return std::nullopt;
}

// Turns a missing or empty id into nullopt, so callers can test the result before they request the
// next list.
std::optional<QString> idOf(const QVariantMap &record)
{
    const QString id = textOf(record, QStringLiteral("id"));
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Builds the one shape shared by the four choice lists. "value" is what identifies the entry and
// "name" is its label; the other two stay empty when not given.
QVariantMap item(const QString &value, const QString &name, const QString &subtitle = {}, const QString &leading = {})
{
    return {{QStringLiteral("value"), value},
            {QStringLiteral("name"), name},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("leading"), leading}};
}

} // namespace

CreateBusinessController::CreateBusinessController(QObject *parent) : Controller(parent)
{
    // Paired with the release in close(), which must name the same owner.
    m_businessController = BusinessController::acquire(this);
}

void CreateBusinessController::init()
{
    // The two loads run independently and may finish in either order; the default currency is
    // settled so that the country's own currency wins in both cases.
    launch(_loadCurrencies(), QStringLiteral("Loading currencies"));
    launch(_loadCountries(), QStringLiteral("Loading countries"));
}

void CreateBusinessController::close()
{
    BusinessController::release(this);
}

void CreateBusinessController::setName(const QString &v)
{
    assignAndNotify(this, m_name, v, &CreateBusinessController::formChanged);
}
void CreateBusinessController::setSubdomain(const QString &v)
{
    assignAndNotify(this, m_subdomain, v, &CreateBusinessController::formChanged);
}
void CreateBusinessController::setLocationName(const QString &v)
{
    assignAndNotify(this, m_locationName, v, &CreateBusinessController::formChanged);
}
void CreateBusinessController::setAddress(const QString &v)
{
    assignAndNotify(this, m_address, v, &CreateBusinessController::formChanged);
}
void CreateBusinessController::setPhone(const QString &v)
{
    assignAndNotify(this, m_phone, v, &CreateBusinessController::formChanged);
}

QString CreateBusinessController::storefrontSuffix()
{
    return QStringLiteral(".") + AppConfig::storefrontDomain();
}

QVariantList CreateBusinessController::currencyItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_currencies) {
        const QVariantMap c = entry.toMap();
        const QString code = c.value(QStringLiteral("code")).toString();
        const QString symbol = c.value(QStringLiteral("symbol")).toString();
        const QString name = c.value(QStringLiteral("name")).toString();
        // Code NGN with symbol ₦ and name Nigerian Naira gives the label "NGN (₦) — Nigerian
        // Naira", while the value stays the bare code that chooseCurrency() stores.
        items << item(code, code + QStringLiteral(" (") + symbol + QStringLiteral(") — ") + name, name, symbol);
    }
    return items;
}

QVariantList CreateBusinessController::countryItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_countries) {
        const QVariantMap c = entry.toMap();
        const QString name = c.value(QStringLiteral("name")).toString();
        // The value is the name, not the id, because chooseCountry() finds the record by its exact
        // name. States and cities follow the same rule.
        items << item(name, name, c.value(QStringLiteral("iso2")).toString());
    }
    return items;
}

QVariantList CreateBusinessController::stateItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_states) {
        const QString name = entry.toMap().value(QStringLiteral("name")).toString();
        items << item(name, name);
    }
    return items;
}

QVariantList CreateBusinessController::cityItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_cities) {
        const QString name = entry.toMap().value(QStringLiteral("name")).toString();
        items << item(name, name);
    }
    return items;
}

QString CreateBusinessController::gpsButtonText() const
{
    // Testing the latitude is enough, since setPin() is the one place that writes the coordinates
    // and it writes both.
    return m_latitude ? QStringLiteral("GPS Saved") : QStringLiteral("Get GPS Pin");
}

void CreateBusinessController::setLocating(bool on)
{
    assignAndNotify(this, m_isLocating, on, &CreateBusinessController::isLocatingChanged);
}

void CreateBusinessController::setPin(double latitude, double longitude)
{
    // Both halves are stored before the signal, so a reader of pinChanged never sees a new
    // latitude beside an old longitude.
    m_latitude = latitude;
    m_longitude = longitude;
    Q_EMIT pinChanged();
}

void CreateBusinessController::chooseCurrency(const QString &code)
{
    m_selectedCurrency = code;
    Q_EMIT choicesChanged();
}

void CreateBusinessController::chooseCountry(const QString &name)
{
    // The match is case-sensitive because the name comes from an entry of countryItems(). A name
    // that is not in the list changes nothing.
    const std::optional<QVariantMap> country = findByName(m_countries, name, Qt::CaseSensitive);
    if (!country)
        return;
    m_countryId = textOf(*country, QStringLiteral("id"));
    m_countryName = country->value(QStringLiteral("name")).toString();
    // "currency" is preferred over "default_currency"; when the record has neither, the currency
    // chosen so far stays.
    if (hasValue(*country, QStringLiteral("currency")))
        m_selectedCurrency = country->value(QStringLiteral("currency")).toString();
    else if (hasValue(*country, QStringLiteral("default_currency")))
        m_selectedCurrency = country->value(QStringLiteral("default_currency")).toString();
    // Announced before the states are requested, so the country and currency show at once and the
    // state list follows with its reply.
    Q_EMIT choicesChanged();
    if (const auto id = idOf(*country))
        launch(_loadStates(*id), QStringLiteral("Loading states"));
}

void CreateBusinessController::chooseState(const QString &name)
{
    // Searches the states loaded last, so a name from another country's list finds nothing unless
    // both lists contain it.
    const std::optional<QVariantMap> state = findByName(m_states, name, Qt::CaseSensitive);
    if (!state)
        return;
    m_stateId = textOf(*state, QStringLiteral("id"));
    m_stateName = state->value(QStringLiteral("name")).toString();
    Q_EMIT choicesChanged();
    // Cities are requested by id, so a state record without one starts no request.
    if (const auto id = idOf(*state))
        launch(_loadCities(*id), QStringLiteral("Loading cities"));
}

void CreateBusinessController::chooseCity(const QString &name)
{
    // The last link of the chain: a city has nothing below it to load.
    const std::optional<QVariantMap> city = findByName(m_cities, name, Qt::CaseSensitive);
    if (!city)
        return;
    m_cityId = textOf(*city, QStringLiteral("id"));
    m_cityName = city->value(QStringLiteral("name")).toString();
    Q_EMIT choicesChanged();
}

void CreateBusinessController::pickLocation(double latitude, double longitude)
{
    // Reverse geocoding is not offered on this platform: the pin alone changes.
    setPin(latitude, longitude);
}

void CreateBusinessController::captureCurrentLocation()
{
    // The flag stays set for the whole search, permission prompt and network estimate included, so
    // a second press during it starts nothing.
    if (m_isLocating)
        return;
    launch(_captureCurrentLocation(), QStringLiteral("Capturing the location"));
}

void CreateBusinessController::create()
{
    // The button and Enter in the last field both end here: one creation
    // per press, until its reply.
    runOnce(QStringLiteral("create"), [this] { return _onCreate(); });
}

QCoro::Task<> CreateBusinessController::_loadCurrencies()
{
    try {
        const ApiResult<QVariantList> listed = co_await guarded(BusinessApi::currencies());
        // An unsuccessful answer leaves the list and the chosen currency as they were.
        if (!listed.ok())
            co_return;
        QVariantList entries;
        for (const QVariant &value : listed.value()) {
            const QVariantMap c = value.toMap();
            // Entries that are not maps or have no code are skipped, because the code is what gets
            // chosen and sent. A missing symbol becomes empty text, and a missing name is replaced
            // by the code.
            if (value.typeId() != QMetaType::QVariantMap || !c.contains(QLatin1String("code"))
                || c.value(QLatin1String("code")).isNull())
                continue;
            const QString code = c.value(QLatin1String("code")).toString();
            entries << QVariantMap{
                {QStringLiteral("code"), code},
                {QStringLiteral("symbol"), c.value(QLatin1String("symbol")).toString()},
                {QStringLiteral("name"),
                 c.contains(QLatin1String("name")) ? c.value(QLatin1String("name")).toString() : code}};
        }
        // A reply with no usable entry does not replace the list, and it also keeps first() below
        // from being called on an empty one.
        if (entries.isEmpty())
            co_return;
        m_currencies = entries;
        Q_EMIT listsChanged();
        // Only an absent choice is filled: the default country's currency,
        // when it came first, stays.
        if (!m_selectedCurrency) {
            m_selectedCurrency = entries.first().toMap().value(QStringLiteral("code")).toString();
            Q_EMIT choicesChanged();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "Loading currencies failed:" << e.what();
    }
}

QCoro::Task<> CreateBusinessController::_loadCountries()
{
    // There is no handler here, so an exception leaves the task before any list or choice has
    // changed.
    const QVariantList countries = co_await guarded(GeoApi::getCountries());
    m_countries = countries;
    Q_EMIT listsChanged();
    if (countries.isEmpty())
        co_return;
    // The first country is the fallback; the one with iso2 "NG" takes its place wherever it stands
    // in the list.
    QVariantMap chosen = countries.first().toMap();
    for (const QVariant &entry : countries) {
        if (entry.toMap().value(QStringLiteral("iso2")).toString() == QLatin1String("NG")) {
            chosen = entry.toMap();
            break;
        }
    }
    m_countryId = idOf(chosen);
    m_countryName = chosen.value(QStringLiteral("name")).toString();
    // Written without checking for an earlier value, so the first entry of the currency list, if
    // that load finished sooner, gives way to the country's currency.
    if (hasValue(chosen, QStringLiteral("currency")))
        m_selectedCurrency = chosen.value(QStringLiteral("currency")).toString();
    Q_EMIT choicesChanged();
    if (m_countryId)
        launch(_loadStates(*m_countryId), QStringLiteral("Loading states"));
}

// The id is taken by value: the coroutine keeps its own copy while it waits, even if the member
// the caller read it from changes.
QCoro::Task<> CreateBusinessController::_loadStates(QString countryId)
{
    const QVariantList states = co_await guarded(GeoApi::getStates(countryId));
    m_states = states;
    // The state, the city and the city list belonged to the previous country, so they go together
    // with its states. All of it is done before the signals, so no reader sees a city left from
    // the old country.
    m_stateId.reset();
    m_stateName.reset();
    m_cityId.reset();
    m_cityName.reset();
    m_cities.clear();
    Q_EMIT listsChanged();
    Q_EMIT choicesChanged();
}

QCoro::Task<> CreateBusinessController::_loadCities(QString stateId)
{
    const QVariantList cities = co_await guarded(GeoApi::getCities(stateId));
    m_cities = cities;
    // The chosen city came from the previous list; the state stays, as it is what this list was
    // requested for.
    m_cityId.reset();
    m_cityName.reset();
    Q_EMIT listsChanged();
    Q_EMIT choicesChanged();
}

QCoro::Task<> CreateBusinessController::_captureCurrentLocation()
{
    setLocating(true);
    // Its destructor ends the busy state on every way out: the early return, an exception or the
    // normal end. After close() it leaves the flag alone and emits nothing.
    struct LocatingScope
    {
        CreateBusinessController *self;
        ~LocatingScope()
        {
            if (!self->isClosed())
                self->setLocating(false);
        }
    } scope{this};

    // Coordinates can come from the device or the estimate, but the three names are filled by the
    // estimate alone. A device position therefore sets the pin and leaves the chosen country,
    // state and city untouched.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;

    // Without a geolocation service, the search goes straight to the estimate by IP address.
    if (auto *geolocation = Platform::find<Geolocation>()) {
        try {
            LocationPermission permission = co_await guarded(geolocation->checkPermission());
            // The permission is requested once, and only when it is Denied; any result other than
            // WhileInUse or Always falls through to the estimate.
            if (permission == LocationPermission::Denied)
                permission = co_await guarded(geolocation->requestPermission());
            if (permission == LocationPermission::WhileInUse || permission == LocationPermission::Always) {
                try {
                    // Read first as a reserve: if the fresh position below fails or runs out of
                    // time, these coordinates remain and no estimate is requested.
                    if (const auto last = co_await guarded(geolocation->lastKnownPosition())) {
                        latitude = last->latitude;
                        longitude = last->longitude;
                    }
                } catch (const std::exception &) {
                    // The last known position is a bonus; its failure is ignored.
                }
                try {
                    // A fresh position overwrites the last known one. Its failure is caught here,
                    // so it does not end the search.
                    const GeoPosition current = co_await guarded(geolocation->currentPosition(positionTimeLimit));
                    latitude = current.latitude;
                    longitude = current.longitude;
                } catch (const std::exception &e) {
                    qDebug().noquote() << QStringLiteral("GPS error: ") + QString::fromUtf8(e.what());
                }
            }
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Location permission/service check error: ")
                                      + QString::fromUtf8(e.what());
        }
    }

    if (!latitude || !longitude) {
        const std::optional<QVariantMap> estimate = co_await guarded(GeoApi::detectLocationByIp());
        if (estimate) {
            const QVariant lat = estimate->value(QStringLiteral("latitude"));
            const QVariant lon = estimate->value(QStringLiteral("longitude"));
            // Both coordinates must be present, so an estimate with only one gives no pin. Its
            // place names are still read, but they are used only if the check below passes.
            if (lat.isValid() && !lat.isNull() && lon.isValid() && !lon.isNull()) {
                latitude = lat.toDouble();
                longitude = lon.toDouble();
            }
            // Keeps an absent field apart from an empty one; the matching below skips both.
            const auto textField = [&](const char *key) -> std::optional<QString> {
                const QVariant v = estimate->value(QLatin1String(key));
                if (!v.isValid() || v.isNull())
                    return std::nullopt;
                return v.toString();
            };
            city = textField("city");
            state = textField("state");
            country = textField("country");
        }
    }

    // Nothing on the form has changed up to this point, so the person continues with the same
    // choices.
    if (!latitude || !longitude) {
        ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Warning);
        options.placement = ToastHelper::Placement::Top;
        ToastHelper::show(QStringLiteral("Location Notice"),
                          QStringLiteral("Could not detect exact GPS coordinates. Please select your country, "
                                         "state, and city below."),
                          options);
        co_return;
    }

    // The pin is saved before the names are matched, so it stays even when none of them is in the
    // lists.
    setPin(*latitude, *longitude);

    if (country && !country->isEmpty() && !m_countries.isEmpty()) {
        for (const QVariant &entry : m_countries) {
            const QVariantMap record = entry.toMap();
            // The estimate may name the country or give its two-letter code, so "nigeria" and "ng"
            // both match a record with name "Nigeria" and iso2 "NG".
            if (record.value(QStringLiteral("name")).toString().compare(*country, Qt::CaseInsensitive) == 0
                || record.value(QStringLiteral("iso2")).toString().compare(*country, Qt::CaseInsensitive) == 0) {
                m_countryId = idOf(record);
                m_countryName = record.value(QStringLiteral("name")).toString();
                Q_EMIT choicesChanged();
                // Awaited rather than launched: the load replaces m_states and clears the chosen
                // state, so the state can be matched only after it has finished. Launched, it
                // could wipe the match made below.
                if (m_countryId)
                    co_await _loadStates(*m_countryId);
                break;
            }
        }
    }
    if (state && !state->isEmpty() && !m_states.isEmpty()) {
        if (const auto record = findByName(m_states, *state, Qt::CaseInsensitive)) {
            m_stateId = idOf(*record);
            m_stateName = record->value(QStringLiteral("name")).toString();
            Q_EMIT choicesChanged();
            // Awaited for the same reason one level down, as _loadCities() clears the chosen city
            // when its reply arrives.
            if (m_stateId)
                co_await _loadCities(*m_stateId);
        }
    }
    if (city && !city->isEmpty() && !m_cities.isEmpty()) {
        if (const auto record = findByName(m_cities, *city, Qt::CaseInsensitive)) {
            m_cityId = idOf(*record);
            m_cityName = record->value(QStringLiteral("name")).toString();
            Q_EMIT choicesChanged();
        }
    }

    // The notice rounds to four decimals, so 6.52438 shows as 6.5244; the pin keeps the full
    // value.
    showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Location Captured"),
                       QStringLiteral("Coordinates: ") + QString::number(*latitude, 'f', 4) + QStringLiteral(", ")
                           + QString::number(*longitude, 'f', 4));
}

CreateTenantRequest CreateBusinessController::request() const
{
    CreateTenantRequest r;
    r.businessName = m_name.trimmed();
    // " MyShop " is sent as "myshop"; the field itself keeps what was typed.
    r.subdomain = m_subdomain.trimmed().toLower();
    r.defaultCurrency = m_selectedCurrency;
    const QString outlet = m_locationName.trimmed();
    // A blank branch name falls back to the form's initial value, so clearing the field does not
    // send an empty name.
    r.locationName = outlet.isEmpty() ? QStringLiteral("Main Store") : outlet;
    r.address = m_address.trimmed();
    // There is a single address field, so both address values carry the same text.
    r.formattedAddress = r.address;
    r.latitude = m_latitude;
    r.longitude = m_longitude;
    // The city id goes out as a number while the form holds text. Text that is not a number leaves
    // it unset, and the city's name is still sent below.
    if (m_cityId) {
        bool ok = false;
        const qint64 id = m_cityId->toLongLong(&ok);
        if (ok)
            r.cityId = id;
    }
    r.countryId = m_countryId;
    r.state = m_stateName;
    r.city = m_cityName;
    r.phone = m_phone.trimmed();
    return r;
}

QCoro::Task<> CreateBusinessController::_onCreate()
{
    // The values are read once, before the wait, so typing while the request is under way does not
    // alter it.
    const CreateTenantRequest body = request();
    // These are the two fields checked here. They are already trimmed, so a name of spaces alone
    // counts as empty.
    if (body.businessName.isEmpty() || body.subdomain.isEmpty()) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                                QStringLiteral("Please enter business name and subdomain"));
        co_return;
    }
    co_await guarded(m_businessController->createBusiness(body));
}
