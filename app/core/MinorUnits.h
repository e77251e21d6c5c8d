#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Amounts typed by a user ("19.99", "5000", "1.005") become whole minor units
// (hundredths) here and nowhere else, read from the decimal text itself and
// never through a double: 1.005 is 101, not the 100 a double would give.
namespace MinorUnits {

// The largest amount accepted, in minor units: well inside what a double
// holds exactly, so the figure survives JSON and QML unchanged.
inline constexpr qint64 kDefaultBound = 1'000'000'000'000'000; // 10^15

// Plain decimal text, surrounding blanks ignored, an optional leading sign,
// digits with at most one '.', rounded to hundredths with halves away from
// zero. Refused (nullopt): empty text, group separators ("1,000"), exponents
// ("1e30"), "NaN", "Infinity", anything else that is not a plain decimal, and
// a result whose magnitude is above `bound`. Whether 0 or a negative amount
// is acceptable is the caller's rule.
std::optional<qint64> parse(QStringView text, qint64 bound = kDefaultBound);

// amount x count and a + b, or nullopt when the result's magnitude is above
// `bound` (or would not fit 64 bits at all): a total is either right or
// refused, never wrapped round.
std::optional<qint64> times(qint64 amount, qint64 count, qint64 bound = kDefaultBound);
std::optional<qint64> plus(qint64 a, qint64 b, qint64 bound = kDefaultBound);

} // namespace MinorUnits
