/*
 * Keeps the catalogue's lists in memory and in step with the local database, and tells the panels
 * when they change. Rows arrive by two paths: live watches set up in bindStreams(), and the fetch
 * methods, which the first load and the CatalogueWriter await to have fresh rows at once. Both
 * paths end in the same places, categoriesRead() for the business's categories and the cards'
 * rebuild for listings. The marketplace tree differs: its fetch only stores the backend's reply in
 * the database, and the watches bring it into memory. Without a database the watches and local
 * fetches do nothing, and repository() throws.
 */
#include "inventory/InventoryController.h"

#include "api/ApiReplies.h"
#include "api/MarketplaceApi.h"
#include "core/Async.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/FinanceRouteNames.h"
#include "inventory/CatalogueWriter.h"
#include "inventory/CategoryDirectory.h"
#include "inventory/InventoryApi.h"
#include "inventory/InventoryNotices.h"
#include "inventory/ListingCards.h"
#include "inventory/SalesRepCatalogue.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncEngineService.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"

#include <QDebug>
#include <QJsonArray>

// The panels receive *this before the constructor body has run, while m_context is still null, so
// their constructors must not rely on the context.
InventoryController::InventoryController(QObject *parent)
    : Controller(parent)
    , m_database(Services::find<AppDatabase>())
    , m_writer(std::make_unique<CatalogueWriter>(*this))
    , m_cards(new ListingCards(*this))
    , m_directory(new CategoryDirectory(*this))
    , m_salesRep(new SalesRepCatalogue(*this))
{
    m_context = Services::find<BusinessContext>();
    if (m_context) {
        connect(m_context, &BusinessContext::contextChanged, this, [this] {
            Q_EMIT contextChanged();
            m_cards->forget();
        });
    }
}

InventoryController::~InventoryController()
{
    // Shut down here while this class's members still exist; from the base destructor a virtual
    // call would no longer reach the close() below.
    shutDown();
}

InventoryController *InventoryController::obtain()
{
    if (auto *registered = Services::find<InventoryController>())
        return registered;
    auto *made = new InventoryController(Services::find<BusinessContext>());
    // Registered before init(), so a call to obtain() made while it starts finds this instance and
    // does not build a second one.
    Services::add<InventoryController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void InventoryController::init()
{
    // The watches come first so that what the refresh stores is noticed; the marketplace tree
    // reaches memory in no other way.
    bindStreams();
    launch(refreshAll(), QStringLiteral("Inventory refresh"));
}

void InventoryController::close()
{
    // Ends the live updates only; the lists keep their last rows.
    m_categoriesWatch.reset();
    m_subcategoriesWatch.reset();
    m_listingsWatch.reset();
    m_globalCategoriesWatch.reset();
    m_globalSubcategoriesWatch.reset();
}

LocalRepository &InventoryController::repository()
{
    // CatalogueWriter and fetchGlobalCategories() call this inside their try blocks, so there a
    // lacking database becomes a logged failure.
    if (!m_database)
        throw std::runtime_error("No local database");
    if (!m_repository)
        m_repository = &LocalRepository::of(m_database);
    return *m_repository;
}

void InventoryController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &InventoryController::isLoadingChanged);
}

const BusinessContext *InventoryController::context() const { return m_context; }

QString InventoryController::businessCurrency() const
{
    return m_context ? m_context->businessCurrency() : QString();
}

bool InventoryController::showsSalesRepCatalogue() const
{
    return m_context && m_context->userRole() == QLatin1String("SALES_REP");
}

// Returns a copy, which stays valid when a later read replaces m_listings.
std::optional<LocalListing> InventoryController::listingById(const QString &id) const
{
    for (const LocalListing &listing : m_listings) {
        if (listing.id == id)
            return listing;
    }
    return std::nullopt;
}

void InventoryController::categoriesRead()
{
    // The directory is rebuilt before the signal, so that listeners to categoriesChanged find its
    // rows already matching the lists.
    m_directory->rebuild();
    Q_EMIT categoriesChanged();
    // The cards' category paths follow the names.
    m_cards->forget();
}

// ---- live queries ----

void InventoryController::bindStreams()
{
    if (!m_database)
        return;
    // The business is read once: a switch of business builds a new home and
    // with it a new controller.
    m_businessId = SessionManager::getBusinessId();
    AppDatabase &db = *m_database;

    m_categoriesWatch = db.watch(db.categories().ofBusiness(m_businessId));
    connect(m_categoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_categories = m_categoriesWatch->value();
        categoriesRead();
    });
    m_subcategoriesWatch = db.watch(db.subcategories().ofBusiness(m_businessId));
    connect(m_subcategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_subcategories = m_subcategoriesWatch->value();
        categoriesRead();
    });
    const auto &l = db.listings();
    m_listingsWatch = db.watch(l.ofBusiness(m_businessId).orderBy({l.createdAt.desc()}));
    connect(m_listingsWatch.get(), &storage::QueryWatch::updated, this, [this] {
        // The old rows are kept beside the new ones for updateInPlace() to compare. The full
        // rebuild follows when the watch reports no in-place changes or the cards decline the
        // update.
        const QList<LocalListing> before = std::exchange(m_listings, m_listingsWatch->value());
        const auto &inPlace = m_listingsWatch->rowsChangedInPlace();
        if (inPlace && m_cards->updateInPlace(before, *inPlace))
            return;
        m_cards->rebuild();
    });
    const auto &g = db.globalCategories();
    m_globalCategoriesWatch = db.watch(g.select().orderBy({g.name.asc()}));
    connect(m_globalCategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_globalCategories = m_globalCategoriesWatch->value();
        // No categoriesRead() here: the directory's rows are built from the business's own
        // categories, which the marketplace tree does not touch.
        Q_EMIT categoriesChanged();
    });
    const auto &gs = db.globalSubcategories();
    m_globalSubcategoriesWatch = db.watch(gs.select().orderBy({gs.name.asc()}));
    connect(m_globalSubcategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_globalSubcategories = m_globalSubcategoriesWatch->value();
        Q_EMIT categoriesChanged();
    });
}

// ---- reads ----

QCoro::Task<> InventoryController::refreshAll()
{
    // Held for the whole coroutine and released when its frame ends, also if a read raises.
    auto busy = holdBusy(&InventoryController::setIsLoading);
    // This fetch catches its own standard exceptions, so a backend that cannot be reached does not
    // stop the local reads after it. Categories come before subcategories so that the parent names
    // can be found when the subcategory rows are built.
    co_await guarded(fetchGlobalCategories());
    co_await guarded(fetchCategories());
    co_await guarded(fetchSubcategories());
    co_await guarded(fetchListings());
}

QCoro::Task<> InventoryController::fetchGlobalCategories()
{
    try {
        const ApiResult<QVariant> tree = co_await guarded(ApiReplies::settle(MarketplaceApi::getGlobalCategories()));
        if (tree.failed())
            throw std::runtime_error(tree.message().toStdString());
        // A refusal keeps the tree this device has.
        if (!tree.ok())
            co_return;
        // Checked before converting, because toList() turns a value such as a map into an empty
        // list, which would then be synced as an empty tree.
        if (tree.value().typeId() != QMetaType::QVariantList)
            throw std::runtime_error("the tree is not a list");
        co_await guarded(repository().syncGlobalCategories(QJsonArray::fromVariantList(tree.value().toList())));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error fetching global categories: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> InventoryController::fetchCategories()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    // Assigned directly, without waiting for the watch, so whoever awaited this fetch has the new
    // rows on return.
    m_categories = co_await guarded(m_database->get(m_database->categories().ofBusiness(business)));
    categoriesRead();
}

QCoro::Task<> InventoryController::fetchSubcategories()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    m_subcategories = co_await guarded(m_database->get(m_database->subcategories().ofBusiness(business)));
    categoriesRead();
}

QCoro::Task<> InventoryController::fetchListings()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    const auto &l = m_database->listings();
    // The same order as the watch, newest first, so the two paths do not shuffle the cards.
    m_listings = co_await guarded(m_database->get(l.ofBusiness(business).orderBy({l.createdAt.desc()})));
    m_cards->rebuild();
}

// The backend does the counting, so local figures change only once the sync started below has
// brought the results in. There are three outcomes: success, a refusal shown with the backend's
// message if it has one, and a failed request, which is thrown to the catch and shown with a fixed
// text.
QCoro::Task<> InventoryController::recalculateStock()
{
    auto busy = holdBusy(&InventoryController::setIsLoading);
    try {
        const ApiResult<QVariant> result = co_await guarded(ApiReplies::settle(InventoryApi::recalculateStock()));
        if (result.failed())
            throw std::runtime_error(result.message().toStdString());
        if (result.ok()) {
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                                QStringLiteral("Stock metrics recalculated successfully."));
            if (auto *engine = Services::find<SyncEngineService>())
                runDetached([](SyncEngineService *e) -> QCoro::Task<> { co_await e->syncFromRemote(true); }(engine),
                            QStringLiteral("Sync failed"));
            else
                qDebug().noquote() << QStringLiteral("Sync failed: no sync engine");
        } else {
            showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Error"),
                                result.messageOr(QStringLiteral("Failed to recalculate stock")));
        }
    } catch (const std::exception &) {
        showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Error"),
                            QStringLiteral("An error occurred while recalculating stock."));
    }
}

// ---- the tab's header ----

void InventoryController::requestRecalculation()
{
    // Not awaited: the header's button returns at once, and isLoading shows that the work goes on.
    launch(recalculateStock(), QStringLiteral("Stock recalculation"));
}

void InventoryController::openWholesale() { Navigator::instance().push(QLatin1String(FinanceRoutes::wholesalePortal)); }
