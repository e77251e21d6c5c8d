/*
 * Turns a raw listing map into the values a card displays, and handles its two actions, opening
 * the listing and adding it to the cart. derive() does the main work by falling back from field to
 * field, since a key may be missing, null or held as JSON text. The functions keep no state
 * between calls: each works from the map it is given.
 */
#include "marketplace/ListingCard.h"

#include "api/Listing.h"
#include "api/MarketplaceApi.h"
#include "core/Async.h"
#include "core/Money.h"
#include "core/Services.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "marketplace/ShoppingCart.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <array>
#include <cmath>

namespace {

// A missing key gives an invalid value and a JSON null a null one; both count as absent. An empty
// string counts as present, so textOr() returns it instead of the fallback.
bool present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

// A list, or the JSON text of a list; anything else gives nullopt.
std::optional<QVariantList> listOrJsonList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    if (value.typeId() == QMetaType::QString) {
        QJsonParseError error{};
        // Text that does not parse, or that holds something other than an array, falls through to
        // nullopt.
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isArray())
            return document.toVariant().toList();
    }
    return std::nullopt;
}

} // namespace

int ListingCard::staggeredHeight(const QString &cardId)
{
    static constexpr std::array<int, 6> heights{140, 195, 155, 215, 150, 180};
    // A 32-bit FNV-1a hash, which has no per-run seed, so a card keeps its height from one run to
    // the next. An empty id skips the loop: 2166136261 % 6 is 1, which gives 195.
    quint32 hash = 2166136261u;
    for (const char byte : cardId.toUtf8()) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and flip the upper bits too.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return heights.at(hash % heights.size());
}

QStringList ListingCard::mediaUrls(const QVariant &mediaUrls, bool acceptPlainAddress)
{
    if (const auto list = listOrJsonList(mediaUrls)) {
        QStringList urls;
        for (const QVariant &entry : *list) {
            // The first entry that is not a string ends the list, keeping those before it: ["a",
            // 5, "b"] gives only "a".
            if (entry.typeId() != QMetaType::QString)
                break;
            urls << entry.toString();
        }
        return urls;
    }
    // Reached only when the value is no list in either form, so a bare address is taken as a list
    // of one.
    if (acceptPlainAddress && mediaUrls.typeId() == QMetaType::QString
        && mediaUrls.toString().startsWith(QLatin1String("http")))
        return {mediaUrls.toString()};
    return {};
}

QString ListingCard::firstMediaUrl(const QVariant &mediaUrls, bool acceptPlainAddress)
{
    // The class name is needed here because the parameter of the same name hides the function.
    const QStringList urls = ListingCard::mediaUrls(mediaUrls, acceptPlainAddress);
    return urls.isEmpty() ? QString() : urls.first();
}

QVariantMap ListingCard::derive(const QVariantMap &listing, const QString &viewMode, bool preferStaggeredHeight)
{
    const QString name = textOr(listing, QStringLiteral("name"), QString());
    const QString type = textOr(listing, QStringLiteral("item_type"), QStringLiteral("PRODUCT")).toUpper();
    const QString pricingModel = textOr(listing, QStringLiteral("pricing_model"), QStringLiteral("FIXED"));
    QString currency = textOr(listing, QStringLiteral("business_currency_symbol"), QString());
    // The currency code stands in only when the symbol is absent; a symbol that is present but
    // empty stays empty.
    if (!present(listing, QStringLiteral("business_currency_symbol")))
        currency = textOr(listing, QStringLiteral("business_currency"), QString());
    const QString storeName = textOr(listing, QStringLiteral("business_name"), QStringLiteral("Local Store"));
    const Listing record(listing);
    // The id also seeds the staggered height, so a listing without one still gets a steady height
    // from its name.
    const QString cardId = record.hasId() ? record.id() : name;

    // The "staggered" mode always varies the height; the preference extends that to the other
    // modes except "list". The rest get the fixed 135.
    const bool staggered = viewMode == QLatin1String("staggered")
        || (preferStaggeredHeight && viewMode != QLatin1String("list"));
    const int imageHeight = staggered ? staggeredHeight(cardId) : 135;

    // Prices are held in minor units until Money converts them. The base price wins over the
    // selling price, and with neither the price is 0.
    double minor = 0;
    if (present(listing, QStringLiteral("base_price")))
        minor = listing.value(QStringLiteral("base_price")).toDouble();
    else if (present(listing, QStringLiteral("selling_price")))
        minor = listing.value(QStringLiteral("selling_price")).toDouble();
    // For tiered packages the first package's price replaces the one found above. It is the first
    // in the list, not the cheapest, and if the list is empty or its first entry has no price, the
    // earlier value stands.
    if (pricingModel == QLatin1String("PACKAGES_TIER") && present(listing, QStringLiteral("packages"))) {
        const auto packages = listOrJsonList(listing.value(QStringLiteral("packages")));
        if (packages && !packages->isEmpty() && packages->first().typeId() == QMetaType::QVariantMap) {
            const QVariantMap first = packages->first().toMap();
            if (present(first, QStringLiteral("price")))
                minor = first.value(QStringLiteral("price")).toDouble();
        }
    }
    const Money money = Money::fromStoredMinor(minor, currency);
    const double price = money.major();
    QString priceText = money.grouped();
    // Both conditions are needed: a product with tiered packages shows its first package's price
    // without the prefix. The type was upper-cased above, while the pricing model is compared as
    // it came.
    if (type == QLatin1String("SERVICE") && pricingModel == QLatin1String("PACKAGES_TIER"))
        priceText.prepend(QLatin1String("Starting from "));

    const QVariant imageValue = listing.value(QStringLiteral("image_url"));
    QString imageUrl;
    // An image address that is empty or not a string gives way to the first of the media.
    if (imageValue.typeId() == QMetaType::QString && !imageValue.toString().isEmpty())
        imageUrl = imageValue.toString();
    else
        imageUrl = firstMediaUrl(listing.value(QStringLiteral("media_urls")));

    const double rating = listing.value(QStringLiteral("average_rating")).toDouble();
    // One decimal, so 4.27 reads "4.3"; a missing rating converts to 0 and reads "0.0".
    const QString ratingText = rating > 0 ? QString::number(rating, 'f', 1) : QStringLiteral("0.0");

    QString place;
    const QVariant nearest = listing.value(QStringLiteral("nearest_store_location"));
    if (nearest.typeId() == QMetaType::QVariantMap) {
        const QVariantMap location = nearest.toMap();
        // The state is used only when the city is absent; without either the place stays empty.
        place = textOr(location, QStringLiteral("city"), textOr(location, QStringLiteral("state"), QString()));
    }
    QString distanceText;
    if (present(listing, QStringLiteral("distance_km"))) {
        const double km = listing.value(QStringLiteral("distance_km")).toDouble();
        // Under one kilometre the distance is in whole metres, cut and not rounded: 0.4567 gives
        // "456m" and 0.9996 gives "999m", never "1000m". From there on, 2.34 gives "2.3km".
        distanceText = km < 1 ? QString::number(qint64(std::trunc(km * 1000))) + u'm'
                              : QString::number(km, 'f', 1) + QStringLiteral("km");
    }

    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), type},
        {QStringLiteral("pricingModel"), pricingModel},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("storeName"), storeName},
        {QStringLiteral("cardId"), cardId},
        {QStringLiteral("description"), textOr(listing, QStringLiteral("description"), QString())},
        {QStringLiteral("imageHeight"), imageHeight},
        {QStringLiteral("price"), price},
        {QStringLiteral("priceText"), priceText},
        {QStringLiteral("imageUrl"), imageUrl},
        {QStringLiteral("ratingText"), ratingText},
        {QStringLiteral("reviewCount"), listing.value(QStringLiteral("reviews_count")).toInt()},
        {QStringLiteral("isSponsored"), listing.value(QStringLiteral("is_sponsored")).toBool()
                                            || present(listing, QStringLiteral("campaign_id"))},
        {QStringLiteral("isFavorite"), listing.value(QStringLiteral("is_favorite")).toBool()},
        {QStringLiteral("place"), place},
        {QStringLiteral("distanceText"), distanceText},
    };
}

void ListingCard::openListing(const QVariantMap &listing)
{
    const bool sponsored = listing.value(QStringLiteral("is_sponsored")).toBool()
        || present(listing, QStringLiteral("campaign_id"));
    // The click is sent off without waiting, so opening the page is not held up. It comes before
    // the id check, so it is registered even if the listing turns out to have no id to open.
    if (sponsored && present(listing, QStringLiteral("campaign_id")))
        runDetached(MarketplaceApi::registerAdClick(listing.value(QStringLiteral("campaign_id")).toString()),
                    QStringLiteral("Error registering ad click"));
    const Listing record(listing);
    if (!record.hasId())
        return;
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceListingDetail),
                               QVariantMap{{QStringLiteral("listing_id"), record.id()}});
}

void ListingCard::addToCart(const QVariantMap &listing)
{
    // A quote-based listing has no price until the merchant quotes one: it is
    // asked for on its page, never bought at its base price from a card.
    if (listing.value(QStringLiteral("pricing_model")).toString() == QLatin1String("QUOTE_BASED")) {
        ToastHelper::show(QStringLiteral("Request Quote"),
                          QStringLiteral("Open the listing to request a quote for it."));
        return;
    }
    // Works on a copy, so removing keys leaves the caller's map as it was.
    QVariantMap record = listing;
    // Rows of a list model carry their own keys; the cart keeps the listing alone.
    record.remove(QStringLiteral("row_key"));
    record.remove(QStringLiteral("staggered_height"));
    // Without a registered cart nothing is added.
    if (auto *cart = Services::find<ShoppingCart>())
        cart->addToCart(record);
}
