#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What a listing card shows, derived from the listing record alone. The QML
// card draws these values and reports taps here; it decides nothing itself.
class ListingCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The card's values: "name", "type", "pricingModel", "currency",
    // "storeName", "cardId", "description", "imageHeight", "price",
    // "priceText", "imageUrl", "ratingText", "reviewCount", "isSponsored",
    // "isFavorite", "place" (empty when none), "distanceText" (empty when none).
    // viewMode is "grid", "staggered" or "list".
    Q_INVOKABLE static QVariantMap derive(const QVariantMap &listing, const QString &viewMode,
                                          bool preferStaggeredHeight);

    // The image height of a staggered card: the same for the same id on every
    // screen and in every process (FNV-1a, no per-process seed).
    static int staggeredHeight(const QString &cardId);
    // The first picture address of "media_urls": a list, the JSON text of a
    // list, or (when acceptPlainAddress) one "http…" address.
    static QString firstMediaUrl(const QVariant &mediaUrls, bool acceptPlainAddress = true);
    // Every picture address of "media_urls" by the same rule (a list stops at
    // its first entry that is not text).
    static QStringList mediaUrls(const QVariant &mediaUrls, bool acceptPlainAddress = true);

    // A tap on the card: reports a sponsored click without waiting for it, then
    // opens the listing's detail page when the record has an id.
    Q_INVOKABLE static void openListing(const QVariantMap &listing);
    // The cart button: one unit into the shared cart (which shows its notice);
    // a quote-based listing is refused with a notice.
    Q_INVOKABLE static void addToCart(const QVariantMap &listing);
};
