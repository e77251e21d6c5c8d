/*
 * Reads decimal text into whole hundredths and does bounded arithmetic on such amounts, using
 * integers throughout. parse() works on the magnitude digit by digit and applies the sign last,
 * which makes rounding symmetric around zero. times() and plus() compute first and let within()
 * turn an overflow or a result past the bound into nullopt.
 */
#include "core/MinorUnits.h"

#include <limits>

namespace MinorUnits {

std::optional<qint64> parse(QStringView text, qint64 bound)
{
    text = text.trimmed();
    bool negative = false;
    // One sign is taken off; a second, as in "+-5", reaches the digit check and is refused.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }

    // Whole digits, then at most two fraction digits kept; the first dropped
    // fraction digit decides the rounding, so "1.005" and "1.00500001" both
    // round up and "1.0049999" rounds down, exactly as written.
    qint64 whole = 0;
    int fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool seenDigit = false;
    bool seenPoint = false;
    // Enough to tell that a value is past any bound without overflowing.
    constexpr qint64 overflowGuard = std::numeric_limits<qint64>::max() / 10000;

    for (const QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            // Tested before multiplying: whole then stays below about 9.3 x 10^15, so the later
            // whole * 100 fits 64 bits.
            if (whole > overflowGuard)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (fractionDigits < 2) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits == 2) {
            // Counting this digit too makes later ones fall through, checked to be digits but
            // without effect.
            roundUp = digit >= 5;
            ++fractionDigits;
        }
    }
    // Refuses a lone sign or point, while ".5" and "5." pass as 50 and 500.
    if (!seenDigit)
        return std::nullopt;

    // Pads a short fraction: "1.5" has fraction 5, which becomes 50 and gives 150.
    for (; fractionDigits < 2; ++fractionDigits)
        fraction *= 10;
    // Rounding may carry into the whole part: "19.999" gives 1900 + 99 + 1 = 2000.
    qint64 minor = whole * 100 + fraction + (roundUp ? 1 : 0);
    if (minor > bound)
        return std::nullopt;
    return negative ? -minor : minor;
}

namespace {

std::optional<qint64> within(qint64 value, bool overflowed, qint64 bound)
{
    // The flag is needed besides the range, because a wrapped value could land within the bound.
    if (overflowed || value > bound || value < -bound)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> times(qint64 amount, qint64 count, qint64 bound)
{
    qint64 result = 0;
    const bool overflowed = __builtin_mul_overflow(amount, count, &result);
    return within(result, overflowed, bound);
}

std::optional<qint64> plus(qint64 a, qint64 b, qint64 bound)
{
    qint64 result = 0;
    const bool overflowed = __builtin_add_overflow(a, b, &result);
    return within(result, overflowed, bound);
}

} // namespace MinorUnits
