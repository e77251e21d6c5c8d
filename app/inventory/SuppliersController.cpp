/*
 * Keeps the current business's suppliers in memory from a live query, filters them by a search
 * text into a list model, and starts the add, edit and delete writes. The watch fills m_suppliers
 * and calls rebuild; a new search text calls rebuild as well, without a new query. Writes go to
 * the repository and leave m_suppliers alone, so the list follows when the watch reports. The
 * submit methods and confirmDelete run these writes through runOnce and add the notices. Other
 * code gets the shared instance from obtain.
 */
#include "inventory/SuppliersController.h"

#include "core/ListSync.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/InventoryNotices.h"
#include "inventory/InventoryRouteNames.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"

#include <stdexcept>

namespace {

// Blank is judged on the trimmed text, but the text itself is returned as typed: three spaces
// become no value, while " 12 " keeps its spaces.
std::optional<QString> nullWhenBlank(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

SuppliersController::SuppliersController(QObject *parent)
    : Controller(parent)
    , m_database(Services::find<AppDatabase>())
    , m_filtered(QStringLiteral("id"), {"id", "name", "phone_line", "email_line", "address_line", "phone", "email", "address"})
{
}

SuppliersController::~SuppliersController()
{
    // Called here rather than left to the base destructor, because virtual calls still reach this
    // class's overrides while its own destructor runs.
    shutDown();
}

SuppliersController *SuppliersController::obtain()
{
    // A registered instance is reused as it is, so its search text and loaded suppliers carry over
    // between callers.
    if (auto *registered = Services::find<SuppliersController>())
        return registered;
    auto *made = new SuppliersController(Services::find<BusinessContext>());
    // Registered before init, so a lookup made while it loads finds this instance instead of
    // making another.
    Services::add<SuppliersController>(made);
    // Ties the instance to the business's data, since its watch is bound to the business id that
    // init reads once.
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void SuppliersController::init()
{
    // Without a database the loading flag is not raised, as no update would come to lower it.
    if (!m_database)
        return;
    setIsLoading(true);
    m_watch = m_database->watch(m_database->suppliers().ofBusiness(SessionManager::getBusinessId()));
    connect(m_watch.get(), &storage::QueryWatch::updated, this, [this] {
        // The order matters to listeners: the rows and the model are current before
        // suppliersChanged is emitted, and the loading flag drops last, when there is something to
        // show.
        m_suppliers = m_watch->value();
        rebuild();
        Q_EMIT suppliersChanged();
        setIsLoading(false);
    });
}

void SuppliersController::close()
{
    m_watch.reset();
}

LocalRepository &SuppliersController::repository()
{
    // Throws instead of returning null, so callers get either a usable repository or an error.
    // Inside addSupplier that error becomes a notice.
    if (!m_database)
        throw std::runtime_error("No local database");
    if (!m_repository)
        m_repository = &LocalRepository::of(m_database);
    return *m_repository;
}

void SuppliersController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &SuppliersController::isLoadingChanged);
}

void SuppliersController::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    assignAndNotify(this, m_searchQuery, query, &SuppliersController::searchQueryChanged);
    rebuild();
}

QList<LocalSupplier> SuppliersController::filteredSuppliers() const
{
    // The search ignores case and outer spaces: "  TRA " becomes "tra" and finds "Extra Foods". A
    // blank query returns the whole list.
    const QString q = m_searchQuery.trimmed().toLower();
    if (q.isEmpty())
        return m_suppliers;
    QList<LocalSupplier> matching;
    for (const LocalSupplier &s : m_suppliers) {
        // The address is not searched.
        if (s.name.toLower().contains(q) || s.phone.value_or(QString()).toLower().contains(q)
            || s.email.value_or(QString()).toLower().contains(q))
            matching.append(s);
    }
    return matching;
}

void SuppliersController::rebuild()
{
    QList<QVariantMap> rows;
    for (const LocalSupplier &s : filteredSuppliers()) {
        const QString phone = s.phone.value_or(QString());
        const QString email = s.email.value_or(QString());
        const QString address = s.address.value_or(QString());
        // The "_line" values hold placeholders for display, such as "No phone", while "phone",
        // "email" and "address" stay empty when nothing is stored. Code that fills an edit form
        // needs the latter, or a placeholder would be saved as data.
        rows.append({{"id", s.id},
                     {"name", s.name},
                     {"phone_line", phone.isEmpty() ? QStringLiteral("No phone") : phone},
                     {"email_line", email.isEmpty() ? QStringLiteral("N/A") : email},
                     {"address_line", address.isEmpty() ? QStringLiteral("N/A") : address},
                     {"phone", phone},
                     {"email", email},
                     {"address", address}});
    }
    syncRows(m_filtered, rows, QStringLiteral("id"));
}

// The strings are taken by value so that the coroutine owns them across the awaited write. The
// name is stored as given; the check for a blank one is in submitAdd.
QCoro::Task<bool> SuppliersController::addSupplier(QString name, QString phone, QString email, QString address)
{
    try {
        SuppliersCompanion values;
        values.businessId = SessionManager::getBusinessId();
        values.name = name;
        values.phone = nullWhenBlank(phone);
        values.email = nullWhenBlank(email);
        values.address = nullWhenBlank(address);
        co_await guarded(repository().createSupplier(values));
        co_return true;
    } catch (const std::exception &error) {
        // The error ends here as a notice and a false result, so the caller needs no handling of
        // its own for a failed insert.
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Failed to add supplier: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

// Unlike addSupplier, this catches nothing: a failure passes on to whoever awaits it. A field the
// user has cleared is sent as no value.
QCoro::Task<> SuppliersController::editSupplier(QString id, QString name, QString phone, QString email, QString address)
{
    SuppliersCompanion values;
    values.name = name;
    values.phone = nullWhenBlank(phone);
    values.email = nullWhenBlank(email);
    values.address = nullWhenBlank(address);
    co_await guarded(repository().updateSupplier(id, values));
}

QCoro::Task<> SuppliersController::deleteSupplier(QString id)
{
    co_await guarded(repository().deleteSupplier(id));
}

// The return value says whether the name was accepted, not whether the supplier was stored. The
// outcome comes later, as addDone and a success notice or as an error notice.
bool SuppliersController::submitAdd(const QString &name, const QString &phone, const QString &email,
                                    const QString &address)
{
    if (name.trimmed().isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), QStringLiteral("Supplier name is required"));
        return false;
    }
    // The inner lambda takes everything as parameters, which are copied into the coroutine's
    // frame. The references passed to submitAdd may be gone once the task suspends.
    runOnce(QStringLiteral("addSupplier"), [&] { return [](SuppliersController *self, QString n, QString p, QString e, QString a) -> QCoro::Task<> {
        // addSupplier has shown the reason by now, so this just skips the signal and the success
        // notice.
        if (!co_await self->guarded(self->addSupplier(n, p, e, a)))
            co_return;
        Q_EMIT self->addDone();
        showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"), QStringLiteral("Supplier added successfully"));
    }(this, name, phone, email, address); });
    return true;
}

// True means that the name is not blank; the update itself may still be running or may fail
// afterwards.
bool SuppliersController::submitEdit(const QString &id, const QString &name, const QString &phone,
                                     const QString &email, const QString &address)
{
    if (name.trimmed().isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), QStringLiteral("Supplier name is required"));
        return false;
    }
    // The dialog closes first; a failed write ends without a notice.
    runOnce(QStringLiteral("editSupplier"), [&] {
        return [](SuppliersController *self, QString i, QString n, QString p, QString e, QString a) -> QCoro::Task<> {
            // If the update throws, the coroutine ends at this await and the success notice below
            // is not reached.
            co_await self->guarded(self->editSupplier(i, n, p, e, a));
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                                QStringLiteral("Supplier updated successfully"));
        }(this, id, name, phone, email, address);
    });
    return true;
}

void SuppliersController::confirmDelete(const QString &id)
{
    // Once per press: a second confirmation while the first delete runs
    // would queue a second delete of the same supplier.
    runOnce(QStringLiteral("deleteSupplier"), [&] {
        return [](SuppliersController *self, QString i) -> QCoro::Task<> {
            // The notice below depends on this await finishing: a delete that throws leaves the
            // coroutine here and nothing claims that the supplier is gone.
            co_await self->guarded(self->deleteSupplier(i));
            showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Deleted"),
                                QStringLiteral("Supplier has been deleted"));
        }(this, id);
    });
}

void SuppliersController::openRestock(const QString &supplierId)
{
    // The supplier travels as the route argument "supplier_id", so the key has to stay the same as
    // the one the form's route expects.
    Navigator::instance().push(QLatin1String(InventoryRoutes::restockForm), QVariantMap{{"supplier_id", supplierId}});
}

void SuppliersController::openHistory()
{
    Navigator::instance().push(QLatin1String(InventoryRoutes::restockHistory));
}
