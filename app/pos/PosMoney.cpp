/*
 * Forwards plain qint64 amounts to Money and unwraps its results, so arithmetic and rounding stay
 * in Money and callers exchange minor units rather than Money objects.
 */
#include "pos/PosMoney.h"

#include "core/Money.h"

namespace PosMoney {

qint64 toMinor(double major) { return Money::fromMajor(major).minor(); }

qint64 fromStoredMinor(double minor) { return Money::fromStoredMinor(minor).minor(); }

std::optional<qint64> checkedPercentOf(qint64 amount, double percent)
{
    const auto result = Money(amount).checkedPercent(percent);
    return result ? std::optional<qint64>(result->minor()) : std::nullopt;
}

qint64 percentOf(qint64 amount, double percent) { return Money(amount).percent(percent).minor(); }

} // namespace PosMoney
