#pragma once

#include <QString>

// The one formatter of money amounts on screen, in the English (United States)
// number format: "," between groups of three digits and "." before decimals.
class CurrencyFormatter
{
public:
    // currency: an ISO 4217 code ("USD"), a sign ("₦") or nothing (null or
    // blank); amount in major units (callers holding minor units divide by 100).
    //  - nothing:          "1,234.50"
    //  - a known code:     the currency's usual sign and its usual number of
    //                      decimals, "$1,234.50", "¥1,235"
    //  - an unknown code:  "XYZ 1,234.50"
    //  - anything else:    the trimmed text then the amount, "₦1,234.50"
    static QString formatPrice(const QString &currency, double amount);

    // The counter's figures: the currency's sign (as formatPrice chooses it;
    // an unknown code is followed by a blank) directly before the amount with
    // exactly two decimals and no group separators: "₦1500.00", "-$3.10".
    static QString formatPlain(const QString &currency, double amount);
};
