/*
 * Derives a listing's figures from its stored row in one pass, leaving the commission and stock
 * rules to CatalogueRules.
 */
#include "inventory/ListingFigures.h"

#include "inventory/CatalogueRules.h"
#include "storage/ListingsTable.h"

ListingFigures ListingFigures::of(const LocalListing &listing, const QString &currency)
{
    ListingFigures figures;
    figures.price = Money::fromStoredMinor(listing.sellingPrice, currency);
    figures.commission = CatalogueRules::commissionOf(listing.sellingPrice, listing.affiliatePrice, currency);
    figures.stock = CatalogueRules::stockOf(listing.storeStocks, listing.totalQuantityBought, listing.totalSoldSoFar);
    figures.stockChip = CatalogueRules::stockChip(listing.itemType, figures.stock);
    return figures;
}

Money ListingFigures::earnings(int units) const
{
    // A commission of 200 minor units on 3 sales gives 600; when times() yields no amount, the
    // result is zero in the same currency.
    return commission.times(units).value_or(Money(0, commission.currency()));
}
