/*
 * Turns typed text, doubles and stored figures into whole hundredths, and writes those hundredths
 * out in the forms that are shown. Doubles in major units and percentages pass through
 * decimalOf(), which recovers the shortest decimal, and scaled(), which shifts it by a power of
 * ten and rounds once in integers. On the way out digitsOf() makes the digits, and each form
 * places the minus and the currency around them. The currency table affects display only: the
 * figure is in hundredths whatever the currency.
 */
#include "core/Money.h"

#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct CurrencyFormat
{
    // Three letters and the terminating null that strcmp() in formatOf() needs.
    char code[4];
    QStringView sign;
    int decimals;
};

// The active ISO 4217 codes with the sign and the number of decimals that
// English (United States) formatting uses for them (CLDR's narrow symbols and
// fraction digits; a currency without a sign of its own shows its code).
// Sorted by code.
constexpr CurrencyFormat currencyFormats[] = {
    {"AED", u"AED", 2}, {"AFN", u"؋", 0},     {"ALL", u"ALL", 0},  {"AMD", u"֏", 2},   {"ANG", u"ANG", 2},
    {"AOA", u"Kz", 2},  {"ARS", u"$", 2},     {"AUD", u"$", 2},    {"AWG", u"AWG", 2}, {"AZN", u"₼", 2},
    {"BAM", u"KM", 2},  {"BBD", u"$", 2},     {"BDT", u"৳", 2},    {"BGN", u"BGN", 2}, {"BHD", u"BHD", 3},
    {"BIF", u"BIF", 0}, {"BMD", u"$", 2},     {"BND", u"$", 2},    {"BOB", u"Bs", 2},  {"BOV", u"BOV", 2},
    {"BRL", u"R$", 2},  {"BSD", u"$", 2},     {"BTN", u"BTN", 2},  {"BWP", u"P", 2},   {"BYN", u"BYN", 2},
    {"BZD", u"$", 2},   {"CAD", u"$", 2},     {"CDF", u"CDF", 2},  {"CHE", u"CHE", 2}, {"CHF", u"CHF", 2},
    {"CHW", u"CHW", 2}, {"CLF", u"CLF", 4},   {"CLP", u"$", 0},    {"CNY", u"¥", 2},   {"COP", u"$", 2},
    {"COU", u"COU", 2}, {"CRC", u"₡", 2},     {"CUC", u"$", 2},    {"CUP", u"$", 2},   {"CVE", u"CVE", 2},
    {"CZK", u"Kč", 2},  {"DJF", u"DJF", 0},   {"DKK", u"kr", 2},   {"DOP", u"$", 2},   {"DZD", u"DZD", 2},
    {"EGP", u"E£", 2},  {"ERN", u"ERN", 2},   {"ETB", u"ETB", 2},  {"EUR", u"€", 2},   {"FJD", u"$", 2},
    {"FKP", u"£", 2},   {"GBP", u"£", 2},     {"GEL", u"₾", 2},  {"GHS", u"GH₵", 2}, {"GIP", u"£", 2},
    {"GMD", u"GMD", 2}, {"GNF", u"FG", 0},    {"GTQ", u"Q", 2},    {"GYD", u"$", 2},   {"HKD", u"$", 2},
    {"HNL", u"L", 2},   {"HTG", u"HTG", 2},   {"HUF", u"Ft", 2},   {"IDR", u"Rp", 2},  {"ILS", u"₪", 2},
    {"INR", u"₹", 2},   {"IQD", u"IQD", 0},   {"IRR", u"IRR", 0},  {"ISK", u"kr", 0},  {"JMD", u"$", 2},
    {"JOD", u"JOD", 3}, {"JPY", u"¥", 0},     {"KES", u"KES", 2},  {"KGS", u"KGS", 2}, {"KHR", u"៛", 2},
    {"KMF", u"CF", 0},  {"KPW", u"₩", 0},     {"KRW", u"₩", 0},    {"KWD", u"KWD", 3}, {"KYD", u"$", 2},
    {"KZT", u"₸", 2},   {"LAK", u"₭", 0},     {"LBP", u"L£", 0},   {"LKR", u"Rs", 2},  {"LRD", u"$", 2},
    {"LSL", u"LSL", 2}, {"LYD", u"LYD", 3},   {"MAD", u"MAD", 2},  {"MDL", u"MDL", 2}, {"MGA", u"Ar", 0},
    {"MKD", u"MKD", 2}, {"MMK", u"K", 0},     {"MNT", u"₮", 2},    {"MOP", u"MOP", 2}, {"MRU", u"MRU", 2},
    {"MUR", u"Rs", 2},  {"MVR", u"MVR", 2},   {"MWK", u"MWK", 2},  {"MXN", u"$", 2},   {"MXV", u"MXV", 2},
    {"MYR", u"RM", 2},  {"MZN", u"MZN", 2},   {"NAD", u"$", 2},    {"NGN", u"₦", 2},   {"NIO", u"C$", 2},
    {"NOK", u"kr", 2},  {"NPR", u"Rs", 2},    {"NZD", u"$", 2},    {"OMR", u"OMR", 3}, {"PAB", u"PAB", 2},
    {"PEN", u"PEN", 2}, {"PGK", u"PGK", 2},   {"PHP", u"₱", 2},    {"PKR", u"Rs", 2},  {"PLN", u"zł", 2},
    {"PYG", u"₲", 0},   {"QAR", u"QAR", 2},   {"RON", u"lei", 2},  {"RSD", u"RSD", 0}, {"RUB", u"₽", 2},
    {"RWF", u"RF", 0},  {"SAR", u"SAR", 2},   {"SBD", u"$", 2},    {"SCR", u"SCR", 2}, {"SDG", u"SDG", 2},
    {"SEK", u"kr", 2},  {"SGD", u"$", 2},     {"SHP", u"£", 2},    {"SLE", u"SLE", 2}, {"SLL", u"SLL", 0},
    {"SOS", u"SOS", 0}, {"SRD", u"$", 2},     {"SSP", u"£", 2},    {"STN", u"Db", 2},  {"SVC", u"SVC", 2},
    {"SYP", u"£", 0},   {"SZL", u"SZL", 2},   {"THB", u"฿", 2},    {"TJS", u"TJS", 2}, {"TMT", u"TMT", 2},
    {"TND", u"TND", 3}, {"TOP", u"T$", 2},    {"TRY", u"₺", 2},    {"TTD", u"$", 2},   {"TWD", u"$", 2},
    {"TZS", u"TZS", 2}, {"UAH", u"₴", 2},     {"UGX", u"UGX", 0},  {"USD", u"$", 2},   {"USN", u"USN", 2},
    {"UYI", u"UYI", 0}, {"UYU", u"$", 2},     {"UYW", u"UYW", 4},  {"UZS", u"UZS", 2}, {"VED", u"VED", 2},
    {"VES", u"VES", 2}, {"VND", u"₫", 0},     {"VUV", u"VUV", 0},  {"WST", u"WST", 2}, {"XAF", u"FCFA", 0},
    {"XCD", u"$", 2},   {"XOF", u"F CFA", 0}, {"XPF", u"CFPF", 0}, {"YER", u"YER", 0}, {"ZAR", u"R", 2},
    {"ZMW", u"ZK", 2},  {"ZWG", u"ZWG", 2},   {"ZWL", u"ZWL", 2},
};

// A binary search, so the table must stay sorted: an entry out of order could hide itself or
// others. Lower case is accepted, as the key is upper-cased first. The sign in the returned copy
// stays valid because it views a string literal.
std::optional<CurrencyFormat> formatOf(const QString &code)
{
    const QByteArray key = code.toUpper().toLatin1();
    const auto *end = std::end(currencyFormats);
    const auto *found =
        std::lower_bound(std::begin(currencyFormats), end, key, [](const CurrencyFormat &f, const QByteArray &k) {
            return std::strcmp(f.code, k.constData()) < 0;
        });
    // lower_bound() gives the first code not below the key, which need not be a match: "XYZ" lands
    // on YER, and "ZZZ" on the end, which must be tested before it is dereferenced.
    if (found == end || key != found->code)
        return std::nullopt;
    return *found;
}

// The range test is needed because isLetter() also accepts letters beyond ASCII.
bool isThreeAsciiLetters(const QString &text)
{
    return text.size() == 3
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

// value = mantissa x 10^exponent, from the shortest text that reads back as
// the value (what the user typed, what the reply or the settings hold).
struct Decimal
{
    __int128 mantissa = 0;
    int exponent = 0;
};

// Works from the printed digits so that binary error never reaches the rounding: 19.99 prints as
// 1.999e+01, which gives mantissa 1999 with three fraction digits and so the exponent 1 - 3 = -2.
// Infinity and NaN give nullopt.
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
    // from_chars() accepts a minus but not a plus, so a plus is stepped over.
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
    // The limit is symmetric, so the lowest qint64 is refused too.
    constexpr __int128 limit = std::numeric_limits<qint64>::max();
    if (scale >= 0) {
        for (int i = 0; i < scale; ++i) {
            numerator *= 10;
            if (numerator > limit || numerator < -limit)
                return std::nullopt;
        }
        // Also with no scaling at all: a product already past 64 bits is
        // refused, never cut down to a wrong figure.
        if (numerator > limit || numerator < -limit)
            return std::nullopt;
        return qint64(numerator);
    }
    // The largest numerator built here, a 64-bit amount times a 17-digit mantissa, is below 10^36,
    // so dividing by 10^37 or more leaves less than a half and rounds to 0. Stopping here also
    // keeps the divisor within 128 bits.
    if (scale < -36)
        return qint64(0);
    __int128 divisor = 1;
    for (int i = 0; i < -scale; ++i)
        divisor *= 10;
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 quotient = magnitude / divisor;
    // Rounding the magnitude sends halves away from zero for both signs. 1.005 arrives as 1005
    // with scale -1: 100 remainder 5, and 5 x 2 reaches 10, so the result is 101.
    if ((magnitude % divisor) * 2 >= divisor)
        ++quotient;
    if (quotient > limit)
        return std::nullopt;
    return qint64(negative ? -quotient : quotient);
}

// The magnitude of an amount of hundredths, written with `decimals` decimals
// (rounded halves away from zero when fewer than two), with "," between
// groups of three whole digits when `grouping` is set.
struct Digits
{
    QString text;
    bool zero = true; // nothing but zeros shows: no minus sign then
};

Digits digitsOf(qint64 minor, int decimals, bool grouping)
{
    // In units of 10^-decimals, as an unsigned magnitude (so that the most
    // negative figure has one too).
    unsigned __int128 units = minor < 0 ? (unsigned __int128)(-(__int128)minor) : (unsigned __int128)minor;
    // Fewer decimals than the stored two means rounding to the shown unit: 123450 with none is
    // divided by 100, giving 1234 rest 50, which becomes 1235. More than two only appends zeros.
    if (decimals < 2) {
        unsigned __int128 divisor = 1;
        for (int i = decimals; i < 2; ++i)
            divisor *= 10;
        const unsigned __int128 rest = units % divisor;
        units = units / divisor + (rest * 2 >= divisor ? 1 : 0);
    } else {
        for (int i = 2; i < decimals; ++i)
            units *= 10;
    }
    unsigned __int128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    unsigned __int128 whole = units / scale;
    const unsigned __int128 fraction = units % scale;

    QString wholeText;
    int count = 0;
    do {
        if (grouping && count > 0 && count % 3 == 0)
            wholeText.prepend(u',');
        wholeText.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
        ++count;
    } while (whole > 0);

    Digits result;
    // Taken after the rounding, so -4 hundredths shown without decimals counts as zero and prints
    // as 0, not -0.
    result.zero = units == 0;
    result.text = wholeText;
    if (decimals > 0) {
        QString fractionText = QString::number(quint64(fraction));
        // The number has lost its leading zeros, so they are padded back: 5 hundredths must read
        // .05, not .5.
        result.text += u'.' + QString(decimals - fractionText.size(), u'0') + fractionText;
    }
    return result;
}

QString signed_(qint64 minor, int decimals, bool grouping)
{
    const Digits d = digitsOf(minor, decimals, grouping);
    return (minor < 0 && !d.zero ? QStringLiteral("-") : QString()) + d.text;
}

} // namespace

// The currency is attached as given and has no say in how the digits are read, since hundredths
// are kept even for a currency shown with no decimals or with three.
std::optional<Money> Money::parse(QStringView text, const QString &currency, qint64 bound)
{
    const auto minor = MinorUnits::parse(text, bound);
    if (!minor)
        return std::nullopt;
    return Money(*minor, currency);
}

std::optional<Money> Money::checkedFromMajor(double major, const QString &currency, qint64 bound)
{
    const auto decimal = decimalOf(major);
    if (!decimal)
        return std::nullopt;
    // The + 2 turns major units into hundredths: 19.99 is 1999 x 10^-2, so the scale is 0 and the
    // result 1999.
    const auto minor = scaled(decimal->mantissa, decimal->exponent + 2);
    if (!minor || *minor > bound || *minor < -bound)
        return std::nullopt;
    return Money(*minor, currency);
}

Money Money::fromMajor(double major, const QString &currency)
{
    return checkedFromMajor(major, currency, std::numeric_limits<qint64>::max()).value_or(Money(0, currency));
}

Money Money::fromStoredMinor(double minor, const QString &currency)
{
    // 9.0e18 lies just under the qint64 limit of about 9.22e18, so llround() cannot overflow. NaN
    // needs the finite test, because its comparison with the limit is false.
    if (!std::isfinite(minor) || std::abs(minor) > 9.0e18)
        return Money(0, currency);
    return Money(std::llround(minor), currency);
}

Money Money::fromMinorValue(const QVariant &value, const QString &currency)
{
    bool ok = false;
    const double minor = value.toString().trimmed().toDouble(&ok);
    return ok ? fromStoredMinor(minor, currency) : Money(0, currency);
}

Money Money::fromMinorJson(const QJsonValue &value, const QString &currency)
{
    return fromMinorValue(value.toVariant(), currency);
}

// Only the other amount's figure enters the sum, which takes this amount's currency, so both must
// be in the same currency before the call.
std::optional<Money> Money::plus(const Money &other, qint64 bound) const
{
    const auto sum = MinorUnits::plus(m_minor, other.m_minor, bound);
    return sum ? std::optional<Money>(Money(*sum, m_currency)) : std::nullopt;
}

std::optional<Money> Money::times(qint64 count, qint64 bound) const
{
    const auto product = MinorUnits::times(m_minor, count, bound);
    return product ? std::optional<Money>(Money(*product, m_currency)) : std::nullopt;
}

// The - 2 in the scale is the division by 100. For 50 at 15 percent, 50 x 15 = 750 with scale -2
// gives 7 remainder 50, which rounds to 8.
std::optional<Money> Money::checkedPercent(double percent) const
{
    const auto decimal = decimalOf(percent);
    if (!decimal)
        return std::nullopt;
    if (decimal->mantissa == 0 || m_minor == 0)
        return Money(0, m_currency);
    // 17 significant digits at most: the product stays far inside 128 bits.
    const auto result = scaled(__int128(m_minor) * decimal->mantissa, decimal->exponent - 2);
    return result ? std::optional<Money>(Money(*result, m_currency)) : std::nullopt;
}

// The minus stands before the sign of a known currency, as in -$3.10, but after an unknown code or
// free text, as in XYZ -3.10, because signed_() writes it with the digits.
QString Money::grouped() const
{
    const QString given = m_currency.trimmed();
    if (!given.isEmpty() && isThreeAsciiLetters(given)) {
        if (const auto format = formatOf(given)) {
            const Digits d = digitsOf(m_minor, format->decimals, true);
            return (m_minor < 0 && !d.zero ? QStringLiteral("-") : QString()) + format->sign.toString() + d.text;
        }
        return given + u' ' + signed_(m_minor, 2, true);
    }
    return given + signed_(m_minor, 2, true);
}

// The table supplies only the sign here, not the decimals: 1500 hundredths of JPY read ¥15.00,
// where grouped() shows ¥15. The minus leads in every branch.
QString Money::counter() const
{
    const Digits d = digitsOf(m_minor, 2, false);
    const QString minus = m_minor < 0 && !d.zero ? QStringLiteral("-") : QString();
    const QString given = m_currency.trimmed();
    if (given.isEmpty() || !isThreeAsciiLetters(given))
        return minus + given + d.text;
    if (const auto format = formatOf(given))
        return minus + format->sign.toString() + d.text;
    return minus + given + u' ' + d.text;
}

// Writes a zero amount, which never has a minus, and cuts off its last four characters. This
// relies on counter() ending in exactly two decimals, so a change to that form must be matched
// here.
QString Money::symbol() const
{
    const QString zero = Money(0, m_currency).counter();
    return zero.chopped(4); // "0.00"
}

QString Money::coded() const
{
    if (m_currency.isEmpty())
        return decimal();
    return m_currency + u' ' + decimal();
}

QString Money::priceList() const { return m_currency + signed_(m_minor, 2, true); }

QString Money::decimal() const { return signed_(m_minor, 2, false); }

// A double holds every whole number exactly only up to 2^53, so larger amounts may lose their last
// digits.
double Money::major() const { return double(m_minor) / 100.0; }

// The sign must be exactly "$": USD and CAD get the dollar glyph, BRL with its R$ does not. A bare
// "$" counts without a lookup.
QString Money::iconFor(const QString &currency)
{
    const QString given = currency.trimmed();
    bool dollar = given == QLatin1String("$");
    if (isThreeAsciiLetters(given)) {
        if (const auto format = formatOf(given))
            dollar = format->sign == u"$";
    }
    return dollar ? QStringLiteral("attach_money") : QStringLiteral("payments");
}
