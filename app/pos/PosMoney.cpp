#include "pos/PosMoney.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace PosMoney {

namespace {

// value = mantissa x 10^exponent, from the shortest text that reads back as
// the value (what the user typed, or what the settings hold).
struct Decimal
{
    __int128 mantissa = 0;
    int exponent = 0;
};

std::optional<Decimal> decimalOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (error != std::errc())
        return std::nullopt;
    // "d.ddddde[+-]xx"
    Decimal result;
    bool negative = false;
    int fractionDigits = 0;
    bool inFraction = false;
    const char *p = text;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        result.mantissa = result.mantissa * 10 + (*p - '0');
        if (inFraction)
            ++fractionDigits;
    }
    int exponent = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    result.exponent = exponent - fractionDigits;
    if (negative)
        result.mantissa = -result.mantissa;
    return result;
}

// numerator x 10^scale as a whole number, halves away from zero; nullopt
// when it does not fit.
std::optional<qint64> scaled(__int128 numerator, int scale)
{
    constexpr __int128 limit = std::numeric_limits<qint64>::max();
    if (scale >= 0) {
        for (int i = 0; i < scale; ++i) {
            numerator *= 10;
            if (numerator > limit || numerator < -limit)
                return std::nullopt;
        }
        return qint64(numerator);
    }
    if (scale < -36)
        return qint64(0);
    __int128 divisor = 1;
    for (int i = 0; i < -scale; ++i)
        divisor *= 10;
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 quotient = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++quotient;
    if (quotient > limit)
        return std::nullopt;
    return qint64(negative ? -quotient : quotient);
}

} // namespace

qint64 toMinor(double major)
{
    const auto decimal = decimalOf(major);
    if (!decimal)
        return 0;
    return scaled(decimal->mantissa, decimal->exponent + 2).value_or(0);
}

qint64 fromStoredMinor(double minor)
{
    if (!std::isfinite(minor) || std::abs(minor) > 9.0e18)
        return 0;
    return std::llround(minor);
}

std::optional<qint64> checkedPercentOf(qint64 amount, double percent)
{
    const auto decimal = decimalOf(percent);
    if (!decimal)
        return std::nullopt;
    if (decimal->mantissa == 0 || amount == 0)
        return qint64(0);
    // 17 significant digits at most: the product stays far inside 128 bits.
    return scaled(__int128(amount) * decimal->mantissa, decimal->exponent - 2);
}

qint64 percentOf(qint64 amount, double percent)
{
    return checkedPercentOf(amount, percent).value_or(0);
}

} // namespace PosMoney
