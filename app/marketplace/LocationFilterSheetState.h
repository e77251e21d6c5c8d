#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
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
    Q_PROPERTY(QStringList countryNames READ countryNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList stateNames READ stateNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList cityNames READ cityNames NOTIFY listsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY listsChanged)
    // The searchable pickers' entries ({"value", "name", "subtitle"}): a
    // country by name, shown with its flag emoji, iso2 under it; a state with
    // its state code; a city by name.
    Q_PROPERTY(QVariantList countryItems READ countryItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList stateItems READ stateItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList cityItems READ cityItems NOTIFY listsChanged)
    // What each picker shows while nothing listed is chosen.
    Q_PROPERTY(QString countryHint READ countryHint NOTIFY listsChanged)
    Q_PROPERTY(QString stateHint READ stateHint NOTIFY listsChanged)
    Q_PROPERTY(QString cityHint READ cityHint NOTIFY listsChanged)
    Q_PROPERTY(int countryIndex READ countryIndex NOTIFY listsChanged)
    Q_PROPERTY(int stateIndex READ stateIndex NOTIFY listsChanged)
    Q_PROPERTY(int cityIndex READ cityIndex NOTIFY listsChanged)

public:
    explicit LocationFilterSheetState(QObject *parent = nullptr);

    // Takes a fresh working copy from the service (each opening of the sheet)
    // and loads the geography lists for it.
    Q_INVOKABLE void load();
    // The sheet has closed: lists still on their way are dropped.
    Q_INVOKABLE void closed();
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
    QVariantList countries() const { return m_countries; }
    QVariantList states() const { return m_states; }
    QVariantList cities() const { return m_cities; }
    QStringList countryNames() const { return namesOf(m_countries); }
    QStringList stateNames() const { return namesOf(m_states); }
    QStringList cityNames() const { return namesOf(m_cities); }
    bool isLoading() const { return m_loading[0] || m_loading[1] || m_loading[2]; }
    QVariantList countryItems() const;
    QVariantList stateItems() const;
    QVariantList cityItems() const;
    QString countryHint() const;
    QString stateHint() const;
    QString cityHint() const;
    int countryIndex() const { return int(countryNames().indexOf(selectedCountry())); }
    int stateIndex() const { return int(stateNames().indexOf(selectedState())); }
    int cityIndex() const { return int(cityNames().indexOf(selectedCity())); }

Q_SIGNALS:
    void changed();
    void serviceChanged();
    void listsChanged();

private:
    enum class List { Countries, States, Cities };
    UserLocationService *service();
    static QStringList namesOf(const QVariantList &list);
    static QVariant idOf(const QVariantList &list, const QString &name, bool orIso2 = false);
    void loadStates(const QVariant &countryId);
    void loadCities(const QVariant &stateId);
    void store(List which, quint64 generation, const QVariantList &list);
    static QCoro::Task<> fetchList(QPointer<LocationFilterSheetState> self, List which, quint64 generation,
                                   std::optional<QString> parentId);

    QVariantList m_countries;
    QVariantList m_states;
    QVariantList m_cities;
    // One generation per list: a list asked for an earlier choice, or before
    // the sheet closed, is dropped when it arrives.
    quint64 m_generation[3] = {0, 0, 0};
    bool m_loading[3] = {false, false, false};

    std::optional<QString> m_country;
    std::optional<QString> m_state;
    std::optional<QString> m_city;
    std::optional<double> m_radiusKm;
    QString m_sortBy = QStringLiteral("distance_asc");
    bool m_connected = false;
};
