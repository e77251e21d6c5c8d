#pragma once

#include "business/DirectoryRows.h"
#include "business/LocationForm.h"
#include "business/OpenForm.h"
#include "core/KeyedListModel.h"
#include "storage/LocationsTable.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LocalRepository;
class OrderedJson;
struct LocationExtras;

// The business's branches: a card per branch with the main-branch badge and
// its geography from the backend's records, the branch form, and the
// removal. Changes that cannot reach the backend are kept for the push.
class BranchDirectoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    Q_PROPERTY(KeyedListModel *locations READ locationModel CONSTANT)
    Q_PROPERTY(QVariantMap remoteLocations READ remoteLocations NOTIFY remoteLocationsChanged)
    Q_PROPERTY(LocationForm *locationForm READ locationForm NOTIFY locationFormChanged)

public:
    explicit BranchDirectoryController(QObject *parent = nullptr);
    ~BranchDirectoryController() override;

    void init() override;
    void close() override;

    KeyedListModel *locationModel() const { return m_locationModel; }
    QList<LocalLocation> locations() const;
    QVariantMap remoteLocations() const { return m_remoteLocations; }
    LocationForm *locationForm() const { return m_locationForm.get(); }

    // Opens the add form (empty id) or the edit form of a branch.
    Q_INVOKABLE void openLocationForm(const QString &locationId);
    Q_INVOKABLE void closeLocationForm();
    // The remove confirmation; locationRemoved() when removed (the dialog closes).
    Q_INVOKABLE void confirmRemoveLocation(const QString &locationId);

    // The operations, awaitable.
    QCoro::Task<> fetchLocations();
    QCoro::Task<bool> addLocationDetails(QString name, QString address, QString phone, bool isPrimary,
                                         std::optional<qint64> countryId, std::optional<qint64> stateId,
                                         std::optional<qint64> cityId, std::optional<double> latitude,
                                         std::optional<double> longitude);
    QCoro::Task<bool> updateLocationDetails(QString id, QString name, QString address, QString phone, bool isPrimary,
                                            std::optional<qint64> countryId, std::optional<qint64> stateId,
                                            std::optional<qint64> cityId, std::optional<double> latitude,
                                            std::optional<double> longitude);
    QCoro::Task<bool> removeLocationDetails(QString id);

    // The branch request body: "business_id" only when given, the flag twice,
    // ids and coordinates only when given.
    static OrderedJson locationBody(const std::optional<QString> &businessId, const QString &name,
                                    const QString &address, const QString &phone, bool isPrimary,
                                    const LocationExtras &extras);
    // The card's fields of a branch row.
    QVariantMap locationCard(const LocalLocation &row) const;
    // The branch's geography line: city, state, country without blanks.
    static QString geographyLine(const QVariantMap &record);
    static bool isMainBranch(const QVariantMap &record);

Q_SIGNALS:
    void remoteLocationsChanged();
    void locationFormChanged();
    void locationRemoved();

private:
    LocalRepository &repository();
    QCoro::Task<> softDeleteLocationLocally(QString id);
    // After the backend took a change: pulls, then reads the branches again.
    QCoro::Task<> refreshAfterChange();

    KeyedListModel *m_locationModel = nullptr;
    QVariantMap m_remoteLocations;
    DirectoryRows<LocationsTable, LocalLocation> m_rows;
    OpenForm<LocationForm> m_locationForm;
};
