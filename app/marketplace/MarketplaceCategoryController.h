#pragma once

#include "api/MarketplaceApi.h"
#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/HomeSearch.h"
#include "marketplace/ListingListModel.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class UserLocationService;

// One global category: its listings from the feed with sponsored items mixed
// in, narrowed by subcategory, item type, a search and the screen's own sort,
// and the place of the location filter. Every load has a generation: a reply
// to an older load is dropped. Changes of the location filter are merged into
// one reload per turn of the event loop.
class MarketplaceCategoryController : public Controller, public FavoriteStatusListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY categoryChanged)
    Q_PROPERTY(ListingListModel *listings READ listings CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantList subcategories READ subcategories NOTIFY categoryChanged)
    // Empty while all subcategories are shown.
    Q_PROPERTY(QString selectedSubcategoryId READ selectedSubcategoryText NOTIFY filtersChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY filtersChanged)
    Q_PROPERTY(QString selectedItemType READ selectedItemType NOTIFY filtersChanged)
    Q_PROPERTY(QString sortBy READ sortBy NOTIFY filtersChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY filtersChanged)
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartCountChanged)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)

public:
    explicit MarketplaceCategoryController(QObject *parent = nullptr);
    ~MarketplaceCategoryController() override;

    void init() override;
    void close() override;

    QCoro::Task<> fetchCategoryItems();
    QCoro::Task<> toggleFavorite(QString listingId);

    // A chip's id (empty for "All Subcategories"); the chosen one again clears it.
    Q_INVOKABLE void selectSubcategory(const QString &id);
    Q_INVOKABLE void selectItemType(const QString &itemType);
    Q_INVOKABLE void selectSortBy(const QString &sortBy);
    Q_INVOKABLE void setSearchQuery(const QString &text);
    Q_INVOKABLE void setViewMode(const QString &mode);
    Q_INVOKABLE void tapFavorite(const QString &listingId);
    Q_INVOKABLE void openCart();
    Q_INVOKABLE void goBack();

    // The request of the current choices and location filter.
    FeedQuery feedQuery() const;
    Q_INVOKABLE static int columnsForWidth(double width);

    QString categoryId() const { return m_categoryId; }
    QString categoryName() const { return m_categoryName; }
    ListingListModel *listings() { return &m_listings; }
    bool isLoading() const { return m_isLoading; }
    QVariantList subcategories() const { return m_subcategories; }
    std::optional<QString> selectedSubcategoryId() const { return m_selectedSubcategoryId; }
    QString selectedSubcategoryText() const { return m_selectedSubcategoryId.value_or(QString()); }
    QString searchQuery() const { return m_searchQuery; }
    QString selectedItemType() const { return m_selectedItemType; }
    QString sortBy() const { return m_sortBy; }
    QString sortLabel() const { return HomeSearch::sortLabelOf(m_sortBy); }
    QString viewMode() const { return m_viewMode; }
    int cartCount() const;
    static QVariantList sortChoices() { return HomeSearch::sortChoices(); }

    Step favoriteStep() const override { return Step::Category; }
    void applyFavoriteStatus(const QString &listingId, bool isFavorite) override;

Q_SIGNALS:
    void categoryChanged();
    void isLoadingChanged();
    void filtersChanged();
    void viewModeChanged();
    void cartCountChanged();

private:
    void reload();
    void scheduleReload();
    void setLoading(bool on);

    UserLocationService *m_location = nullptr;
    ListingListModel m_listings;
    QString m_categoryId;
    QString m_categoryName;
    QVariantList m_subcategories;
    std::optional<QString> m_selectedSubcategoryId;
    QString m_searchQuery;
    QString m_selectedItemType;
    QString m_sortBy = QStringLiteral("distance_asc");
    QString m_viewMode = QStringLiteral("grid");
    bool m_isLoading = false;
    bool m_reloadPending = false;
    quint64 m_generation = 0;
    QList<QMetaObject::Connection> m_watches;
};
