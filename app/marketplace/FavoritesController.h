#pragma once

#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/MarketplaceHomeController.h"
#include "ui/Controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The buyer's saved listings. A guest sends nothing and sees the empty state.
// A removal leaves the list at once; when the backend refuses it, or cannot
// be reached, the heart is set again everywhere and the list reloads.
class FavoritesController : public Controller, public FavoriteStatusListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(ListingListModel *favorites READ favorites CONSTANT)
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)

public:
    explicit FavoritesController(QObject *parent = nullptr);
    ~FavoritesController() override;

    void init() override;
    void close() override;

    QCoro::Task<> fetchFavorites();
    QCoro::Task<> removeFavorite(QString listingId);

    Q_INVOKABLE void tapFavorite(const QString &listingId);
    Q_INVOKABLE void setViewMode(const QString &mode);
    Q_INVOKABLE void exploreMarketplace();
    // Columns by width: more than 900 gives 4, more than 600 gives 3, else 2.
    Q_INVOKABLE static int columnsForWidth(double width) { return MarketplaceHomeController::columnsForWidth(width); }

    bool isLoading() const { return m_isLoading; }
    ListingListModel *favorites() { return &m_favorites; }
    QString viewMode() const { return m_viewMode; }

    Step favoriteStep() const override { return Step::Favorites; }
    void applyFavoriteStatus(const QString &listingId, bool isFavorite) override;

Q_SIGNALS:
    void isLoadingChanged();
    void viewModeChanged();

private:
    void setLoading(bool on);

    ListingListModel m_favorites;
    QString m_viewMode = QStringLiteral("grid");
    bool m_isLoading = true;
};
