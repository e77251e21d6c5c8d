#pragma once

#include "api/ApiResult.h"
#include "api/Listing.h"
#include "api/MarketplaceRecords.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// The filters of one feed request. Absent values are not sent; the two
// category ids and the item type are sent whenever given, even when empty.
struct FeedQuery
{
    std::optional<QString> search;
    std::optional<QString> itemType;
    QString sortBy = QStringLiteral("distance_asc");
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> country;
    std::optional<QString> state;
    std::optional<QString> city;
    std::optional<double> maxDistanceKm;
    std::optional<QString> globalCategoryId;
    std::optional<QString> globalSubcategoryId;
    std::optional<int> page;
    std::optional<int> limit;

    // The query text in the backend's key order, form-encoded.
    QString encoded() const;
};

// The marketplace's browsing and favourite operations. Browsing replies hand
// on any JSON value that is not an object as {"status": "success", "data":
// value}; the favourite toggle accepts only an object. Browsing requests carry
// the token only for a signed-in user, so a guest is never signed out or
// asked to renew; the favourites always ask for one.
class MarketplaceApi
{
public:
    static QCoro::Task<QVariantMap> getGlobalFeed(FeedQuery query);
    static QCoro::Task<QVariantMap> getSponsoredFeed();
    static QCoro::Task<QVariantMap> getFeaturedAds();
    static QCoro::Task<QVariantMap> getGlobalCategories();
    static QCoro::Task<QVariantMap> searchBusinesses(QString query);
    static QCoro::Task<QVariantMap> getListingDetails(QString listingId);
    static QCoro::Task<QVariantMap> getStorefrontDetails(QString slug, int page);
    static QCoro::Task<QVariantMap> getFavorites();
    static QCoro::Task<QVariantMap> toggleFavorite(QString listingId);
    // Counts a tap on a sponsored item for its campaign. Sent without a token
    // and never read: the tap's navigation does not wait for it.
    static QCoro::Task<> registerAdClick(QString campaignId);

    // The same operations as their callers read them (see ApiResult).
    // The signed-in user's saved listings; a list with an entry that is not
    // an object is a failure.
    static QCoro::Task<ApiResult<QList<Listing>>> favorites();
    // Toggles the listing's place in the favourites; the value is whether it
    // is saved now (the reply's "is_favorite", which must be a boolean).
    static QCoro::Task<ApiResult<bool>> toggle(QString listingId);
    // A page of the feed; "data" must be the list of the page's listings.
    static QCoro::Task<ApiResult<FeedPage>> feed(FeedQuery query);
    // A category's listings: "data" is their list, or an object whose
    // "listings" is that list. An answer refused or unreadable is an empty
    // page: only a request that was not sent (or was cut off) fails.
    static QCoro::Task<ApiResult<FeedPage>> categoryFeed(FeedQuery query);
    // The sponsored items (each names its listing by "listing_id").
    static QCoro::Task<ApiResult<QList<Listing>>> sponsored();
    // The featured ads: listing records with their campaign.
    static QCoro::Task<ApiResult<QList<Listing>>> featuredAds();
    // The global categories as sent; a "data" that is there but no list is
    // an empty list.
    static QCoro::Task<ApiResult<QVariantList>> categories();
    // The stores matching a search text, as sent.
    static QCoro::Task<ApiResult<QVariantList>> stores(QString query);
    static QCoro::Task<ApiResult<ListingDetail>> listing(QString listingId);
    static QCoro::Task<ApiResult<Storefront>> storefront(QString slug, int page);

    // Shortest text that reads back as the same number, whole numbers with
    // one decimal place ("50.0").
    static QString decimalText(double value);
};
