#pragma once

#include <QtGlobal>

#include <optional>

// The counter's names for Money's conversions, in whole minor units.
namespace PosMoney {

// Money::fromMajor: a decimal amount in major units, as typed (1.005,
// 0.125), to minor units, rounded once, halves away from zero.
qint64 toMinor(double major);

// Money::fromStoredMinor: a stored price (a REAL in minor units) to whole
// minor units.
qint64 fromStoredMinor(double minor);

// Money::percent: amount x percent / 100 on the exact decimal of `percent`,
// rounded once, halves away from zero: 50 at 15 % is 8, not 7.
qint64 percentOf(qint64 amount, double percent);
// The same, or nullopt when the result would not fit 64 bits.
std::optional<qint64> checkedPercentOf(qint64 amount, double percent);

} // namespace PosMoney
