/*
 * Records a restock: takes a supplier, a listing, a branch, a quantity and a unit cost, and writes
 * one ledger entry that moves stock. init() binds three database watches to the session's
 * business, and their results fill the lists that the pickers and submitRestock() read. confirm()
 * refuses empty fields, confirmFlow() leaves the page only on success, and submitRestock() checks
 * the values and writes. m_businessId remembers whose rows are watched, so that a token for
 * another business clears the choices and binds again.
 */
#include "inventory/RestockFormController.h"

#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "inventory/CatalogueRules.h"
#include "inventory/InventoryNotices.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"

#include <cmath>
#include <stdexcept>

RestockFormController::RestockFormController(QObject *parent)
    : Controller(parent)
    , m_database(Services::find<AppDatabase>())
{
}

RestockFormController::~RestockFormController() = default;

void RestockFormController::init()
{
    m_supplierId = argumentMap().value(QStringLiteral("supplier_id")).toString();
    if (!m_database)
        return;
    m_repository = &LocalRepository::of(m_database);
    bindStreams();
    // Another business's token (a switch): its lists, and nothing chosen of
    // the last business's, so that no restock mixes the two.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this](const QString &) {
        // A new token for the same business changes nothing. After close() there is no supplier
        // watch, and a token arriving then must not start the streams again.
        if (!m_suppliersWatch || SessionManager::getBusinessId() == m_businessId)
            return;
        m_supplierId.clear();
        m_listingId.clear();
        // Emptied so that the new location watch can choose this business's first branch; its
        // handler would keep a branch that is still set.
        m_locationId.clear();
        // selectListing() fills only an empty cost, so the old one has to go before the next
        // choice can bring its own.
        m_unitCost.clear();
        m_suppliers.clear();
        m_listings.clear();
        m_locations.clear();
        Q_EMIT selectionChanged();
        Q_EMIT textsChanged();
        Q_EMIT listsChanged();
        bindStreams();
    });
}

void RestockFormController::bindStreams()
{
    const QString business = SessionManager::getBusinessId();
    // Taken from the same value as the queries below, which keeps the token check in init() in
    // step with the rows being watched.
    m_businessId = business;
    AppDatabase &db = *m_database;
    const auto &s = db.suppliers();
    m_suppliersWatch = db.watch(storage::liveRowsOf(s, business).orderBy({s.name.asc()}));
    connect(m_suppliersWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_suppliers = m_suppliersWatch->value();
        Q_EMIT listsChanged();
    });
    const auto &l = db.listings();
    m_listingsWatch = db.watch(storage::liveRowsOf(l, business).orderBy({l.name.asc()}));
    connect(m_listingsWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_listings = m_listingsWatch->value();
        Q_EMIT listsChanged();
    });
    const auto &loc = db.locations();
    m_locationsWatch = db.watch(storage::liveRowsOf(loc, business).orderBy({loc.name.asc()}));
    connect(m_locationsWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_locations = m_locationsWatch->value();
        // The first branch is chosen once; a later result never replaces it.
        if (m_locationId.isEmpty() && !m_locations.isEmpty()) {
            m_locationId = m_locations.first().id;
            Q_EMIT selectionChanged();
        }
        Q_EMIT listsChanged();
    });
}

// Ends the list updates. The token handler in init() reads a missing supplier watch as a closed
// form, so that one has to be reset along with the others.
void RestockFormController::close()
{
    m_suppliersWatch.reset();
    m_listingsWatch.reset();
    m_locationsWatch.reset();
}

void RestockFormController::setSelectedSupplierId(const QString &id)
{
    assignAndNotify(this, m_supplierId, id, &RestockFormController::selectionChanged);
}

void RestockFormController::setSelectedLocationId(const QString &id)
{
    assignAndNotify(this, m_locationId, id, &RestockFormController::selectionChanged);
}

void RestockFormController::setIsSubmitting(bool submitting)
{
    assignAndNotify(this, m_isSubmitting, submitting, &RestockFormController::isSubmittingChanged);
}

QString RestockFormController::currency() const
{
    auto *context = Services::find<BusinessContext>();
    return context ? context->businessCurrency() : QString();
}

QVariantList RestockFormController::supplierItems() const
{
    QVariantList items;
    for (const LocalSupplier &s : m_suppliers) {
        const QString phone = s.phone.value_or(QString());
        items.append(QVariantMap{{"value", s.id}, {"name", s.name},
                                 {"subtitle", phone.isEmpty() ? s.email.value_or(QString()) : phone}});
    }
    return items;
}

// Model and cost are added only when present: "Lamp" with the model " X2 " reads "Lamp — Model:
// X2", and a model of spaces alone adds nothing.
QVariantList RestockFormController::listingItems() const
{
    QVariantList items;
    for (const LocalListing &l : m_listings) {
        QString name = l.name;
        const QString model = l.model.value_or(QString()).trimmed();
        if (!model.isEmpty())
            name += QStringLiteral(" — Model: ") + model;
        QString subtitle = QStringLiteral("In Stock: ") + QString::number(CatalogueRules::stockOf(l.storeStocks, l.totalQuantityBought, l.totalSoldSoFar))
                + QStringLiteral(" units");
        if (l.costPrice)
            subtitle += QStringLiteral(" | Cost: ") + Money::fromStoredMinor(*l.costPrice, currency()).grouped();
        items.append(QVariantMap{{"value", l.id}, {"name", name}, {"subtitle", subtitle}});
    }
    return items;
}

QVariantList RestockFormController::locationItems() const
{
    QVariantList items;
    for (const LocalLocation &l : m_locations)
        items.append(QVariantMap{{"value", l.id}, {"name", l.name}, {"subtitle", l.address.value_or(QString())}});
    return items;
}

void RestockFormController::selectListing(const QString &id)
{
    m_listingId = id;
    Q_EMIT selectionChanged();
    for (const LocalListing &l : m_listings) {
        if (l.id == id && l.costPrice && m_unitCost.isEmpty()) {
            m_unitCost = CatalogueRules::unitCostText(Money::fromStoredMinor(*l.costPrice));
            Q_EMIT textsChanged();
        }
    }
}

void RestockFormController::confirm()
{
    // A second press while one runs would record the restock twice.
    if (m_isSubmitting)
        return;
    // Only emptiness is checked here; submitRestock() decides whether the quantity and cost are
    // usable. A branch is not required.
    if (m_listingId.isEmpty() || m_supplierId.isEmpty() || m_quantity.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Please fill in all required fields."));
        return;
    }
    setIsSubmitting(true);
    runOnce(QStringLiteral("restock"), [&] { return confirmFlow(); });
}

QCoro::Task<> RestockFormController::confirmFlow()
{
    auto busy = holdBusy(&RestockFormController::setIsSubmitting);
    // False means that submitRestock() has already shown its notice, so the form stays open for
    // another try. An exception skips the lines below too, so success is announced only after a
    // finished write.
    if (!co_await guarded(submitRestock()))
        co_return;
    Navigator::instance().pop();
    showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Restock Successful"),
                        QStringLiteral("Inventory has been updated."));
}

QCoro::Task<bool> RestockFormController::submitRestock()
{
    const auto fail = [](const char *message) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), QString::fromUtf8(message));
        return false;
    };
    bool ok = false;
    // Text that is not a whole number, such as "2.5" or "1,000", counts as 0 and gets the same
    // refusal as 0 or -3.
    qint64 quantity = m_quantity.trimmed().toLongLong(&ok);
    if (!ok)
        quantity = 0;
    if (quantity <= 0)
        co_return fail("Quantity must be greater than zero.");
    if (quantity > CatalogueRules::maxMovedQuantity) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            CatalogueRules::tooLargeQuantityText());
        co_return false;
    }
    std::optional<LocalListing> listing;
    // Looked up in the current rows, so a listing that has left the watched list since it was
    // chosen is refused even though its id is still set.
    for (const LocalListing &l : m_listings) {
        if (l.id == m_listingId) {
            listing = l;
            break;
        }
    }
    if (!listing)
        co_return fail("Please select an item to restock.");
    // Only an empty field takes the listing's own cost: a typed cost that
    // cannot be read exactly ("45,000", "nan") is refused, never replaced.
    Money unitCost;
    if (m_unitCost.trimmed().isEmpty()) {
        // NaN is not less than 0, so the finite check is what catches it, along with infinity. A
        // stored cost of 0 passes.
        if (!listing->costPrice || *listing->costPrice < 0 || !std::isfinite(*listing->costPrice))
            co_return fail("Unit Cost Price is required for restocking.");
        unitCost = Money::fromStoredMinor(*listing->costPrice);
    } else {
        const std::optional<qint64> minor = CatalogueRules::toMinorUnits(m_unitCost);
        if (!minor || *minor < 0)
            co_return fail("Unit Cost Price is required for restocking.");
        unitCost = Money(*minor);
    }
    const QString notes = m_notes.trimmed();
    InventoryLedgerCompanion entry;
    entry.businessId = SessionManager::getBusinessId();
    entry.listingId = m_listingId;
    entry.supplierId = m_supplierId.isEmpty() ? std::nullopt : std::optional(m_supplierId);
    entry.quantityDelta = quantity;
    // The ledger keeps a unit cost in major units.
    entry.unitCostPrice = std::optional(unitCost.major());
    entry.type = LedgerType::restock;
    entry.notes = notes.isEmpty() ? std::nullopt : std::optional(notes);
    // init() leaves the repository unset when there is no database; the exception then ends
    // confirmFlow() before its success notice.
    if (!m_repository)
        throw std::runtime_error("No local database");
    // The branch travels beside the entry, as none when no branch is chosen. The write is awaited,
    // so true is returned only once it has finished.
    co_await m_repository->createLedgerEntryMovingStock(
            entry, m_locationId.isEmpty() ? std::nullopt : std::optional(m_locationId));
    co_return true;
}
