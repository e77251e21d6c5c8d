#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// Where the buyer is (a point with a label) and the marketplace's location
// filter. At start-up the point saved on the last run wins; without one the
// device position is tried, then the backend's estimate from the network
// address. Every point found is saved for the next run. Never shows notices:
// every failure ends in a usable state ("Select Location" when nothing was
// ever found).
class UserLocationService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A long-lived service")
    Q_PROPERTY(QVariant latitude READ latitudeValue NOTIFY latitudeChanged)
    Q_PROPERTY(QVariant longitude READ longitudeValue NOTIFY longitudeChanged)
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY locationLabelChanged)
    Q_PROPERTY(bool isDetecting READ isDetecting NOTIFY isDetectingChanged)
    Q_PROPERTY(bool gpsPermissionGranted READ gpsPermissionGranted NOTIFY gpsPermissionGrantedChanged)
    Q_PROPERTY(QVariant selectedCountry READ selectedCountryValue WRITE setSelectedCountryValue NOTIFY selectedCountryChanged)
    Q_PROPERTY(QVariant selectedState READ selectedStateValue WRITE setSelectedStateValue NOTIFY selectedStateChanged)
    Q_PROPERTY(QVariant selectedCity READ selectedCityValue WRITE setSelectedCityValue NOTIFY selectedCityChanged)
    Q_PROPERTY(QVariant maxDistanceKm READ maxDistanceKmValue WRITE setMaxDistanceKmValue NOTIFY maxDistanceKmChanged)
    Q_PROPERTY(QString sortBy READ sortBy WRITE setSortBy NOTIFY sortByChanged)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY hasActiveFilterChanged)

public:
    static inline const QString defaultSort = QStringLiteral("distance_asc");
    static inline const QString detectingLabel = QStringLiteral("Detecting location...");

    explicit UserLocationService(QObject *parent = nullptr);

    // The registered service; registers (and starts) one when none is yet.
    static UserLocationService *ensureRegistered();

    // Starts restoring the saved point (or a detection). Run once, right after
    // registration.
    void init();

    std::optional<double> latitude() const { return m_latitude; }
    std::optional<double> longitude() const { return m_longitude; }
    QString locationLabel() const { return m_locationLabel; }
    bool isDetecting() const { return m_isDetecting; }
    bool gpsPermissionGranted() const { return m_gpsPermissionGranted; }
    std::optional<QString> selectedCountry() const { return m_selectedCountry; }
    std::optional<QString> selectedState() const { return m_selectedState; }
    std::optional<QString> selectedCity() const { return m_selectedCity; }
    std::optional<double> maxDistanceKm() const { return m_maxDistanceKm; }
    QString sortBy() const { return m_sortBy; }

    void setSelectedCountry(const std::optional<QString> &value);
    void setSelectedState(const std::optional<QString> &value);
    void setSelectedCity(const std::optional<QString> &value);
    void setMaxDistanceKm(std::optional<double> value);
    void setSortBy(const QString &value);

    // Whether the feed is narrowed: a region or a radius is set, or the sort
    // is not the default nearest-first.
    bool hasActiveFilter() const;

    // Device position first, then the network-address estimate. True when a
    // point was found and saved. A forced detection (the user asked) opens the
    // system's location settings and asks for the permission when needed.
    QCoro::Task<bool> detectLocation(bool forceGpsRequest = false);
    QCoro::Task<bool> detectLocationByIp();
    // Makes the point current and stores it for the next run.
    QCoro::Task<> saveLocation(QString label, double latitude, double longitude);

    // For QML: starts a forced detection.
    Q_INVOKABLE void detectFromDevice();

    static constexpr std::chrono::seconds positionTimeLimit{8};

Q_SIGNALS:
    void latitudeChanged();
    void longitudeChanged();
    void locationLabelChanged();
    void isDetectingChanged();
    void gpsPermissionGrantedChanged();
    void selectedCountryChanged();
    void selectedStateChanged();
    void selectedCityChanged();
    void maxDistanceKmChanged();
    void sortByChanged();
    void hasActiveFilterChanged();

private:
    QCoro::Task<> _loadSavedLocation();
    QCoro::Task<bool> detectByDevice(bool forceGpsRequest);
    void setPoint(double latitude, double longitude);
    void setLocationLabel(const QString &label);
    void setDetecting(bool detecting);

    QVariant latitudeValue() const;
    QVariant longitudeValue() const;
    QVariant selectedCountryValue() const;
    QVariant selectedStateValue() const;
    QVariant selectedCityValue() const;
    QVariant maxDistanceKmValue() const;
    void setSelectedCountryValue(const QVariant &value);
    void setSelectedStateValue(const QVariant &value);
    void setSelectedCityValue(const QVariant &value);
    void setMaxDistanceKmValue(const QVariant &value);

    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    QString m_locationLabel = detectingLabel;
    bool m_isDetecting = false;
    bool m_gpsPermissionGranted = false;
    std::optional<QString> m_selectedCountry;
    std::optional<QString> m_selectedState;
    std::optional<QString> m_selectedCity;
    std::optional<double> m_maxDistanceKm;
    QString m_sortBy = defaultSort;
};
