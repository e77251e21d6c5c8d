/*
 * Holds the form's state and exposes it to QML through properties that share a few change signals:
 * one for typed text, one for choices, one for lists, one for the pin and one for the locating
 * flag. Text fields are writable properties, while choices go through invokable methods because
 * they may start loading the next list. Values that may be absent have two getters, an optional
 * for C++ and a QVariant for QML. After construction, init() starts the loads and close() gives
 * back the shared business controller.
 */
#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class BusinessController;
// A declaration is enough for request() to return it by value; code that calls request() needs the
// full type.
struct CreateTenantRequest;

// The "Create a Business" form: the store's identity, its currency and its
// first branch with the branch's geography and map pin.
class CreateBusinessController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the navigator")
    Q_PROPERTY(BusinessController *businessController READ businessController CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString subdomain READ subdomain WRITE setSubdomain NOTIFY formChanged)
    Q_PROPERTY(QString locationName READ locationName WRITE setLocationName NOTIFY formChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY formChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY formChanged)
    Q_PROPERTY(QString storefrontSuffix READ storefrontSuffix CONSTANT)

    Q_PROPERTY(QVariant selectedCurrency READ selectedCurrencyValue NOTIFY choicesChanged)
    Q_PROPERTY(QVariant countryName READ countryNameValue NOTIFY choicesChanged)
    Q_PROPERTY(QVariant stateName READ stateNameValue NOTIFY choicesChanged)
    Q_PROPERTY(QVariant cityName READ cityNameValue NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList currencyItems READ currencyItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList countryItems READ countryItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList stateItems READ stateItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList cityItems READ cityItems NOTIFY listsChanged)

    Q_PROPERTY(QVariant latitude READ latitudeValue NOTIFY pinChanged)
    Q_PROPERTY(QVariant longitude READ longitudeValue NOTIFY pinChanged)
    Q_PROPERTY(bool isLocating READ isLocating NOTIFY isLocatingChanged)
    Q_PROPERTY(QString gpsButtonText READ gpsButtonText NOTIFY pinChanged)

public:
    explicit CreateBusinessController(QObject *parent = nullptr);

    // Starts the currency and country loads and returns without waiting, so the lists are empty at
    // first.
    void init() override;
    // Releases the business controller acquired in the constructor.
    void close() override;

    BusinessController *businessController() const { return m_businessController; }
    QString name() const { return m_name; }
    QString subdomain() const { return m_subdomain; }
    QString locationName() const { return m_locationName; }
    QString address() const { return m_address; }
    QString phone() const { return m_phone; }
    void setName(const QString &v);
    void setSubdomain(const QString &v);
    void setLocationName(const QString &v);
    void setAddress(const QString &v);
    void setPhone(const QString &v);
    // "." + the storefront's domain, shown after the subdomain.
    static QString storefrontSuffix();

    // Empty means nothing has been chosen or filled in yet.
    std::optional<QString> selectedCurrency() const { return m_selectedCurrency; }
    std::optional<QString> countryId() const { return m_countryId; }
    std::optional<QString> countryName() const { return m_countryName; }
    std::optional<QString> stateId() const { return m_stateId; }
    std::optional<QString> stateName() const { return m_stateName; }
    std::optional<QString> cityId() const { return m_cityId; }
    std::optional<QString> cityName() const { return m_cityName; }
    std::optional<double> latitudeOpt() const { return m_latitude; }
    std::optional<double> longitudeOpt() const { return m_longitude; }
    QVariantList currencies() const { return m_currencies; }
    QVariantList countries() const { return m_countries; }
    QVariantList states() const { return m_states; }
    QVariantList cities() const { return m_cities; }

    // QML sees an unset choice as undefined, which it can tell apart from an empty string.
    QVariant selectedCurrencyValue() const { return opt(m_selectedCurrency); }
    QVariant countryNameValue() const { return opt(m_countryName); }
    QVariant stateNameValue() const { return opt(m_stateName); }
    QVariant cityNameValue() const { return opt(m_cityName); }
    QVariant latitudeValue() const { return m_latitude ? QVariant(*m_latitude) : QVariant(); }
    QVariant longitudeValue() const { return m_longitude ? QVariant(*m_longitude) : QVariant(); }
    // These lists are rebuilt from the stored records on each read, so a change made to a returned
    // list does not reach the controller.
    QVariantList currencyItems() const;
    QVariantList countryItems() const;
    QVariantList stateItems() const;
    QVariantList cityItems() const;
    bool isLocating() const { return m_isLocating; }
    QString gpsButtonText() const;

    Q_INVOKABLE void chooseCurrency(const QString &code);
    // May also switch the currency to the country's own, and replaces the states once they arrive.
    Q_INVOKABLE void chooseCountry(const QString &name);
    Q_INVOKABLE void chooseState(const QString &name);
    Q_INVOKABLE void chooseCity(const QString &name);
    // A point picked on the map: the pin only.
    Q_INVOKABLE void pickLocation(double latitude, double longitude);
    // Does nothing while an earlier search is still running.
    Q_INVOKABLE void captureCurrentLocation();
    // Goes through runOnce(), so repeated presses do not create the business twice while a reply
    // is awaited.
    Q_INVOKABLE void create();

    // What the form sends, from its current values.
    CreateTenantRequest request() const;

    // The loads are tasks rather than plain methods so that a caller can wait for them, as the
    // location search does for states and cities.
    QCoro::Task<> _loadCurrencies();
    QCoro::Task<> _loadCountries();
    QCoro::Task<> _loadStates(QString countryId);
    QCoro::Task<> _loadCities(QString stateId);
    QCoro::Task<> _captureCurrentLocation();
    QCoro::Task<> _onCreate();

    // Passed to the request for a fresh device position only; the permission prompt and the
    // estimate by IP address do not use it.
    static constexpr std::chrono::seconds positionTimeLimit{5};

Q_SIGNALS:
    void formChanged();
    // Covers the currency and the three geography choices together, so one emission refreshes all
    // four properties.
    void choicesChanged();
    // Shared by the four item lists; a new country's states also empty the cities under the same
    // signal.
    void listsChanged();
    void pinChanged();
    void isLocatingChanged();

private:
    static QVariant opt(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }
    void setLocating(bool on);
    void setPin(double latitude, double longitude);

    // Set in the constructor and used by create(); owned elsewhere, so it is released and not
    // deleted here.
    BusinessController *m_businessController = nullptr;
    QString m_name;
    QString m_subdomain;
    // Also what request() sends when the field has been cleared.
    QString m_locationName = QStringLiteral("Main Store");
    QString m_address;
    QString m_phone;
    std::optional<QString> m_selectedCurrency;
    // Holds cleaned entries with exactly a code, a symbol and a name, unlike the three lists
    // below, which keep the records as they were received.
    QVariantList m_currencies;
    QVariantList m_countries;
    QVariantList m_states;
    QVariantList m_cities;
    // Kept as text whatever type the record used; request() converts only the city's id to a
    // number.
    std::optional<QString> m_countryId;
    std::optional<QString> m_countryName;
    std::optional<QString> m_stateId;
    std::optional<QString> m_stateName;
    std::optional<QString> m_cityId;
    std::optional<QString> m_cityName;
    // Both are empty until setPin() fills them, and nothing clears them afterwards.
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    bool m_isLocating = false;
};
