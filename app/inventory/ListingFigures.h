#pragma once

#include "core/Money.h"

#include <QString>

struct LocalListing;

// What the screens show of one listing's money and stock, in the business's
// currency: its price, the commission a sales representative earns on a
// sale, and its stock.
struct ListingFigures
{
    Money price;
    // Per sale: selling − affiliate price when that is above zero and below
    // the selling price, else zero.
    Money commission;
    qint64 stock = 0;
    // "Stock: N" for a product; empty for anything else.
    QString stockChip;

    static ListingFigures of(const LocalListing &listing, const QString &currency);

    bool paysCommission() const { return commission.isPositive(); }
    // The commission earned on `units` sales (zero past the amount bound).
    Money earnings(int units) const;
};
