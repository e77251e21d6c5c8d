#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Money at the counter is held in whole minor units (hundredths). These are
// the only ways a decimal becomes minor units, so that every figure of a sale
// is rounded once and the same way.
namespace PosMoney {

// A decimal amount in major units, as typed (1.005, 0.125), to minor units:
// the shortest decimal that reads back as the value is rounded, halves away
// from zero (0.125 -> 13, 1.005 -> 101). Not finite or out of range: 0.
qint64 toMinor(double major);

// A stored price (a REAL already in minor units, 1250.0) to whole minor units.
qint64 fromStoredMinor(double minor);

// amount x percent / 100, computed on the exact decimal of `percent` (7.5,
// 15) and rounded once, halves away from zero: 50 at 15 % is 8, not 7.
qint64 percentOf(qint64 amount, double percent);
// The same, or nullopt when the result would not fit 64 bits.
std::optional<qint64> checkedPercentOf(qint64 amount, double percent);

inline double toMajor(qint64 minor)
{
    return double(minor) / 100.0;
}

} // namespace PosMoney
