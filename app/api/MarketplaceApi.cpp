/*
 * Fetches marketplace data and turns it into typed results in two steps. The browsing calls build
 * an address, await the request and pass the response through browsing(), which wraps a bare JSON
 * value in a status and data envelope. Their typed counterparts hand that task to readBrowsing(),
 * which turns a raised error into a failure and otherwise gives the map to a reader. The
 * favourites go through ApiReplies::settle() instead and always ask for the token, while browsing
 * asks for it only when someone is signed in.
 */
#include "api/MarketplaceApi.h"

#include "api/ApiReplies.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"

#include <QLocale>
#include <QUrl>

#include <exception>

namespace {

const QString kInvalid = QStringLiteral("Invalid response format");

// Browsing replies: the map is the body alone. A JSON value that is not an
// object is a success holding it as "data" — unless the HTTP status says the
// request failed, when it is the error map (an error page that happens to be
// a JSON list or null is no success).
const ReplyPolicy &browsingPolicy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("marketplace"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = kInvalid,
        .nonObject = ReplyPolicy::NonObject::PassThrough,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

// Three outcomes are tested in order. An undecodable body, or one with no bare value, returns the
// decoder's map. A bare value under a status of 400 or more becomes the error map. Any other bare
// value is wrapped: a 200 with [1, 2] gives {"status": "success", "data": [1, 2]}, while a 502
// with the same list gives the error map.
QVariantMap browsing(const ApiResponse &response)
{
    const DecodedReply decoded = ReplyDecoder::decode(browsingPolicy(), response);
    if (!decoded.decoded || decoded.value.isValid() == false)
        return decoded.map;
    if (response.statusCode >= 400)
        return ReplyDecoder::errorMap(browsingPolicy(), response.statusCode);
    QVariant data = decoded.value;
    // A JSON null is turned into an invalid QVariant, so "data" is present but holds nothing.
    if (data.typeId() == QMetaType::Nullptr)
        data = QVariant();
    return {{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}};
}

// The favourite toggle takes nothing but an object; anything else is its own
// fixed failure text.
const ReplyPolicy &togglePolicy()
{
    static const ReplyPolicy policy{
        .family = QStringLiteral("marketplace favourites"),
        .undecodable = ReplyPolicy::Undecodable::ErrorMap,
        .undecodableText = QStringLiteral("Failed to toggle favorite"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .success = ReplyPolicy::Success::StatusText,
    };
    return policy;
}

// A browsing call's reply, or a failure with the error's text when it could
// not be sent or read.
template<class T, class Read>
QCoro::Task<ApiResult<T>> readBrowsing(QCoro::Task<QVariantMap> call, Read read)
{
    // The task and the reader are held by value in this coroutine's frame, so the callers can
    // return at once. Only the await is guarded: an error raised inside read() is not caught here
    // and reaches whoever awaits the result.
    QVariantMap reply;
    try {
        reply = co_await std::move(call);
    } catch (const std::exception &error) {
        co_return ApiResult<T>::failure(QString::fromUtf8(error.what()));
    }
    co_return read(reply);
}

// A list of objects under "data".
ApiResult<QList<Listing>> listingList(const QVariantMap &reply)
{
    // read() judges the envelope and records() its "data"; a refusal or failure from either step
    // is passed on unchanged by sameAs().
    const ApiResult<QVariantList> list = ApiReplies::records(ApiReplies::read(reply, &browsingPolicy()));
    if (!list.ok())
        return ApiResult<QList<Listing>>::sameAs(list);
    return ApiResult<QList<Listing>>::success(listingsOf(list.value()));
}

// The path must begin with a slash, since none is added between it and the base address.
QString api(QLatin1String path)
{
    return AppConfig::apiUrl() + path;
}

} // namespace

QString MarketplaceApi::decimalText(double value)
{
    // The 'f' format keeps exponents out, and the shortest precision gives just the digits needed
    // to read the same double back. So 12.5 gives "12.5", and 5 gives "5", which then becomes
    // "5.0". The value must be finite.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QLatin1String(".0");
    return text;
}

QString FeedQuery::encoded() const
{
    // Parameters are collected as pairs in the order of the lines below. Search, country, state
    // and city are left out when absent or empty; the category ids and the item type are left out
    // only when absent, so an empty one is still sent.
    QList<std::pair<QString, QString>> items;
    const auto add = [&items](const char *key, const QString &value) { items.append({QString::fromLatin1(key), value}); };
    if (search && !search->isEmpty())
        add("search", *search);
    if (globalCategoryId)
        add("global_category_id", *globalCategoryId);
    if (globalSubcategoryId)
        add("global_subcategory_id", *globalSubcategoryId);
    if (itemType)
        add("item_type", *itemType);
    // The one parameter added without a condition, so the query is not empty even when nothing
    // else is set.
    add("sort_by", sortBy);
    // The test is for presence, not for zero: a latitude of 0 is a real place and goes out as
    // "lat=0.0".
    if (latitude)
        add("lat", MarketplaceApi::decimalText(*latitude));
    if (longitude)
        add("lng", MarketplaceApi::decimalText(*longitude));
    if (country && !country->isEmpty())
        add("country", *country);
    if (state && !state->isEmpty())
        add("state", *state);
    if (city && !city->isEmpty())
        add("city", *city);
    if (maxDistanceKm)
        add("max_distance_km", MarketplaceApi::decimalText(*maxDistanceKm));
    if (page)
        add("page", QString::number(*page));
    if (limit)
        add("limit", QString::number(*limit));
    return ApiClient::formQuery(items);
}

QCoro::Task<QVariantMap> MarketplaceApi::getGlobalFeed(FeedQuery query)
{
    // The "?" can be added without a test because encoded() always contributes "sort_by".
    const QString url = AppConfig::marketplaceFeedEndpoint() + u'?' + query.encoded();
    // The second argument asks for the token. The sign-in state is read when the request is made,
    // so the same call serves signed-out visitors.
    co_return browsing(co_await ApiClient::get(url, SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getSponsoredFeed()
{
    co_return browsing(co_await ApiClient::get(api(QLatin1String("/marketplace/feed/sponsored")),
                                               SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getFeaturedAds()
{
    co_return browsing(co_await ApiClient::get(api(QLatin1String("/marketplace/featured-ads")),
                                               SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getGlobalCategories()
{
    co_return browsing(co_await ApiClient::get(api(QLatin1String("/marketplace/global-categories")),
                                               SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::searchBusinesses(QString query)
{
    // URI-component encoding: a blank is %20 here, not "+".
    const QString url = api(QLatin1String("/marketplace/business/search?query="))
        + QString::fromLatin1(QUrl::toPercentEncoding(query));
    co_return browsing(co_await ApiClient::get(url, SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getListingDetails(QString listingId)
{
    const QString url = api(QLatin1String("/marketplace/listing/")) + ApiClient::pathSegment(listingId);
    co_return browsing(co_await ApiClient::get(url, SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getStorefrontDetails(QString slug, int page)
{
    // arg() applies to the last literal alone, not to the joined address, so the % sequences of an
    // encoded slug are not taken for place markers. Page 2 ends in "?page=2&limit=20"; the page
    // size is fixed here.
    const QString url = api(QLatin1String("/marketplace/business/")) + ApiClient::pathSegment(slug)
        + QStringLiteral("?page=%1&limit=20").arg(page);
    co_return browsing(co_await ApiClient::get(url, SessionManager::isLoggedIn()));
}

QCoro::Task<QVariantMap> MarketplaceApi::getFavorites()
{
    // The list belongs to an account, so the token is asked for whatever the sign-in state.
    co_return browsing(co_await ApiClient::get(api(QLatin1String("/marketplace/favorites")), true));
}

QCoro::Task<QVariantMap> MarketplaceApi::toggleFavorite(QString listingId)
{
    const ApiResponse response = co_await ApiClient::post(
        AppConfig::favoritesEndpoint(), true, JsonBody(QVariantMap{{QStringLiteral("listing_id"), listingId}}));
    // Decoded directly rather than through browsing(): a bare JSON value must not be wrapped as a
    // success here, since toggle() needs an object to read the new state from.
    co_return ReplyDecoder::map(togglePolicy(), response);
}

QCoro::Task<> MarketplaceApi::registerAdClick(QString campaignId)
{
    // The click is sent without the token and its reply is dropped, so a refusal by the backend
    // goes unnoticed by the caller.
    const QString url = api(QLatin1String("/ad-campaigns/")) + ApiClient::pathSegment(campaignId) + QLatin1String("/click");
    // The click is the request itself: nothing is sent after the headers.
    co_await ApiClient::post(url, false);
}

QCoro::Task<ApiResult<QList<Listing>>> MarketplaceApi::favorites()
{
    // settle() awaits the call and reads the envelope; objects() then narrows "data" to a list of
    // objects, which is what lets the loop below call toMap() on each entry.
    const ApiResult<QVariantList> saved = ApiReplies::objects(co_await ApiReplies::settle(getFavorites()));
    if (!saved.ok())
        co_return ApiResult<QList<Listing>>::sameAs(saved);
    QList<Listing> listings;
    for (const QVariant &entry : saved.value())
        listings.append(Listing(entry.toMap()));
    co_return ApiResult<QList<Listing>>::success(listings);
}

QCoro::Task<ApiResult<bool>> MarketplaceApi::toggle(QString listingId)
{
    // Two checks in one line: the reply must be a success, and its "data" must be an object.
    const ApiResult<QVariantMap> data = ApiReplies::object(co_await ApiReplies::settle(toggleFavorite(listingId)));
    if (!data.ok())
        co_return ApiResult<bool>::sameAs(data);
    try {
        // The new state is taken from the reply and not worked out from the old one. A missing or
        // mistyped "is_favorite" is reported as a failure instead of being read as false.
        co_return ApiResult<bool>::success(
            ReplyReader(data.value(), QStringLiteral("data")).boolean(QStringLiteral("is_favorite")));
    } catch (const ReplyFormatError &error) {
        co_return ApiResult<bool>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<FeedPage>> MarketplaceApi::feed(FeedQuery query)
{
    // The reader gets the same policy that decoded the reply, so both steps judge success by one
    // rule.
    return readBrowsing<FeedPage>(getGlobalFeed(std::move(query)), [](const QVariantMap &reply) {
        return FeedPage::read(reply, FeedPage::Shape::List, &browsingPolicy());
    });
}

QCoro::Task<ApiResult<FeedPage>> MarketplaceApi::categoryFeed(FeedQuery query)
{
    return readBrowsing<FeedPage>(getGlobalFeed(std::move(query)), [](const QVariantMap &reply) {
        // This feed accepts a second layout of "data" besides the plain list. A reply that is
        // refused or cannot be read becomes an empty page, reported as a success. A request that
        // raised never gets this far: readBrowsing() has already returned its failure, so callers
        // can still tell that case from an empty category.
        const ApiResult<FeedPage> page = FeedPage::read(reply, FeedPage::Shape::ListOrWrapped, &browsingPolicy());
        return page.ok() ? page : ApiResult<FeedPage>::success(FeedPage{});
    });
}

QCoro::Task<ApiResult<QList<Listing>>> MarketplaceApi::sponsored()
{
    // listingList() is passed as the reader itself; it already takes the reply map and returns the
    // result type needed.
    return readBrowsing<QList<Listing>>(getSponsoredFeed(), listingList);
}

QCoro::Task<ApiResult<QList<Listing>>> MarketplaceApi::featuredAds()
{
    return readBrowsing<QList<Listing>>(getFeaturedAds(), listingList);
}

QCoro::Task<ApiResult<QVariantList>> MarketplaceApi::categories()
{
    return readBrowsing<QVariantList>(getGlobalCategories(), [](const QVariantMap &reply) {
        const ApiResult<QVariant> data = ApiReplies::read(reply, &browsingPolicy());
        // A successful reply without data is stopped here, before list() sees it. A body of null,
        // for example, leaves browsing() as a success holding nothing, and the caller gets
        // "Invalid response format" instead of a list of categories.
        if (data.ok() && (!data.value().isValid() || data.value().isNull()))
            return ApiResult<QVariantList>::failure(kInvalid);
        return ApiReplies::list(data);
    });
}

QCoro::Task<ApiResult<QVariantList>> MarketplaceApi::stores(QString query)
{
    return readBrowsing<QVariantList>(searchBusinesses(std::move(query)), [](const QVariantMap &reply) {
        // The stores stay plain records, as they are not listings; the envelope is checked first,
        // then the list under "data".
        return ApiReplies::records(ApiReplies::read(reply, &browsingPolicy()));
    });
}

QCoro::Task<ApiResult<ListingDetail>> MarketplaceApi::listing(QString listingId)
{
    // The id is moved into the request, so listingId must not be used after this point; the reader
    // works from the reply alone.
    return readBrowsing<ListingDetail>(getListingDetails(std::move(listingId)), [](const QVariantMap &reply) {
        return ListingDetail::read(reply, &browsingPolicy());
    });
}

QCoro::Task<ApiResult<Storefront>> MarketplaceApi::storefront(QString slug, int page)
{
    // The page number shapes only the request. Storefront::read() gets the reply without it, so a
    // caller that loads several pages has to keep track of the number itself.
    return readBrowsing<Storefront>(getStorefrontDetails(std::move(slug), page), [](const QVariantMap &reply) {
        return Storefront::read(reply, &browsingPolicy());
    });
}
