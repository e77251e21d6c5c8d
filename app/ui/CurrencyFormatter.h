#pragma once

#include <QString>

// Names kept for callers that hold a figure in major units; the forms
// themselves are Money's (grouped() and counter()).
class CurrencyFormatter
{
public:
    // Money::fromMajor(amount, currency).grouped(): "$1,234.50", "₦1,234.50".
    static QString formatPrice(const QString &currency, double amount);

    // Money::fromMajor(amount, currency).counter(): "₦1500.00", "-$3.10".
    static QString formatPlain(const QString &currency, double amount);
};
