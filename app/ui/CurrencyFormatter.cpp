/*
 * Builds a Money from the major-unit amount on each call and returns its text form.
 */
#include "ui/CurrencyFormatter.h"

#include "core/Money.h"

QString CurrencyFormatter::formatPrice(const QString &currency, double amount)
{
    return Money::fromMajor(amount, currency).grouped();
}

QString CurrencyFormatter::formatPlain(const QString &currency, double amount)
{
    return Money::fromMajor(amount, currency).counter();
}
