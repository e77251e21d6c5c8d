#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class UserLocationService;

// The location and sort filter sheet: a working copy of the location
// service's place, radius and sort. Nothing reaches the service until Apply,
// which writes country, state, city, radius and sort in that order.
class LocationFilterSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedCountry READ selectedCountry WRITE setSelectedCountry NOTIFY changed)
    Q_PROPERTY(QString selectedState READ selectedState WRITE setSelectedState NOTIFY changed)
    Q_PROPERTY(QString selectedCity READ selectedCity WRITE setSelectedCity NOTIFY changed)
    Q_PROPERTY(QVariant radiusKm READ radiusKmValue NOTIFY changed)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(QString radiusText READ radiusText NOTIFY changed)
    Q_PROPERTY(QString radiusHeading READ radiusHeading NOTIFY changed)
    Q_PROPERTY(QString sortBy READ sortBy WRITE setSortBy NOTIFY changed)
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY serviceChanged)
    Q_PROPERTY(bool isDetecting READ isDetecting NOTIFY serviceChanged)

public:
    explicit LocationFilterSheetState(QObject *parent = nullptr);

    // Takes a fresh working copy from the service (each opening of the sheet).
    Q_INVOKABLE void load();
    // A move of the radius slider (5..100 by 5; 100 means any distance).
    Q_INVOKABLE void moveSlider(int value);
    Q_INVOKABLE void resetAll();
    // Writes the working copy into the service; the caller then closes the
    // sheet and reloads.
    Q_INVOKABLE void apply();
    // The GPS tile.
    Q_INVOKABLE void useCurrentLocation();
    QCoro::Task<bool> detect();

    // The sort chips, in order, as {"key", "label"}.
    Q_INVOKABLE static QVariantList sortChips();

    QString selectedCountry() const { return m_country.value_or(QString()); }
    void setSelectedCountry(const QString &country);
    QString selectedState() const { return m_state.value_or(QString()); }
    void setSelectedState(const QString &state);
    QString selectedCity() const { return m_city.value_or(QString()); }
    void setSelectedCity(const QString &city);
    std::optional<double> radiusKm() const { return m_radiusKm; }
    QVariant radiusKmValue() const { return m_radiusKm ? QVariant(*m_radiusKm) : QVariant(); }
    int sliderValue() const { return m_radiusKm ? int(*m_radiusKm) : 100; }
    QString radiusText() const;
    QString radiusHeading() const;
    QString sortBy() const { return m_sortBy; }
    void setSortBy(const QString &sort);
    QString locationLabel() const;
    bool isDetecting() const;

Q_SIGNALS:
    void changed();
    void serviceChanged();

private:
    UserLocationService *service();

    std::optional<QString> m_country;
    std::optional<QString> m_state;
    std::optional<QString> m_city;
    std::optional<double> m_radiusKm;
    QString m_sortBy = QStringLiteral("distance_asc");
    bool m_connected = false;
};
