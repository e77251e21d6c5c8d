#pragma once

#include "inventory/CategoryDirectory.h"
#include "inventory/ListingCards.h"
#include "inventory/SalesRepCatalogue.h"
#include "storage/CategoryTables.h"
#include "storage/ListingsTable.h"
#include "storage/QueryWatch.h"
#include "ui/Controller.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class BusinessContext;
class CatalogueWriter;
class LocalRepository;

// The inventory tab and the business's catalogue behind it: its listings, its
// own categories and the marketplace's category tree, each following the
// local database live, the first load and the stock recalculation. Each of
// the tab's panels is a part of it (the listings, the categories and
// subcategories, the sales representative's catalogue), and the writes they
// share go through one CatalogueWriter. One instance per open business home,
// shared by the inventory tab, the listing editor and the sales-rep
// catalogue (see obtain()).
class InventoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through InventoryTabs.inventory()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Exactly "SALES_REP" gets the affiliate catalogue instead of the owner's screen.
    Q_PROPERTY(bool showsSalesRepCatalogue READ showsSalesRepCatalogue NOTIFY contextChanged)
    Q_PROPERTY(ListingCards *cards READ cards CONSTANT)
    Q_PROPERTY(CategoryDirectory *directory READ directory CONSTANT)
    Q_PROPERTY(SalesRepCatalogue *salesRep READ salesRep CONSTANT)

public:
    explicit InventoryController(QObject *parent = nullptr);
    ~InventoryController() override;

    // The open business's instance: the registered one, else a new one made,
    // registered and started, living as long as the business home's context
    // (or the caller's owner when no business home is open).
    static InventoryController *obtain();

    void init() override;
    void close() override;

    bool isLoading() const { return m_isLoading; }
    bool showsSalesRepCatalogue() const;
    ListingCards *cards() const { return m_cards; }
    CategoryDirectory *directory() const { return m_directory; }
    SalesRepCatalogue *salesRep() const { return m_salesRep; }
    CatalogueWriter &writer() { return *m_writer; }

    const QList<LocalListing> &listings() const { return m_listings; }
    const QList<LocalCategory> &categories() const { return m_categories; }
    const QList<LocalSubcategory> &subcategories() const { return m_subcategories; }
    const QList<LocalGlobalCategory> &globalCategories() const { return m_globalCategories; }
    const QList<LocalGlobalSubcategory> &globalSubcategories() const { return m_globalSubcategories; }
    std::optional<LocalListing> listingById(const QString &id) const;
    LocalRepository &repository();
    AppDatabase *database() const { return m_database; }
    const BusinessContext *context() const;
    QString businessCurrency() const;

    QCoro::Task<> refreshAll();
    QCoro::Task<> fetchGlobalCategories();
    QCoro::Task<> fetchCategories();
    QCoro::Task<> fetchSubcategories();
    QCoro::Task<> fetchListings();
    QCoro::Task<> recalculateStock();

    // The tab's header: each starts its flow and returns at once.
    Q_INVOKABLE void requestRecalculation();
    Q_INVOKABLE void openWholesale();

Q_SIGNALS:
    void isLoadingChanged();
    void contextChanged();
    // The business's categories or the marketplace's tree changed.
    void categoriesChanged();

private:
    void setIsLoading(bool loading);
    void bindStreams();
    void categoriesRead();

    AppDatabase *m_database = nullptr;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
    QPointer<BusinessContext> m_context;
    QString m_businessId;
    bool m_isLoading = false;

    QList<LocalListing> m_listings;
    QList<LocalCategory> m_categories;
    QList<LocalSubcategory> m_subcategories;
    QList<LocalGlobalCategory> m_globalCategories;
    QList<LocalGlobalSubcategory> m_globalSubcategories;

    std::unique_ptr<CatalogueWriter> m_writer;
    ListingCards *m_cards = nullptr;
    CategoryDirectory *m_directory = nullptr;
    SalesRepCatalogue *m_salesRep = nullptr;

    std::unique_ptr<storage::Watch<QList<LocalCategory>>> m_categoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalSubcategory>>> m_subcategoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalListing>>> m_listingsWatch;
    std::unique_ptr<storage::Watch<QList<LocalGlobalCategory>>> m_globalCategoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalGlobalSubcategory>>> m_globalSubcategoriesWatch;
};
