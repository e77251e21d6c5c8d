#pragma once

#include "core/Money.h"

#include <QJsonArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The listing editor's prices as typed, with what they mean: which fields
// the backend would refuse, and the amounts a save stores.
struct ListingPrices
{
    QString itemType;
    QString pricingModel;
    QString selling;
    QString cost;
    QString wholesale;
    QString affiliate;
    // The packages as edited: "name", "description", "price", "affiliate_price".
    QVariantList packages;

    // The price fields whose amount is negative, by field: "sellingPrice",
    // "costPrice", "wholesalePrice", "affiliatePrice", and
    // "package.N.price" / "package.N.affiliate_price" for package N. Only the
    // fields the listing uses are checked: a service keeps no cost or
    // wholesale price, and packages replace the selling price.
    QVariantMap errors() const;

    // What a save stores. A blank field is none; a service is sold at a fixed
    // price or by packages, without cost or wholesale price; with packages the
    // first one's price is the selling price.
    struct Stored
    {
        QString pricingModel;
        std::optional<Money> selling;
        std::optional<Money> cost;
        std::optional<Money> wholesale;
        std::optional<Money> affiliate;
        // The packages with their amounts in minor units; stored only when
        // the listing is priced by packages.
        QJsonArray packages;
        bool storesPackages = false;
    };
    Stored stored(const QString &currency) const;

    bool byPackages() const { return pricingModel == QLatin1String("PACKAGES_TIER"); }
};
