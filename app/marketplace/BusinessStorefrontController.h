#pragma once

#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/ListingListModel.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// One store's public page: its profile, its categories and the listings of
// the first page, filtered on the client by the chosen category and
// subcategory. Registered under the store's slug.
class BusinessStorefrontController : public Controller, public FavoriteStatusListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString slug READ slug CONSTANT)
    // "loading" (nothing yet), "failed" (no store) or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap business READ business NOTIFY businessChanged)
    // The profile as shown (see profileOf).
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY businessChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    // The chosen category's subcategories (empty when none is chosen).
    Q_PROPERTY(QVariantList subcategories READ subcategories NOTIFY selectionChanged)
    Q_PROPERTY(ListingListModel *listings READ listings CONSTANT)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSubcategoryId READ selectedSubcategoryId NOTIFY selectionChanged)
    Q_PROPERTY(int chipHeaderHeight READ chipHeaderHeight NOTIFY selectionChanged)
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartCountChanged)

public:
    explicit BusinessStorefrontController(QString slug, QObject *parent = nullptr);
    ~BusinessStorefrontController() override;

    void init() override;
    void close() override;

    QCoro::Task<> fetchStorefrontDetails();
    QCoro::Task<> toggleFavorite(QString listingId);
    QCoro::Task<> openSocialLink(QString link);

    Q_INVOKABLE void selectCategory(const QString &id);
    Q_INVOKABLE void selectSubcategory(const QString &id);
    Q_INVOKABLE void setViewMode(const QString &mode);
    Q_INVOKABLE void tapFavorite(const QString &listingId);
    Q_INVOKABLE void tapSocialLink(const QString &link);
    Q_INVOKABLE void openCart();
    Q_INVOKABLE void goBack();

    // The store's values as the page shows them: "name", "subdomain",
    // "businessCode", "description", "bannerUrl", "logoUrl", "isVerified",
    // "address", "phone", "email", "hours", "showsRating", "ratingText",
    // "reviewsText", "socialLinks" ({"key", "icon", "link"} per link set).
    static QVariantMap profileOf(const QVariantMap &business);
    // A rating in its shortest form, always with a fraction: "4.0", "4.25".
    static QString ratingText(double rating);
    Q_INVOKABLE static int columnsForWidth(double width);

    QString slug() const { return m_slug; }
    QString state() const;
    bool isLoading() const { return m_isLoading; }
    QVariantMap business() const { return m_business.value_or(QVariantMap{}); }
    QVariantMap profile() const { return profileOf(business()); }
    QVariantList categories() const { return m_categories; }
    QVariantList subcategories() const;
    ListingListModel *listings() { return &m_listings; }
    QString selectedCategoryId() const { return m_selectedCategoryId; }
    QString selectedSubcategoryId() const { return m_selectedSubcategoryId; }
    int chipHeaderHeight() const { return m_selectedCategoryId.isEmpty() ? 54 : 92; }
    QString viewMode() const { return m_viewMode; }
    int cartCount() const;

    Step favoriteStep() const override { return Step::Storefront; }
    void applyFavoriteStatus(const QString &listingId, bool isFavorite) override;

Q_SIGNALS:
    void stateChanged();
    void businessChanged();
    void categoriesChanged();
    void selectionChanged();
    void viewModeChanged();
    void cartCountChanged();

private:
    void setLoading(bool on);

    QString m_slug;
    std::optional<QVariantMap> m_business;
    QVariantList m_categories;
    ListingListModel m_listings;
    QString m_selectedCategoryId;
    QString m_selectedSubcategoryId;
    QString m_viewMode = QStringLiteral("grid");
    bool m_isLoading = false;
};
