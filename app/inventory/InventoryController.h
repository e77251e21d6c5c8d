#pragma once

#include "core/KeyedListModel.h"
#include "storage/CategoryTables.h"
#include "storage/ListingsTable.h"
#include "storage/QueryWatch.h"
#include "ui/Controller.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class BusinessContext;
class LocalRepository;

// The business's catalogue: its listings, its own categories and the
// marketplace's category tree, each following the local database live; the
// search over listings; category and listing writes through the repository;
// picked pictures copied into the media folder; and the stock recalculation.
// One instance per open business home, shared by the inventory tab, the
// listing editor and the sales-rep catalogue (see obtain()).
class InventoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through InventoryTabs.inventory()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The listings that match the search, newest first, as cards.
    Q_PROPERTY(KeyedListModel *filteredListings READ filteredListingsModel CONSTANT)
    Q_PROPERTY(KeyedListModel *categories READ categoriesModel CONSTANT)
    Q_PROPERTY(KeyedListModel *subcategories READ subcategoriesModel CONSTANT)
    // The matching listings that pay a commission, for the sales-rep catalogue.
    Q_PROPERTY(KeyedListModel *affiliateListings READ affiliateListingsModel CONSTANT)
    // Exactly "SALES_REP" gets the affiliate catalogue instead of the owner's screen.
    Q_PROPERTY(bool showsSalesRepCatalogue READ showsSalesRepCatalogue NOTIFY contextChanged)
    Q_PROPERTY(QString referralCode READ referralCode NOTIFY referralCodeChanged)
    // Parent choices of the subcategory dialogs: {"value", "name"} per category.
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices NOTIFY categoriesChanged)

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
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    KeyedListModel *filteredListingsModel() { return &m_filtered; }
    KeyedListModel *categoriesModel() { return &m_categoriesModel; }
    KeyedListModel *subcategoriesModel() { return &m_subcategoriesModel; }
    KeyedListModel *affiliateListingsModel() { return &m_affiliateModel; }
    bool showsSalesRepCatalogue() const;
    QString referralCode() const;
    QVariantList categoryChoices() const;

    const QList<LocalListing> &listings() const { return m_listings; }
    const QList<LocalCategory> &categories() const { return m_categories; }
    const QList<LocalSubcategory> &subcategories() const { return m_subcategories; }
    const QList<LocalGlobalCategory> &globalCategories() const { return m_globalCategories; }
    const QList<LocalGlobalSubcategory> &globalSubcategories() const { return m_globalSubcategories; }
    QList<LocalListing> filteredListings() const;
    std::optional<LocalListing> listingById(const QString &id) const;
    LocalRepository &repository();
    AppDatabase *database() const { return m_database; }
    QString businessCurrency() const;

    QCoro::Task<> refreshAll();
    QCoro::Task<> fetchGlobalCategories();
    QCoro::Task<> fetchCategories();
    QCoro::Task<> fetchSubcategories();
    QCoro::Task<> fetchListings();
    QCoro::Task<std::optional<QString>> pickMedia();
    // What is stored of a picked picture: JPEG and WebP encoded again at
    // quality 80, anything else (or what does not decode) unchanged.
    static QByteArray pickedCopy(const QByteArray &original, const QString &suffix);
    QCoro::Task<bool> addCategory(QString name);
    QCoro::Task<bool> updateCategory(QString id, QString name);
    QCoro::Task<bool> deleteCategory(QString id);
    QCoro::Task<bool> addSubcategory(QString categoryId, QString name);
    QCoro::Task<bool> updateSubcategory(QString id, QString categoryId, QString name);
    QCoro::Task<bool> deleteSubcategory(QString id);
    QCoro::Task<bool> deleteListing(QString id);
    QCoro::Task<> recalculateStock();

    // The screen's actions: each starts its flow and returns at once.
    Q_INVOKABLE void requestRecalculation();
    Q_INVOKABLE void requestDeleteListing(const QString &id);
    // The category dialogs: checks in order, the write, the notice. Each
    // emits dialogDone(kind) when its dialog may close.
    Q_INVOKABLE void submitCategory(const QString &id, const QString &name);
    Q_INVOKABLE void submitSubcategory(const QString &id, const QString &parentId, const QString &name);
    Q_INVOKABLE void confirmDeleteCategory(const QString &id);
    Q_INVOKABLE void confirmDeleteSubcategory(const QString &id);
    Q_INVOKABLE void openEditor(const QString &listingId = {});
    Q_INVOKABLE void openWholesale();

    // The sales-rep catalogue: the referral code is fixed when the catalogue
    // is built; links and captions use it from then on.
    Q_INVOKABLE void fixReferralCode();
    Q_INVOKABLE void copyReferralCode();
    Q_INVOKABLE void copyStoreLink();
    Q_INVOKABLE void copyProductLink(const QString &listingId);
    Q_INVOKABLE void copyShortCaption(const QString &listingId);
    Q_INVOKABLE void copyLongCaption(const QString &listingId);
    Q_INVOKABLE void copyLink(const QString &link);
    // Everything the detail sheet shows of one listing, computed once.
    Q_INVOKABLE QVariantMap affiliateDetail(const QString &listingId) const;
    Q_INVOKABLE void shareOnWhatsApp(const QString &listingId);
    Q_INVOKABLE void openFirstMedia(const QString &listingId);
    Q_INVOKABLE QString qrImageUrl(const QString &link) const;

    // The media entry a view may show: an http address, or a file inside
    // the media folder as a file URL; empty otherwise.
    static QString shownMediaUrl(const QString &entry);
    static QStringList mediaListOf(const QString &mediaUrls);
    static QString mediaFolder();

Q_SIGNALS:
    void isLoadingChanged();
    void searchQueryChanged();
    void contextChanged();
    void referralCodeChanged();
    void categoriesChanged();
    // A dialog's write succeeded ("category", "subcategory").
    void dialogDone(const QString &kind);

private:
    void setIsLoading(bool loading);
    void bindStreams();
    void rebuildListings();
    void forgetCards();
    void rebuildCategories();
    QVariantMap cardOf(const LocalListing &listing) const;
    QVariantMap affiliateCardOf(const LocalListing &listing) const;
    QString formatMinor(double minor) const;
    QString productLinkOf(const QString &listingId) const;
    QCoro::Task<> shareFlow(QString listingId);

    AppDatabase *m_database = nullptr;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
    QPointer<BusinessContext> m_context;
    QString m_businessId;
    bool m_isLoading = false;
    QString m_searchQuery;
    std::optional<QString> m_fixedReferralCode;

    QList<LocalListing> m_listings;
    QList<LocalCategory> m_categories;
    QList<LocalSubcategory> m_subcategories;
    QList<LocalGlobalCategory> m_globalCategories;
    QList<LocalGlobalSubcategory> m_globalSubcategories;

    // The cards last built, by listing id, with the row each was built from.
    struct CachedCards
    {
        LocalListing listing;
        QVariantMap card;
        QVariantMap affiliate;
        bool pays = false;
    };
    QHash<QString, CachedCards> m_cardCache;
    CachedCards cardsOf(const LocalListing &listing) const;
    bool updateCardsInPlace(const QList<int> &positions);

    KeyedListModel m_filtered;
    KeyedListModel m_categoriesModel;
    KeyedListModel m_subcategoriesModel;
    KeyedListModel m_affiliateModel;

    std::unique_ptr<storage::Watch<QList<LocalCategory>>> m_categoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalSubcategory>>> m_subcategoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalListing>>> m_listingsWatch;
    std::unique_ptr<storage::Watch<QList<LocalGlobalCategory>>> m_globalCategoriesWatch;
    std::unique_ptr<storage::Watch<QList<LocalGlobalSubcategory>>> m_globalSubcategoriesWatch;
};
