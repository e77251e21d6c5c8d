#pragma once

#include "api/ApiResult.h"
#include "api/Listing.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>

struct ReplyPolicy;

// The records the marketplace's browsing screens read. Each is made from a
// decoded reply here on the api floor, so the screens never look at a
// reply's "status", "data" or "message".

// One page of the feed (the home's feed, a search, a category).
struct FeedPage
{
    // The page's listings, in the order sent (entries that are not objects
    // are no listing and are left out).
    QList<Listing> listings;
    // The number of pages at the requested limit, when the reply gave one.
    std::optional<int> pages;
    // The number of matches, when the reply gave one.
    std::optional<int> total;

    // Where the page's listings stand in "data": the list itself, or (the
    // category screen) also an object whose "listings" is that list.
    enum class Shape { List, ListOrWrapped };

    // A success reply whose "data" holds the page in `shape`; a refusal
    // stays one, anything else is a failure.
    static ApiResult<FeedPage> read(const QVariantMap &reply, Shape shape, const ReplyPolicy *policy = nullptr);
};

// One listing as its own page shows it: the record, its currency, its base
// price and its packages, with every price as money.
struct ListingDetail
{
    struct Package
    {
        QString name;
        QString description;
        // Absent when the package names no price.
        std::optional<Money> price;
    };

    Listing listing;
    // "business_currency", "NGN" when the record names none.
    QString currency;
    Money basePrice;
    QList<Package> packages;

    // A success reply whose "data" is the listing's object; a refusal stays
    // one, anything else is a failure.
    static ApiResult<ListingDetail> read(const QVariantMap &reply, const ReplyPolicy *policy = nullptr);
    // The record of a listing, as read from its object.
    static ListingDetail of(const QVariantMap &record);
    // The price a new page opens with, and the package it belongs to: the
    // first package (with its price when it names one), else the base price.
    std::pair<QString, Money> opening() const;
};

// One store's public page (its keys stand at the top of the reply).
struct Storefront
{
    QVariantMap business;
    // Present only when the reply had the key: a reply without "categories"
    // keeps the ones shown, one without "listings" lets the categories' own
    // lists stand.
    std::optional<QVariantList> categories;
    std::optional<QList<Listing>> listings;

    // A success reply with the store's object under "business"; a refusal
    // stays one, anything else is a failure.
    static ApiResult<Storefront> read(const QVariantMap &reply, const ReplyPolicy *policy = nullptr);
};

// The listing records of a list value, in order: the entries that are
// objects (the rest are no listing).
QList<Listing> listingsOf(const QVariant &value);
// The records again, for models and mixing that take plain maps.
QVariantList recordsOf(const QList<Listing> &listings);
