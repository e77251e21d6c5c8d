#pragma once

#include "api/ApiResult.h"
#include "core/Money.h"
#include "marketplace/FavoritesSyncManager.h"
#include "ui/Controller.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// One listing's page: the record, the chosen package and its unit price, the
// referral the page was opened with, and the page's actions (cart, heart,
// share, store, conversation, quote). Registered under the listing id.
class MarketplaceListingDetailController : public Controller, public FavoriteStatusListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString listingId READ listingId CONSTANT)
    // "missing" (no id: nothing loads), "loading", "failed" or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap listing READ listing NOTIFY listingChanged)
    Q_PROPERTY(QString selectedPackageName READ selectedPackageName NOTIFY selectionChanged)
    Q_PROPERTY(Money selectedPrice READ selectedPrice NOTIFY selectionChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY selectionChanged)
    // The page's values, read from the record with its fall-backs.
    Q_PROPERTY(QVariantMap view READ view NOTIFY listingChanged)
    Q_PROPERTY(QStringList galleryUrls READ galleryUrls NOTIFY listingChanged)
    // Each package as {"name", "description", "priceText"}.
    Q_PROPERTY(QVariantList packages READ packages NOTIFY listingChanged)
    Q_PROPERTY(bool showsPackages READ showsPackages NOTIFY listingChanged)
    // The action bar, left to right: {"key", "text", "filled"}.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY listingChanged)
    // Each review as {"userName", "dateText", "filledStars", "comment"}.
    Q_PROPERTY(QVariantList reviews READ reviews NOTIFY listingChanged)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartCountChanged)
    Q_PROPERTY(bool packageSheetOpen READ packageSheetOpen NOTIFY packageSheetOpenChanged)
    Q_PROPERTY(bool quoteSheetOpen READ quoteSheetOpen NOTIFY quoteSheetChanged)
    Q_PROPERTY(bool quoteBusy READ quoteBusy NOTIFY quoteSheetChanged)

public:
    explicit MarketplaceListingDetailController(QString listingId, QObject *parent = nullptr);
    ~MarketplaceListingDetailController() override;

    void init() override;
    void close() override;

    // The flows.
    QCoro::Task<> fetchListingDetails();
    QCoro::Task<> toggleFavorite();
    // The conversation the backend opened for the store.
    QCoro::Task<ApiResult<QString>> initiateChat(QString businessId);
    QCoro::Task<bool> submitQuoteRequest(QString description);
    void addToCart();

    // What the page calls.
    Q_INVOKABLE void selectPackageAt(int index);
    Q_INVOKABLE void tapFavorite();
    Q_INVOKABLE void runAction(const QString &key);
    // A card of the package sheet: chosen, the sheet closes, into the cart.
    Q_INVOKABLE void bookPackageAt(int index);
    Q_INVOKABLE void closePackageSheet();
    Q_INVOKABLE void openQuoteSheet();
    Q_INVOKABLE void closeQuoteSheet();
    Q_INVOKABLE void sendQuote(const QString &description);
    Q_INVOKABLE void share();
    Q_INVOKABLE void openCart();
    Q_INVOKABLE void visitStore();
    Q_INVOKABLE void message();
    Q_INVOKABLE void openViewer(int index);
    Q_INVOKABLE void goBack();

    // The address that share copies: the public site, "/listing/", the id.
    static QString shareUrl(const QString &listingId);
    // The gallery: "media_urls" read as the card reads it, else "image_url".
    static QStringList galleryOf(const QVariantMap &listing);
    // Stars filled of five for a review's rating (absent: 5).
    static int filledStars(const QVariant &rating);

    QString listingId() const { return m_listingId; }
    QString state() const;
    bool isLoading() const { return m_isLoading; }
    QVariantMap listing() const { return m_listing.value_or(QVariantMap{}); }
    bool hasListing() const { return m_listing.has_value(); }
    QString selectedPackageName() const { return m_selectedPackageName; }
    Money selectedPrice() const { return m_selectedPrice; }
    QString priceText() const;
    QVariantMap view() const;
    QStringList galleryUrls() const { return galleryOf(listing()); }
    QVariantList packages() const;
    bool showsPackages() const;
    QVariantList actions() const;
    QVariantList reviews() const;
    int cartCount() const;
    bool packageSheetOpen() const { return m_packageSheetOpen; }
    bool quoteSheetOpen() const { return m_quoteSheetOpen; }
    bool quoteBusy() const { return m_quoteBusy; }

    Step favoriteStep() const override { return Step::ListingDetail; }
    void applyFavoriteStatus(const QString &listingId, bool isFavorite) override;

Q_SIGNALS:
    void stateChanged();
    void listingChanged();
    void selectionChanged();
    void cartCountChanged();
    void packageSheetOpenChanged();
    void quoteSheetChanged();

private:
    QString currency() const;
    void setLoading(bool on);
    void setQuoteBusy(bool on);
    void setPackageSheetOpen(bool on);
    void setSelection(const QString &name, const Money &price);
    void setListing(std::optional<QVariantMap> listing);
    QCoro::Task<> messageFlow(QString businessId, QString title);
    QCoro::Task<> quoteFlow(QString description);

    QString m_listingId;
    std::optional<QVariantMap> m_listing;
    QString m_selectedPackageName;
    Money m_selectedPrice;
    bool m_isLoading = true;
    bool m_packageSheetOpen = false;
    bool m_quoteSheetOpen = false;
    bool m_quoteBusy = false;
};
