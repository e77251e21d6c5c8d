#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <optional>

class BranchDirectoryController;
struct LocalLocation;

// The branch form: name, address, the country, state and city from the
// geography lookups, the map pin, the phone and the main-branch flag, saved
// through the settings controller. Lookups that come back after the form has
// closed are dropped.
class LocationForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the branch directory")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(bool isPrimary READ isPrimary WRITE setPrimary NOTIFY changed)
    Q_PROPERTY(QVariantList countryItems READ countryItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList stateItems READ stateItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList cityItems READ cityItems NOTIFY listsChanged)
    Q_PROPERTY(QVariant countryName READ countryNameValue NOTIFY changed)
    Q_PROPERTY(QVariant stateName READ stateNameValue NOTIFY changed)
    Q_PROPERTY(QVariant cityName READ cityNameValue NOTIFY changed)
    Q_PROPERTY(QString stateHint READ stateHint NOTIFY listsChanged)
    Q_PROPERTY(QString cityHint READ cityHint NOTIFY listsChanged)
    Q_PROPERTY(QVariant latitude READ latitudeValue NOTIFY changed)
    Q_PROPERTY(QVariant longitude READ longitudeValue NOTIFY changed)
    // "Lat: 6.524400 | Lng: 3.379200", "None" for a missing value.
    Q_PROPERTY(QString coordinatesLine READ coordinatesLine NOTIFY changed)
    Q_PROPERTY(bool hasCoordinates READ hasCoordinates NOTIFY changed)
    Q_PROPERTY(bool isLocating READ isLocating NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)

public:
    // The add form (no row) or the edit form of a branch with the backend's
    // record of it (an empty map when the backend has none).
    LocationForm(BranchDirectoryController *owner, const LocalLocation *row, const QVariantMap &remote);
    ~LocationForm() override;
    // Loads the geography lists; called once the form is the open one.
    void start();

    // How long the position request may take.
    static constexpr std::chrono::seconds positionTimeLimit{5};

    bool editing() const { return !m_locationId.isEmpty(); }
    QString locationId() const { return m_locationId; }
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString address() const { return m_address; }
    void setAddress(const QString &v);
    QString phone() const { return m_phone; }
    void setPhone(const QString &v);
    bool isPrimary() const { return m_isPrimary; }
    void setPrimary(bool on);

    QVariantList countries() const { return m_countries; }
    QVariantList states() const { return m_states; }
    QVariantList cities() const { return m_cities; }
    QVariantList countryItems() const;
    QVariantList stateItems() const;
    QVariantList cityItems() const;
    std::optional<QString> countryId() const { return m_countryId; }
    std::optional<QString> stateId() const { return m_stateId; }
    std::optional<QString> cityId() const { return m_cityId; }
    std::optional<QString> countryName() const { return m_countryName; }
    std::optional<QString> stateName() const { return m_stateName; }
    std::optional<QString> cityName() const { return m_cityName; }
    QVariant countryNameValue() const { return opt(m_countryName); }
    QVariant stateNameValue() const { return opt(m_stateName); }
    QVariant cityNameValue() const { return opt(m_cityName); }
    QString stateHint() const;
    QString cityHint() const;
    std::optional<double> latitudeOpt() const { return m_latitude; }
    std::optional<double> longitudeOpt() const { return m_longitude; }
    QVariant latitudeValue() const { return m_latitude ? QVariant(*m_latitude) : QVariant(); }
    QVariant longitudeValue() const { return m_longitude ? QVariant(*m_longitude) : QVariant(); }
    QString coordinatesLine() const;
    bool hasCoordinates() const { return m_latitude && m_longitude; }
    bool isLocating() const { return m_isLocating; }
    bool isSaving() const { return m_isSaving; }

    Q_INVOKABLE void chooseCountry(const QString &name);
    Q_INVOKABLE void chooseState(const QString &name);
    Q_INVOKABLE void chooseCity(const QString &name);
    Q_INVOKABLE void pickLocation(double latitude, double longitude);
    Q_INVOKABLE void captureCurrentLocation();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

    // An id as the integer the request carries, when it is a whole number.
    static std::optional<qint64> wholeId(const std::optional<QString> &id);

Q_SIGNALS:
    void changed();
    void listsChanged();

private:
    static QVariant opt(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }
    bool isOpen() const;
    QCoro::Task<> _loadGeography();
    QCoro::Task<> _loadStates(QString countryId);
    QCoro::Task<> _loadCities(QString stateId);
    QCoro::Task<> _captureCurrentLocation();
    QCoro::Task<> _save();
    void setLocating(bool on);

    QPointer<BranchDirectoryController> m_owner;
    QString m_locationId;
    QString m_name;
    QString m_address;
    QString m_phone;
    bool m_isPrimary = false;
    QVariantList m_countries;
    QVariantList m_states;
    QVariantList m_cities;
    std::optional<QString> m_countryId, m_stateId, m_cityId;
    std::optional<QString> m_countryName, m_stateName, m_cityName;
    std::optional<double> m_latitude, m_longitude;
    bool m_isLocating = false;
    bool m_isSaving = false;
};
