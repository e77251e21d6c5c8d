/*
 * Builds the feed, listing and storefront records from decoded replies. Each read() first gets a
 * verdict from ApiReplies::read and passes anything that is not ok on through sameAs, so the
 * status is settled before a field is looked at. It then checks the type of the part it can't do
 * without, while optional parts fall back to none, an empty list or a default.
 */
#include "api/MarketplaceRecords.h"

#include "api/ApiReplies.h"

namespace {

const QString kInvalid = QStringLiteral("Invalid response format");

bool present(const QVariant &value) { return value.isValid() && !value.isNull(); }

// The fallback stands in only for an absent or null value. A text that is there but empty is
// returned as it is.
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback = {})
{
    const QVariant value = map.value(key);
    return present(value) ? value.toString() : fallback;
}

// A whole number the reply may give as a number or a text; absent, null or
// unreadable is none.
std::optional<int> countOf(const QVariantMap &reply, const QString &key)
{
    const QVariant value = reply.value(key);
    bool ok = false;
    const int number = value.toInt(&ok);
    // toInt also parses text, so "12" gives 12 while "many" leaves ok false and gives none.
    if (!present(value) || !ok)
        return std::nullopt;
    return number;
}

} // namespace

QList<Listing> listingsOf(const QVariant &value)
{
    QList<Listing> listings;
    // Anything but a list gives an empty result, so a caller that must tell a wrong type from an
    // empty list checks the type first, as FeedPage::read does.
    if (value.typeId() != QMetaType::QVariantList)
        return listings;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            listings.append(Listing(entry.toMap()));
    }
    return listings;
}

QVariantList recordsOf(const QList<Listing> &listings)
{
    QVariantList records;
    records.reserve(listings.size());
    for (const Listing &listing : listings)
        records.append(listing.record());
    return records;
}

ApiResult<FeedPage> FeedPage::read(const QVariantMap &reply, Shape shape, const ReplyPolicy *policy)
{
    const ApiResult<QVariant> data = ApiReplies::read(reply, policy);
    if (!data.ok())
        return ApiResult<FeedPage>::sameAs(data);
    QVariant list = data.value();
    // An object without "listings" leaves an invalid value here, which the list check below turns
    // into a failure.
    if (shape == Shape::ListOrWrapped && list.typeId() == QMetaType::QVariantMap)
        list = list.toMap().value(QStringLiteral("listings"));
    if (list.typeId() != QMetaType::QVariantList)
        return ApiResult<FeedPage>::failure(kInvalid);
    FeedPage page;
    page.listings = listingsOf(list);
    // The counts stand beside "data" at the top of the reply, so they are read from the reply and
    // not from the unwrapped list.
    page.pages = countOf(reply, QStringLiteral("pages"));
    page.total = countOf(reply, QStringLiteral("total"));
    return ApiResult<FeedPage>::success(page);
}

ListingDetail ListingDetail::of(const QVariantMap &record)
{
    ListingDetail detail;
    detail.listing = Listing(record);
    // The currency has to be known before any price is read, because the base price and each
    // package price are built with it.
    detail.currency = textOr(record, QStringLiteral("business_currency"), QStringLiteral("NGN"));
    detail.basePrice = Money::fromMinorValue(record.value(QStringLiteral("base_price")), detail.currency);
    const QVariant packages = record.value(QStringLiteral("packages"));
    if (packages.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : packages.toList()) {
            // An entry that is not an object becomes an empty map, and so a package without name
            // or price; it still takes its place in the list.
            const QVariantMap map = entry.toMap();
            Package package{textOr(map, QStringLiteral("name")), textOr(map, QStringLiteral("description")), {}};
            if (const QVariant price = map.value(QStringLiteral("price")); present(price))
                package.price = Money::fromMinorValue(price, detail.currency);
            detail.packages.append(package);
        }
    }
    return detail;
}

ApiResult<ListingDetail> ListingDetail::read(const QVariantMap &reply, const ReplyPolicy *policy)
{
    const ApiResult<QVariantMap> record = ApiReplies::object(ApiReplies::read(reply, policy));
    if (!record.ok())
        return ApiResult<ListingDetail>::sameAs(record);
    return ApiResult<ListingDetail>::success(of(record.value()));
}

std::pair<QString, Money> ListingDetail::opening() const
{
    if (packages.isEmpty())
        return {QString(), basePrice};
    const Package &first = packages.first();
    // A first package without a price keeps its name and takes the base price.
    return {first.name, first.price.value_or(basePrice)};
}

ApiResult<Storefront> Storefront::read(const QVariantMap &reply, const ReplyPolicy *policy)
{
    // Only the verdict is used; the store's own keys are read from the reply itself.
    const ApiResult<QVariant> status = ApiReplies::read(reply, policy);
    if (!status.ok())
        return ApiResult<Storefront>::sameAs(status);
    const QVariant business = reply.value(QStringLiteral("business"));
    if (business.typeId() != QMetaType::QVariantMap)
        return ApiResult<Storefront>::failure(kInvalid);
    Storefront store;
    store.business = business.toMap();
    if (reply.contains(QStringLiteral("categories"))) {
        const QVariant categories = reply.value(QStringLiteral("categories"));
        // A key with a value that is no list sets an empty list, which differs from leaving the
        // optional unset.
        store.categories = categories.typeId() == QMetaType::QVariantList ? categories.toList() : QVariantList{};
    }
    if (reply.contains(QStringLiteral("listings")))
        store.listings = listingsOf(reply.value(QStringLiteral("listings")));
    return ApiResult<Storefront>::success(store);
}
