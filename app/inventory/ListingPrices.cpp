/*
 * Turns the editor's price texts into amounts, once to find negative ones and once to build what a
 * save stores. errors() and stored() follow the same rules on which fields count for a service or
 * for packages, so a change to one belongs in the other too.
 */
#include "inventory/ListingPrices.h"

#include "inventory/CatalogueRules.h"

#include <QJsonObject>

namespace {

std::optional<Money> amountOf(const QString &text, const QString &currency)
{
    const auto minor = CatalogueRules::toMinorUnits(text);
    return minor ? std::optional(Money(*minor, currency)) : std::nullopt;
}

// A package's amounts are stored as numbers of minor units, 0 when blank.
qint64 storedMinor(const QVariantMap &entry, const QString &key)
{
    return CatalogueRules::toMinorUnits(entry.value(key).toString()).value_or(0);
}

} // namespace

QVariantMap ListingPrices::errors() const
{
    // The backend refuses a negative price; queued offline, such a listing
    // would only be refused later, so it is not saved at all.
    QVariantMap found;
    // The currency is left empty, since only the sign matters here. Text that yields no amount
    // adds no message.
    const auto check = [&found](const QString &key, const QString &text) {
        const auto amount = amountOf(text, {});
        if (amount && amount->isNegative())
            found.insert(key, QStringLiteral("Price cannot be negative"));
    };
    // Priced by packages but with none entered, stored() falls back to the typed selling price, so
    // it is checked in that case as well.
    if (!byPackages() || packages.isEmpty())
        check(QStringLiteral("sellingPrice"), selling);
    if (itemType != QLatin1String("SERVICE")) {
        check(QStringLiteral("costPrice"), cost);
        check(QStringLiteral("wholesalePrice"), wholesale);
    }
    check(QStringLiteral("affiliatePrice"), affiliate);
    if (byPackages()) {
        // Keys count from 0: a negative affiliate price in the second package is reported as
        // "package.1.affiliate_price".
        for (int i = 0; i < packages.size(); ++i) {
            const QVariantMap entry = packages.at(i).toMap();
            for (const QString &key : {QStringLiteral("price"), QStringLiteral("affiliate_price")})
                check(QStringLiteral("package.%1.%2").arg(i).arg(key), entry.value(key).toString());
        }
    }
    return found;
}

ListingPrices::Stored ListingPrices::stored(const QString &currency) const
{
    Stored out;
    // Optional, so that a first package priced 0 is told apart from having no package.
    std::optional<qint64> firstPrice;
    for (const QVariant &p : packages) {
        const QVariantMap entry = p.toMap();
        const qint64 price = storedMinor(entry, QStringLiteral("price"));
        if (!firstPrice)
            firstPrice = price;
        out.packages.append(QJsonObject{
            {"name", entry.value(QStringLiteral("name")).toString()},
            {"description", entry.value(QStringLiteral("description")).toString()},
            {"price", price},
            {"affiliate_price", storedMinor(entry, QStringLiteral("affiliate_price"))},
        });
    }
    out.selling = amountOf(selling, currency);
    // With packages of 1500 and 3000 minor units the selling price becomes 1500, whatever the
    // selling field holds.
    if (byPackages() && firstPrice)
        out.selling = Money(*firstPrice, currency);
    out.cost = amountOf(cost, currency);
    out.wholesale = amountOf(wholesale, currency);
    out.affiliate = amountOf(affiliate, currency);
    out.pricingModel = pricingModel;
    // Cost and wholesale texts may still be in the form for a service; they are dropped here, just
    // as errors() passes over them.
    if (itemType == QLatin1String("SERVICE")) {
        if (!byPackages())
            out.pricingModel = QStringLiteral("FIXED");
        out.cost.reset();
        out.wholesale.reset();
    }
    out.storesPackages = out.pricingModel == QLatin1String("PACKAGES_TIER");
    return out;
}
