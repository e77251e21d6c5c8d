#include "inventory/InventoryController.h"

#include "api/MarketplaceApi.h"
#include "core/Async.h"
#include "core/ListSync.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/FinanceRouteNames.h"
#include "inventory/CatalogueRules.h"
#include "inventory/InventoryApi.h"
#include "inventory/InventoryNotices.h"
#include "inventory/InventoryRouteNames.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "platform/Clipboard.h"
#include "platform/ImagePicker.h"
#include "platform/Platform.h"
#include "platform/StandardPaths.h"
#include "platform/UrlLauncher.h"
#include "storage/AppDatabase.h"
#include "storage/OfferedListings.h"
#include "sync/LocalRepository.h"
#include "sync/SyncEngineService.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace {

const QStringList listingFields{
        "id",         "name",        "item_type",   "is_product",  "detail_line",    "price_text",
        "stock_text", "badge_status", "badge_label", "rejection_reason", "has_rejection_reason"};
const QStringList categoryFields{"id", "name", "slug"};
const QStringList subcategoryFields{"id", "name", "slug", "category_id", "parent_line"};
const QStringList affiliateFields{"id", "name", "price_text", "commission_text", "thumbnail"};

void debugLine(const char *what, const std::exception &error)
{
    qDebug().noquote() << QLatin1String(what) + QString::fromUtf8(error.what());
}

} // namespace

InventoryController::InventoryController(QObject *parent)
    : Controller(parent)
    , m_database(Services::find<AppDatabase>())
    , m_filtered(QStringLiteral("id"), listingFields)
    , m_categoriesModel(QStringLiteral("id"), categoryFields)
    , m_subcategoriesModel(QStringLiteral("id"), subcategoryFields)
    , m_affiliateModel(QStringLiteral("id"), affiliateFields)
{
    m_context = Services::find<BusinessContext>();
    if (m_context) {
        connect(m_context, &BusinessContext::contextChanged, this, [this] {
            Q_EMIT contextChanged();
            forgetCards();
        });
    }
}

InventoryController::~InventoryController()
{
    shutDown();
}

InventoryController *InventoryController::obtain()
{
    if (auto *registered = Services::find<InventoryController>())
        return registered;
    auto *made = new InventoryController(Services::find<BusinessContext>());
    Services::add<InventoryController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void InventoryController::init()
{
    bindStreams();
    launch(refreshAll(), QStringLiteral("Inventory refresh"));
}

void InventoryController::close()
{
    m_categoriesWatch.reset();
    m_subcategoriesWatch.reset();
    m_listingsWatch.reset();
    m_globalCategoriesWatch.reset();
    m_globalSubcategoriesWatch.reset();
}

LocalRepository &InventoryController::repository()
{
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

void InventoryController::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    assignAndNotify(this, m_searchQuery, query, &InventoryController::searchQueryChanged);
    rebuildListings();
}

QString InventoryController::businessCurrency() const
{
    return m_context ? m_context->businessCurrency() : QString();
}

bool InventoryController::showsSalesRepCatalogue() const
{
    return m_context && m_context->userRole() == QLatin1String("SALES_REP");
}

QString InventoryController::referralCode() const
{
    return m_fixedReferralCode ? *m_fixedReferralCode
                               : CatalogueRules::referralCode(m_context ? m_context->affiliateCode() : QString());
}

void InventoryController::fixReferralCode()
{
    m_fixedReferralCode = CatalogueRules::referralCode(m_context ? m_context->affiliateCode() : QString());
    Q_EMIT referralCodeChanged();
    forgetCards();
}

QVariantList InventoryController::categoryChoices() const
{
    QVariantList choices;
    for (const LocalCategory &category : m_categories)
        choices.append(QVariantMap{{"value", category.id}, {"name", category.name}});
    return choices;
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
        rebuildCategories();
    });
    m_subcategoriesWatch = db.watch(db.subcategories().ofBusiness(m_businessId));
    connect(m_subcategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_subcategories = m_subcategoriesWatch->value();
        rebuildCategories();
    });
    const auto &l = db.listings();
    m_listingsWatch = db.watch(l.ofBusiness(m_businessId).orderBy({l.createdAt.desc()}));
    connect(m_listingsWatch.get(), &storage::QueryWatch::updated, this, [this] {
        const auto &inPlace = m_listingsWatch->rowsChangedInPlace();
        if (inPlace && updateCardsInPlace(*inPlace))
            return;
        m_listings = m_listingsWatch->value();
        rebuildListings();
    });
    const auto &g = db.globalCategories();
    m_globalCategoriesWatch = db.watch(g.select().orderBy({g.name.asc()}));
    connect(m_globalCategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_globalCategories = m_globalCategoriesWatch->value();
        Q_EMIT categoriesChanged();
    });
    const auto &gs = db.globalSubcategories();
    m_globalSubcategoriesWatch = db.watch(gs.select().orderBy({gs.name.asc()}));
    connect(m_globalSubcategoriesWatch.get(), &storage::QueryWatch::updated, this, [this] {
        m_globalSubcategories = m_globalSubcategoriesWatch->value();
        Q_EMIT categoriesChanged();
    });
}

QList<LocalListing> InventoryController::filteredListings() const
{
    QList<LocalListing> matching;
    for (const LocalListing &listing : m_listings) {
        if (CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            matching.append(listing);
    }
    return matching;
}

std::optional<LocalListing> InventoryController::listingById(const QString &id) const
{
    for (const LocalListing &listing : m_listings) {
        if (listing.id == id)
            return listing;
    }
    return std::nullopt;
}

QString InventoryController::formatMinor(double minor) const
{
    return Money::fromStoredMinor(minor, businessCurrency()).grouped();
}

QVariantMap InventoryController::cardOf(const LocalListing &listing) const
{
    QStringList parts;
    if (listing.brand && !listing.brand->isEmpty())
        parts << *listing.brand;
    if (listing.model && !listing.model->isEmpty())
        parts << *listing.model;
    QStringList path;
    if (listing.categoryId) {
        for (const LocalCategory &c : m_categories) {
            if (c.id == *listing.categoryId) {
                path << c.name;
                break;
            }
        }
    }
    if (listing.subcategoryId) {
        for (const LocalSubcategory &s : m_subcategories) {
            if (s.id == *listing.subcategoryId) {
                path << s.name;
                break;
            }
        }
    }
    if (!path.isEmpty())
        parts << path.join(QStringLiteral(" > "));
    const QString status = CatalogueRules::approvalStatusOf(listing.approvalStatus);
    const QString reason = listing.rejectionReason.value_or(QString());
    return {
            {"id", listing.id},
            {"name", listing.name},
            {"item_type", listing.itemType},
            {"is_product", listing.itemType == QLatin1String("PRODUCT")},
            {"detail_line", parts.isEmpty() ? QStringLiteral("No Brand / Category") : parts.join(QStringLiteral(" • "))},
            {"price_text", formatMinor(listing.sellingPrice)},
            {"stock_text", CatalogueRules::stockChip(listing.itemType, CatalogueRules::stockOf(listing.storeStocks, listing.totalQuantityBought, listing.totalSoldSoFar))},
            {"badge_status", status},
            {"badge_label", CatalogueRules::approvalLabel(status)},
            {"rejection_reason", reason},
            {"has_rejection_reason", status == QLatin1String("REJECTED") && !reason.isEmpty()},
    };
}

QStringList InventoryController::mediaListOf(const QString &mediaUrls)
{
    QStringList entries;
    const QJsonDocument doc = QJsonDocument::fromJson(mediaUrls.toUtf8());
    if (!doc.isArray())
        return entries;
    for (const QJsonValue &value : doc.array())
        entries << value.toVariant().toString();
    return entries;
}

QString InventoryController::mediaFolder()
{
    auto *paths = Platform::find<StandardPaths>();
    return (paths ? paths->documentsPath() : QString()) + QStringLiteral("/media");
}

QString InventoryController::shownMediaUrl(const QString &entry)
{
    if (entry.startsWith(QLatin1String("http")))
        return entry;
    // Only our own copies are shown from disk: a stored path that points
    // anywhere else is not read.
    const QString folder = QFileInfo(mediaFolder()).canonicalFilePath();
    const QString file = QFileInfo(entry).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + u'/'))
        return {};
    return QUrl::fromLocalFile(file).toString();
}

QVariantMap InventoryController::affiliateCardOf(const LocalListing &listing) const
{
    const QStringList media = mediaListOf(listing.mediaUrls);
    const QString first = media.isEmpty() ? QString() : media.first();
    return {
            {"id", listing.id},
            {"name", listing.name},
            {"price_text", formatMinor(listing.sellingPrice)},
            {"commission_text", formatMinor(CatalogueRules::commissionOf(listing.sellingPrice, listing.affiliatePrice))},
            // The card shows web pictures only; a local file gets the placeholder.
            {"thumbnail", first.startsWith(QLatin1String("http")) ? first : QString()},
    };
}

void InventoryController::rebuildListings()
{
    // A card is built again only for a listing whose stored row changed (or
    // when what every card reads changed: the currency, the category names,
    // the referral code); a live query that re-reads the whole table after
    // one edit thus rebuilds one card and changes one row.
    QHash<QString, CachedCards> cache;
    cache.reserve(m_listings.size());
    QList<QVariantMap> cards;
    QList<QVariantMap> affiliate;
    QList<bool> changed;
    for (const LocalListing &listing : m_listings) {
        if (!CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            continue;
        const auto cached = m_cardCache.constFind(listing.id);
        const bool reused = cached != m_cardCache.constEnd() && cached->listing == listing;
        const CachedCards entry = reused ? *cached : cardsOf(listing);
        cards.append(entry.card);
        changed.append(!reused);
        if (entry.pays)
            affiliate.append(entry.affiliate);
        cache.insert(listing.id, entry);
    }
    m_cardCache = cache;

    // The same rows in the same order: only the changed ones are touched.
    bool sameOrder = m_filtered.count() == cards.size();
    for (int i = 0; sameOrder && i < cards.size(); ++i)
        sameOrder = m_filtered.at(i).value(QStringLiteral("id")) == cards.at(i).value(QStringLiteral("id"));
    if (sameOrder) {
        for (int i = 0; i < cards.size(); ++i) {
            if (changed.at(i))
                m_filtered.update(cards.at(i));
        }
    } else {
        syncRows(m_filtered, cards, QStringLiteral("id"));
    }
    syncRows(m_affiliateModel, affiliate, QStringLiteral("id"));
}

InventoryController::CachedCards InventoryController::cardsOf(const LocalListing &listing) const
{
    CachedCards entry;
    entry.listing = listing;
    entry.card = cardOf(listing);
    // A referral link is for buyers: only what they can order is promoted.
    entry.pays = isOfferedToBuyers(listing)
                 && CatalogueRules::commissionOf(listing.sellingPrice, listing.affiliatePrice) > 0;
    if (entry.pays)
        entry.affiliate = affiliateCardOf(listing);
    return entry;
}

bool InventoryController::updateCardsInPlace(const QList<int> &positions)
{
    // The live query changed these listings where they stand. Their cards
    // change in place as long as each stays in the lists it was in (the
    // search and the commission decide that); otherwise the lists are built
    // again.
    const QList<LocalListing> &now = m_listingsWatch->value();
    if (m_listings.size() != now.size())
        return false;
    QList<CachedCards> changed;
    for (int at : positions) {
        const LocalListing &listing = now.at(at);
        if (m_listings.at(at).id != listing.id)
            return false;
        // The cache holds the cards of the listed listings only.
        const auto cached = m_cardCache.constFind(listing.id);
        const bool listed = cached != m_cardCache.constEnd();
        if (listed != CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            return false;
        if (!listed)
            continue;
        CachedCards entry = cardsOf(listing);
        if (entry.pays != cached->pays)
            return false;
        changed.append(std::move(entry));
    }
    m_listings = now;
    for (const CachedCards &entry : std::as_const(changed)) {
        m_cardCache.insert(entry.listing.id, entry);
        m_filtered.update(entry.card);
        if (entry.pays)
            m_affiliateModel.update(entry.affiliate);
    }
    return true;
}

void InventoryController::forgetCards()
{
    m_cardCache.clear();
    rebuildListings();
}

void InventoryController::rebuildCategories()
{
    QList<QVariantMap> categories;
    for (const LocalCategory &c : m_categories)
        categories.append({{"id", c.id}, {"name", c.name}, {"slug", c.slug}});
    QList<QVariantMap> subcategories;
    for (const LocalSubcategory &s : m_subcategories) {
        QString parent = QStringLiteral("General");
        for (const LocalCategory &c : m_categories) {
            if (c.id == s.categoryId) {
                parent = c.name;
                break;
            }
        }
        subcategories.append({{"id", s.id},
                              {"name", s.name},
                              {"slug", s.slug},
                              {"category_id", s.categoryId},
                              {"parent_line", QStringLiteral("Category: ") + parent + QStringLiteral(" • Slug: ") + s.slug}});
    }
    syncRows(m_categoriesModel, categories, QStringLiteral("id"));
    syncRows(m_subcategoriesModel, subcategories, QStringLiteral("id"));
    Q_EMIT categoriesChanged();
    // The cards' category paths follow the names.
    forgetCards();
}

// ---- reads ----

QCoro::Task<> InventoryController::refreshAll()
{
    auto busy = holdBusy(&InventoryController::setIsLoading);
    co_await guarded(fetchGlobalCategories());
    co_await guarded(fetchCategories());
    co_await guarded(fetchSubcategories());
    co_await guarded(fetchListings());
}

QCoro::Task<> InventoryController::fetchGlobalCategories()
{
    try {
        const QVariantMap reply = co_await guarded(MarketplaceApi::getGlobalCategories());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
            co_return;
        const QVariant data = reply.value(QStringLiteral("data"));
        if (data.typeId() != QMetaType::QVariantList)
            throw std::runtime_error("\"data\" is not a list");
        co_await guarded(repository().syncGlobalCategories(QJsonArray::fromVariantList(data.toList())));
    } catch (const std::exception &error) {
        debugLine("Error fetching global categories: ", error);
    }
}

QCoro::Task<> InventoryController::fetchCategories()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    m_categories = co_await guarded(m_database->get(m_database->categories().ofBusiness(business)));
    rebuildCategories();
}

QCoro::Task<> InventoryController::fetchSubcategories()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    m_subcategories = co_await guarded(m_database->get(m_database->subcategories().ofBusiness(business)));
    rebuildCategories();
}

QCoro::Task<> InventoryController::fetchListings()
{
    if (!m_database)
        co_return;
    const QString business = SessionManager::getBusinessId();
    const auto &l = m_database->listings();
    m_listings = co_await guarded(m_database->get(l.ofBusiness(business).orderBy({l.createdAt.desc()})));
    rebuildListings();
}

// ---- writes ----

QCoro::Task<bool> InventoryController::addCategory(QString name)
{
    try {
        CategoriesCompanion values;
        values.id = QString();
        values.businessId = SessionManager::getBusinessId();
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await guarded(repository().createCategory(values));
        co_await fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error adding category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::updateCategory(QString id, QString name)
{
    try {
        CategoriesCompanion values;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await guarded(repository().updateCategory(id, values));
        co_await fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error updating category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::deleteCategory(QString id)
{
    try {
        co_await guarded(repository().deleteCategory(id));
        co_await fetchCategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting category: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::addSubcategory(QString categoryId, QString name)
{
    try {
        SubcategoriesCompanion values;
        values.id = QString();
        values.businessId = SessionManager::getBusinessId();
        values.categoryId = categoryId;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await guarded(repository().createSubcategory(values));
        co_await fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error adding subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::updateSubcategory(QString id, QString categoryId, QString name)
{
    try {
        SubcategoriesCompanion values;
        values.categoryId = categoryId;
        values.name = name;
        values.slug = CatalogueRules::slugOf(name);
        co_await guarded(repository().updateSubcategory(id, values));
        co_await fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error updating subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::deleteSubcategory(QString id)
{
    try {
        co_await guarded(repository().deleteSubcategory(id));
        co_await fetchSubcategories();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting subcategory: ", error);
        co_return false;
    }
}

QCoro::Task<bool> InventoryController::deleteListing(QString id)
{
    try {
        co_await guarded(repository().deleteListing(id));
        co_await fetchListings();
        co_return true;
    } catch (const std::exception &error) {
        debugLine("Error deleting listing: ", error);
        co_return false;
    }
}

QByteArray InventoryController::pickedCopy(const QByteArray &original, const QString &suffix)
{
    // A camera's JPEG or WebP is stored again at quality 80: the listing's
    // pictures upload and show faster, and look the same. Other formats, and
    // a picture that does not decode or encode here, are kept as they came.
    const QString kind = suffix.toLower();
    const QByteArray format = kind == QLatin1String("jpg") || kind == QLatin1String("jpeg") ? QByteArrayLiteral("jpeg")
                              : kind == QLatin1String("webp")                             ? QByteArrayLiteral("webp")
                                                                                          : QByteArray();
    if (format.isEmpty())
        return original;
    QBuffer input;
    input.setData(original);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return original;
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    writer.setQuality(80);
    if (!writer.write(image) || encoded.isEmpty())
        return original;
    return encoded;
}

QCoro::Task<std::optional<QString>> InventoryController::pickMedia()
{
    try {
        auto *picker = Platform::find<ImagePicker>();
        if (!picker)
            throw std::runtime_error("no image picker");
        const QString picked = co_await guarded(picker->pickImage());
        if (picked.isEmpty())
            co_return std::nullopt;
        const QString folder = mediaFolder();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        const QString suffix = QFileInfo(picked).suffix();
        const QString path = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces)
                + (suffix.isEmpty() ? QString() : u'.' + suffix);
        QFile source(picked);
        if (!source.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + picked.toStdString());
        const QByteArray original = source.readAll();
        const QByteArray stored = pickedCopy(original, suffix);
        QFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(stored) < 0 || !target.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
        co_return path;
    } catch (const std::exception &error) {
        debugLine("Error picking media: ", error);
        co_return std::nullopt;
    }
}

QCoro::Task<> InventoryController::recalculateStock()
{
    auto busy = holdBusy(&InventoryController::setIsLoading);
    try {
        const QVariantMap reply = co_await guarded(InventoryApi::recalculateStock());
        if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                                QStringLiteral("Stock metrics recalculated successfully."));
            if (auto *engine = Services::find<SyncEngineService>())
                runDetached([](SyncEngineService *e) -> QCoro::Task<> { co_await e->syncFromRemote(true); }(engine),
                            QStringLiteral("Sync failed"));
            else
                qDebug().noquote() << QStringLiteral("Sync failed: no sync engine");
        } else {
            const QVariant message = reply.value(QStringLiteral("message"));
            if (message.isValid() && !message.isNull() && message.typeId() != QMetaType::QString)
                throw std::runtime_error("\"message\" is not text");
            const QString text = message.toString();
            showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Error"),
                                text.isEmpty() ? QStringLiteral("Failed to recalculate stock") : text);
        }
    } catch (const std::exception &) {
        showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Error"),
                            QStringLiteral("An error occurred while recalculating stock."));
    }
}

// ---- screen actions ----

void InventoryController::requestRecalculation()
{
    launch(recalculateStock(), QStringLiteral("Stock recalculation"));
}

void InventoryController::requestDeleteListing(const QString &id)
{
    // Unawaited and silent: the card leaves when the live query sees the
    // soft delete.
    launch([](InventoryController *self, QString listing) -> QCoro::Task<> {
        co_await self->deleteListing(listing);
    }(this, id), QStringLiteral("Listing delete"));
}

void InventoryController::submitCategory(const QString &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), QStringLiteral("Category name is required"));
        return;
    }
    runOnce(QStringLiteral("saveCategory"), [&] { return [](InventoryController *self, QString id, QString name) -> QCoro::Task<> {
        const bool added = id.isEmpty();
        const bool ok = co_await self->guarded(added ? self->addCategory(name) : self->updateCategory(id, name));
        if (!ok)
            co_return;
        Q_EMIT self->dialogDone(QStringLiteral("category"));
        showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                            added ? QStringLiteral("Category created successfully")
                                  : QStringLiteral("Category updated successfully"));
    }(this, id, trimmed); });
}

void InventoryController::submitSubcategory(const QString &id, const QString &parentId, const QString &name)
{
    // The parent is checked first: with neither, only the parent is asked for.
    if (parentId.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Please select a parent category"));
        return;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showInventoryNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                            QStringLiteral("Subcategory name is required"));
        return;
    }
    runOnce(QStringLiteral("saveSubcategory"), [&] { return [](InventoryController *self, QString id, QString parent, QString name) -> QCoro::Task<> {
        const bool added = id.isEmpty();
        const bool ok = co_await self->guarded(added ? self->addSubcategory(parent, name)
                                                     : self->updateSubcategory(id, parent, name));
        if (!ok)
            co_return;
        Q_EMIT self->dialogDone(QStringLiteral("subcategory"));
        showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                            added ? QStringLiteral("Subcategory created successfully")
                                  : QStringLiteral("Subcategory updated successfully"));
    }(this, id, parentId, trimmed); });
}

void InventoryController::confirmDeleteCategory(const QString &id)
{
    launch([](InventoryController *self, QString id) -> QCoro::Task<> {
        if (co_await self->guarded(self->deleteCategory(id)))
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Deleted"),
                                QStringLiteral("Category deleted successfully"));
    }(this, id), QStringLiteral("Category delete"));
}

void InventoryController::confirmDeleteSubcategory(const QString &id)
{
    launch([](InventoryController *self, QString id) -> QCoro::Task<> {
        if (co_await self->guarded(self->deleteSubcategory(id)))
            showInventoryNotice(ToastHelper::Kind::Success, QStringLiteral("Deleted"),
                                QStringLiteral("Subcategory deleted successfully"));
    }(this, id), QStringLiteral("Subcategory delete"));
}

void InventoryController::openEditor(const QString &listingId)
{
    Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm),
                               listingId.isEmpty() ? QVariant() : QVariant(QVariantMap{{"listing_id", listingId}}));
}

void InventoryController::openWholesale()
{
    Navigator::instance().push(QLatin1String(FinanceRoutes::wholesalePortal));
}

// ---- sales-rep catalogue ----

namespace {
void copyWithNotice(const QString &text, const QString &title, const QString &message)
{
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(text);
    showInventoryNotice(ToastHelper::Kind::Plain, title, message);
}
} // namespace

QString InventoryController::productLinkOf(const QString &listingId) const
{
    const QString base = CatalogueRules::storefrontBase(m_context ? m_context->businessSubdomain() : QString(),
                                                        AppConfig::storefrontDomain());
    return CatalogueRules::productLink(base, listingId, referralCode());
}

void InventoryController::copyReferralCode()
{
    copyWithNotice(referralCode(), QStringLiteral("Copied"), QStringLiteral("Affiliate code copied: ") + referralCode());
}

void InventoryController::copyStoreLink()
{
    const QString base = CatalogueRules::storefrontBase(m_context ? m_context->businessSubdomain() : QString(),
                                                        AppConfig::storefrontDomain());
    copyWithNotice(CatalogueRules::storeLink(base, referralCode()), QStringLiteral("Copied"),
                   QStringLiteral("Store referral link copied!"));
}

void InventoryController::copyProductLink(const QString &listingId)
{
    copyWithNotice(productLinkOf(listingId), QStringLiteral("Copied"), QStringLiteral("Referral link copied to clipboard!"));
}

void InventoryController::copyShortCaption(const QString &listingId)
{
    const auto listing = listingById(listingId);
    if (!listing)
        return;
    copyWithNotice(CatalogueRules::shortCaption(listing->name, formatMinor(listing->sellingPrice), productLinkOf(listingId)),
                   QStringLiteral("Ad Copy Ready"), QStringLiteral("Promotional caption copied!"));
}

void InventoryController::copyLongCaption(const QString &listingId)
{
    copyWithNotice(affiliateDetail(listingId).value(QStringLiteral("long_caption")).toString(), QStringLiteral("Copied"),
                   QStringLiteral("Ad caption copied to clipboard!"));
}

void InventoryController::copyLink(const QString &link)
{
    copyWithNotice(link, QStringLiteral("Copied"), QStringLiteral("Referral link copied!"));
}

QVariantMap InventoryController::affiliateDetail(const QString &listingId) const
{
    const auto listing = listingById(listingId);
    if (!listing)
        return {};
    const double commission = CatalogueRules::commissionOf(listing->sellingPrice, listing->affiliatePrice);
    const QString price = formatMinor(listing->sellingPrice);
    const QString link = productLinkOf(listingId);
    QVariantList media;
    for (const QString &entry : mediaListOf(listing->mediaUrls))
        media.append(shownMediaUrl(entry));
    QVariantList earnings;
    for (int units : {1, 5, 10, 20})
        earnings.append(QVariantMap{{"label", units == 1 ? QStringLiteral("1 Unit") : QString::number(units) + QStringLiteral(" Units")},
                                    {"amount", formatMinor(commission * units)}});
    const QString brand = listing->brand.value_or(QString());
    return {
            {"id", listing->id},
            {"name", listing->name},
            {"brand_line", brand.isEmpty() ? QString()
                                           : QStringLiteral("Brand: ") + brand + QStringLiteral(" | Model: ")
                                                     + listing->model.value_or(QStringLiteral("N/A"))},
            {"price_text", price},
            {"commission_text", formatMinor(commission)},
            {"earnings", earnings},
            {"media", media},
            {"link", link},
            {"long_caption", CatalogueRules::longCaption(listing->name, price, listing->description.value_or(QString()), link)},
    };
}

QCoro::Task<> InventoryController::shareFlow(QString listingId)
{
    const QString caption = affiliateDetail(listingId).value(QStringLiteral("long_caption")).toString();
    const QUrl url(CatalogueRules::shareUrl(AppConfig::shareLinkUrl(), caption));
    auto *launcher = Platform::find<UrlLauncher>();
    if (launcher && co_await guarded(launcher->canLaunch(url))) {
        co_await guarded(launcher->launch(url));
        co_return;
    }
    copyWithNotice(caption, QStringLiteral("Copied"), QStringLiteral("Ad caption copied for WhatsApp!"));
}

void InventoryController::shareOnWhatsApp(const QString &listingId)
{
    launch(shareFlow(listingId), QStringLiteral("Share"));
}

void InventoryController::openFirstMedia(const QString &listingId)
{
    const auto listing = listingById(listingId);
    const QStringList media = listing ? mediaListOf(listing->mediaUrls) : QStringList();
    if (media.isEmpty() || !media.first().startsWith(QLatin1String("http"))) {
        showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Media Ready"), QStringLiteral("Media is ready for promo use."));
        return;
    }
    launch([](InventoryController *self, QUrl url) -> QCoro::Task<> {
        auto *launcher = Platform::find<UrlLauncher>();
        if (launcher && co_await self->guarded(launcher->canLaunch(url)))
            co_await self->guarded(launcher->launch(url));
    }(this, QUrl(media.first())), QStringLiteral("Open media"));
}

QString InventoryController::qrImageUrl(const QString &link) const
{
    return CatalogueRules::qrImageUrl(AppConfig::qrServiceUrl(), link);
}
