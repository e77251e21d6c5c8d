/*
 * Shows the branches as cards and carries out adding, editing and removing them. A card joins two
 * sources by id: the local row held by m_rows and the backend's record in m_remoteLocations.
 * Changes go through sendOrQueue(), which is given one coroutine that calls the backend, one for
 * an accepted answer and one that queues the change locally. Edits and removals first ask the
 * repository whether the creation of that branch is itself still queued, and may end there. A
 * change that goes through, sent or queued, is followed by fetchLocations(), which renews both
 * sources.
 */
#include "business/BranchDirectoryController.h"

#include "api/TeamApi.h"
#include "business/BusinessNotices.h"
#include "business/ChangeSending.h"
#include "core/JsonWriter.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"

#include <cmath>

// The field names given to the model are the keys that locationCard() fills, so a new card field
// has to be added in both places. m_rows is built from m_locationModel, which is why the model
// must stay declared before it in the class.
BranchDirectoryController::BranchDirectoryController(QObject *parent)
    : Controller(parent)
    , m_locationModel(
          new KeyedListModel(QStringLiteral("id"),
                             {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address"),
                              QStringLiteral("phone"), QStringLiteral("isMain"), QStringLiteral("geography")},
                             this))
    , m_rows(m_locationModel, [this](const LocalLocation &row) { return locationCard(row); })
    , m_locationForm([this] { Q_EMIT locationFormChanged(); })
{}

BranchDirectoryController::~BranchDirectoryController() = default;

LocalRepository &BranchDirectoryController::repository() { return LocalRepository::of(Services::find<AppDatabase>()); }

void BranchDirectoryController::init()
{
    m_rows.follow(this);
    launch(fetchLocations(), QStringLiteral("Loading the branches"));
}

void BranchDirectoryController::close()
{
    m_rows.stop();
    m_locationForm.discard();
}

bool BranchDirectoryController::isMainBranch(const QVariantMap &record)
{
    // Either flag is enough, and locationBody() writes both with the same value. An empty record
    // gives false, so a branch without a backend record has no badge.
    return record.value(QStringLiteral("is_primary")).toBool() || record.value(QStringLiteral("is_default")).toBool();
}

QString BranchDirectoryController::geographyLine(const QVariantMap &record)
{
    QStringList parts;
    // Skipping missing and blank parts keeps stray commas out: city "Lyon", state null and country
    // " France " give "Lyon, France".
    for (const char *key : {"city", "state", "country"}) {
        const QVariant value = record.value(QLatin1String(key));
        if (value.isNull() || !value.isValid())
            continue;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

QVariantMap BranchDirectoryController::locationCard(const LocalLocation &row) const
{
    // Before the first successful fetch, or for a branch the backend does not list, this is an
    // empty map. The card then still has its name, address and phone from the row, with no badge
    // and an empty geography line.
    const QVariantMap remote = m_remoteLocations.value(row.id).toMap();
    return {{QStringLiteral("id"), row.id},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("address"), row.address.value_or(QString())},
            {QStringLiteral("phone"), row.phone.value_or(QString())},
            {QStringLiteral("isMain"), isMainBranch(remote)},
            {QStringLiteral("geography"), geographyLine(remote)}};
}

QList<LocalLocation> BranchDirectoryController::locations() const { return m_rows.rows(); }

// Runs in two stages with separate error handling: the backend's records first, then the local
// rows. The order matters because locationCard() looks into m_remoteLocations when it makes a
// card. A failed first stage is only logged, so the rows are still reloaded and the branches stay
// visible without a connection.
QCoro::Task<> BranchDirectoryController::fetchLocations()
{
    try {
        const ApiResult<QVariantList> listed = co_await guarded(TeamApi::locations());
        // A failure is thrown to reach the log below. A refusal passes both tests, and the records
        // of the last successful fetch stay in use.
        if (listed.failed())
            throw std::runtime_error(listed.message().toStdString());
        if (listed.ok()) {
            QVariantMap records;
            for (const QVariant &entry : listed.value()) {
                const QVariantMap record = entry.toMap();
                // The id is the key that ties a record to its local row, so a record without one
                // is of no use here. If two records share an id, the later one replaces the
                // earlier.
                const QVariant id = record.value(QStringLiteral("id"));
                if (!id.isValid() || id.isNull())
                    continue;
                QString key = id.toString();
                // The key must match the text id of the local row. A whole number held as a double
                // is written through qint64, so 12.0 gives "12" and a large id gets no exponent.
                if (id.typeId() == QMetaType::Double && std::floor(id.toDouble()) == id.toDouble())
                    key = QString::number(qint64(id.toDouble()));
                records.insert(key, record);
            }
            // The map is filled aside and then replaced as a whole, so branches the backend no
            // longer lists drop out and the signal is sent once per fetch.
            m_remoteLocations = records;
            Q_EMIT remoteLocationsChanged();
        }
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "The branch records could not be loaded:" << error.what();
    }
    try {
        co_await m_rows.reload(*this);
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error fetching locations:" << error.what();
    }
}

OrderedJson BranchDirectoryController::locationBody(const std::optional<QString> &businessId, const QString &name,
                                                    const QString &address, const QString &phone, bool isPrimary,
                                                    const LocationExtras &extras)
{
    OrderedJson body;
    if (businessId)
        body.add(QStringLiteral("business_id"), *businessId);
    body.add(QStringLiteral("name"), name.trimmed());
    body.add(QStringLiteral("address"), address.trimmed());
    body.add(QStringLiteral("phone"), phone.trimmed());
    body.add(QStringLiteral("is_primary"), isPrimary);
    body.add(QStringLiteral("is_default"), isPrimary);
    // The optional values are tested for presence, not for being non-zero, so a latitude of 0 is
    // still sent. An unset one leaves its key out of the body altogether.
    if (extras.countryId)
        body.add(QStringLiteral("country_id"), *extras.countryId);
    if (extras.stateId)
        body.add(QStringLiteral("state_id"), *extras.stateId);
    if (extras.cityId)
        body.add(QStringLiteral("city_id"), *extras.cityId);
    if (extras.latitude)
        body.add(QStringLiteral("latitude"), *extras.latitude);
    if (extras.longitude)
        body.add(QStringLiteral("longitude"), *extras.longitude);
    return body;
}

QCoro::Task<bool> BranchDirectoryController::addLocationDetails(QString name, QString address, QString phone,
                                                                bool isPrimary, std::optional<qint64> countryId,
                                                                std::optional<qint64> stateId,
                                                                std::optional<qint64> cityId,
                                                                std::optional<double> latitude,
                                                                std::optional<double> longitude)
{
    // Read before anything is awaited, so that the request and the queued row name the same
    // business even if the session changes in between.
    const QString businessId = SessionManager::getBusinessId();
    const LocationExtras extras{countryId, stateId, cityId, latitude, longitude, isPrimary};
    co_return co_await sendOrQueue({
        .what = QStringLiteral("The branch"),
        .send = [=, this]() -> QCoro::Task<ChangeAnswer> {
            const TeamReply reply = co_await guarded(
                TeamApi::createLocation(locationBody(businessId, name, address, phone, isPrimary, extras)));
            co_return ChangeAnswer::of(reply, {200, 201}, QStringLiteral("Failed to save location."));
        },
        .accepted = [this](const ChangeAnswer &) { return refreshAfterChange(); },
        .queue = [=, this]() -> QCoro::Task<> {
            LocationsCompanion row;
            // The backend has given no id to a branch that could not be sent, so the row is handed
            // over with an empty one.
            row.id = QString();
            row.businessId = businessId;
            row.name = name.trimmed();
            row.address = std::optional<QString>(address.trimmed());
            row.phone = std::optional<QString>(phone.trimmed());
            // The row carries only the texts and the business; the main-branch flag, the geography
            // ids and the coordinates reach the repository through extras.
            co_await guarded(repository().createLocation(row, extras));
            co_await fetchLocations();
        },
    });
}

QCoro::Task<bool>
BranchDirectoryController::updateLocationDetails(QString id, QString name, QString address, QString phone,
                                                 bool isPrimary, std::optional<qint64> countryId,
                                                 std::optional<qint64> stateId, std::optional<qint64> cityId,
                                                 std::optional<double> latitude, std::optional<double> longitude)
{
    const LocationExtras extras{countryId, stateId, cityId, latitude, longitude, isPrimary};
    // Prepared once for the three places that may store the edit locally: the queued creation, an
    // update queued behind a running push, and the queue step of sendOrQueue().
    LocationsCompanion changes;
    changes.name = name.trimmed();
    changes.address = std::optional<QString>(address.trimmed());
    changes.phone = std::optional<QString>(phone.trimmed());
    // A branch whose creation is still queued is unknown to the backend: the
    // change goes into the queued creation.
    try {
        // Applied and SentByPush finish the edit here; only NotQueued leaves the switch and goes
        // on to the backend request below.
        switch (co_await guarded(repository().updateQueuedLocation(id, changes, extras))) {
        case LocalRepository::QueuedCreation::Applied:
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::SentByPush:
            // Being created by the running push: the change is queued behind it.
            co_await guarded(repository().updateLocation(id, changes, extras));
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::NotQueued:
            break;
        }
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error updating location:" << error.what();
        // An error at this stage ends the edit, so no request is sent while it is unclear what
        // became of the queued creation.
        co_return false;
    }
    co_return co_await sendOrQueue({
        .what = QStringLiteral("The branch change"),
        .send = [=, this]() -> QCoro::Task<ChangeAnswer> {
            // No business id is passed, which keeps "business_id" out of the body; only a creation
            // names its business.
            const TeamReply reply = co_await guarded(
                TeamApi::updateLocation(id, locationBody(std::nullopt, name, address, phone, isPrimary, extras)));
            co_return ChangeAnswer::of(reply, {200}, QStringLiteral("Failed to save location."));
        },
        .accepted = [this](const ChangeAnswer &) { return refreshAfterChange(); },
        .queue = [=, this]() -> QCoro::Task<> {
            co_await guarded(repository().updateLocation(id, changes, extras));
            co_await fetchLocations();
        },
    });
}

QCoro::Task<> BranchDirectoryController::refreshAfterChange()
{
    // The pull has to finish first, since fetchLocations() reloads the local rows that the pull
    // may have changed.
    co_await pullAfterChange(*this);
    co_await fetchLocations();
}

// Writes straight to the table instead of calling the repository's deleteLocation(), which is the
// way for a removal that still has to be sent. The row is kept and marked with the current time in
// deletedAt. Without a database it throws, and the caller has to deal with that.
QCoro::Task<> BranchDirectoryController::softDeleteLocationLocally(QString id)
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        throw std::runtime_error("No local database");
    const LocationsTable &t = db->locations();
    LocationsCompanion changes;
    changes.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
    // The id condition limits the update to one row; without it the mark would land on the whole
    // table.
    co_await guarded(db->update(t, changes, t.id == id));
}

QCoro::Task<bool> BranchDirectoryController::removeLocationDetails(QString id)
{
    // A branch whose creation is still queued never reached the backend:
    // dropping the creation removes it. One a running push has already sent
    // takes the usual way, and its queued removal follows that push.
    try {
        switch (co_await guarded(repository().removeQueuedLocation(id))) {
        case LocalRepository::QueuedCreation::Applied:
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::SentByPush:
            co_await guarded(repository().deleteLocation(id));
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::NotQueued:
            break;
        }
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error removing location:" << error.what();
        co_return false;
    }
    co_return co_await sendOrQueue({
        .what = QStringLiteral("The branch removal"),
        .send = [this, id]() -> QCoro::Task<ChangeAnswer> {
            const TeamReply reply = co_await guarded(TeamApi::deleteLocation(id));
            // 404 is accepted along with 200, because a branch the backend does not know needs no
            // further removal there.
            co_return ChangeAnswer::of(reply, {200, 404}, QStringLiteral("Failed to remove location."));
        },
        .accepted = [this, id](const ChangeAnswer &answer) -> QCoro::Task<> {
            // Gone at the backend (or never there): removed here without a
            // queued DELETE, which would only be sent again for nothing.
            co_await softDeleteLocationLocally(id);
            // After a 404 this request changed nothing at the backend, so there is no pull; the
            // branches are read again in both cases.
            if (answer.statusCode == 200)
                co_await pullAfterChange(*this);
            co_await fetchLocations();
        },
        .queue = [this, id]() -> QCoro::Task<> {
            co_await guarded(repository().deleteLocation(id));
            co_await fetchLocations();
        },
    });
}

void BranchDirectoryController::openLocationForm(const QString &locationId)
{
    // An empty id asks for the add form, so finding no row is fine then. A non-empty id without a
    // row, such as a branch removed in the meantime, clears the open form instead of showing an
    // empty one.
    const LocalLocation *row = m_rows.find(locationId);
    if (!locationId.isEmpty() && !row) {
        m_locationForm.replace(nullptr);
        return;
    }
    auto *form = new LocationForm(this, row, row ? m_remoteLocations.value(row->id).toMap() : QVariantMap());
    m_locationForm.replace(form);
    // Its lookups apply only while it is the open form: started once it is.
    form->start();
}

void BranchDirectoryController::closeLocationForm() { m_locationForm.close(); }

void BranchDirectoryController::confirmRemoveLocation(const QString &locationId)
{
    // The key is the same for all branches, not one per id. removeLocationDetails() takes the id
    // by value, so its coroutine keeps a copy once the referenced argument is gone.
    runOnce(QStringLiteral("removeLocation"), [&] {
        return removeConfirmed(
            removeLocationDetails(locationId), [this] { Q_EMIT locationRemoved(); },
            QStringLiteral("Location removed successfully"));
    });
}
