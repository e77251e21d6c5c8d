#include "ui/CurrencyFormatter.h"

#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

struct CurrencyFormat
{
    char code[4];
    QStringView sign;
    int decimals;
};

// The active ISO 4217 codes with the sign and the number of decimals that
// English (United States) formatting uses for them (CLDR's narrow symbols and
// fraction digits; a currency without a sign of its own shows its code).
// Sorted by code.
constexpr CurrencyFormat currencyFormats[] = {
    {"AED", u"AED", 2}, {"AFN", u"؋", 0}, {"ALL", u"ALL", 0}, {"AMD", u"֏", 2},
    {"ANG", u"ANG", 2}, {"AOA", u"Kz", 2}, {"ARS", u"$", 2}, {"AUD", u"$", 2}, {"AWG", u"AWG", 2},
    {"AZN", u"₼", 2}, {"BAM", u"KM", 2}, {"BBD", u"$", 2}, {"BDT", u"৳", 2}, {"BGN", u"BGN", 2},
    {"BHD", u"BHD", 3}, {"BIF", u"BIF", 0}, {"BMD", u"$", 2}, {"BND", u"$", 2}, {"BOB", u"Bs", 2},
    {"BOV", u"BOV", 2}, {"BRL", u"R$", 2}, {"BSD", u"$", 2}, {"BTN", u"BTN", 2}, {"BWP", u"P", 2},
    {"BYN", u"BYN", 2}, {"BZD", u"$", 2}, {"CAD", u"$", 2}, {"CDF", u"CDF", 2}, {"CHE", u"CHE", 2},
    {"CHF", u"CHF", 2}, {"CHW", u"CHW", 2}, {"CLF", u"CLF", 4}, {"CLP", u"$", 0}, {"CNY", u"¥", 2},
    {"COP", u"$", 2}, {"COU", u"COU", 2}, {"CRC", u"₡", 2}, {"CUC", u"$", 2}, {"CUP", u"$", 2},
    {"CVE", u"CVE", 2}, {"CZK", u"Kč", 2}, {"DJF", u"DJF", 0}, {"DKK", u"kr", 2}, {"DOP", u"$", 2},
    {"DZD", u"DZD", 2}, {"EGP", u"E£", 2}, {"ERN", u"ERN", 2}, {"ETB", u"ETB", 2},
    {"EUR", u"€", 2}, {"FJD", u"$", 2}, {"FKP", u"£", 2}, {"GBP", u"£", 2}, {"GEL", u"₾", 2},
    {"GHS", u"GH₵", 2}, {"GIP", u"£", 2}, {"GMD", u"GMD", 2}, {"GNF", u"FG", 0},
    {"GTQ", u"Q", 2}, {"GYD", u"$", 2}, {"HKD", u"$", 2}, {"HNL", u"L", 2}, {"HTG", u"HTG", 2},
    {"HUF", u"Ft", 2}, {"IDR", u"Rp", 2}, {"ILS", u"₪", 2}, {"INR", u"₹", 2},
    {"IQD", u"IQD", 0}, {"IRR", u"IRR", 0}, {"ISK", u"kr", 0}, {"JMD", u"$", 2}, {"JOD", u"JOD", 3},
    {"JPY", u"¥", 0}, {"KES", u"KES", 2}, {"KGS", u"KGS", 2}, {"KHR", u"៛", 2},
    {"KMF", u"CF", 0}, {"KPW", u"₩", 0}, {"KRW", u"₩", 0}, {"KWD", u"KWD", 3}, {"KYD", u"$", 2},
    {"KZT", u"₸", 2}, {"LAK", u"₭", 0}, {"LBP", u"L£", 0}, {"LKR", u"Rs", 2}, {"LRD", u"$", 2},
    {"LSL", u"LSL", 2}, {"LYD", u"LYD", 3}, {"MAD", u"MAD", 2}, {"MDL", u"MDL", 2},
    {"MGA", u"Ar", 0}, {"MKD", u"MKD", 2}, {"MMK", u"K", 0}, {"MNT", u"₮", 2}, {"MOP", u"MOP", 2},
    {"MRU", u"MRU", 2}, {"MUR", u"Rs", 2}, {"MVR", u"MVR", 2}, {"MWK", u"MWK", 2}, {"MXN", u"$", 2},
    {"MXV", u"MXV", 2}, {"MYR", u"RM", 2}, {"MZN", u"MZN", 2}, {"NAD", u"$", 2}, {"NGN", u"₦", 2},
    {"NIO", u"C$", 2}, {"NOK", u"kr", 2}, {"NPR", u"Rs", 2}, {"NZD", u"$", 2}, {"OMR", u"OMR", 3},
    {"PAB", u"PAB", 2}, {"PEN", u"PEN", 2}, {"PGK", u"PGK", 2}, {"PHP", u"₱", 2},
    {"PKR", u"Rs", 2}, {"PLN", u"zł", 2}, {"PYG", u"₲", 0}, {"QAR", u"QAR", 2},
    {"RON", u"lei", 2}, {"RSD", u"RSD", 0}, {"RUB", u"₽", 2}, {"RWF", u"RF", 0},
    {"SAR", u"SAR", 2}, {"SBD", u"$", 2}, {"SCR", u"SCR", 2}, {"SDG", u"SDG", 2}, {"SEK", u"kr", 2},
    {"SGD", u"$", 2}, {"SHP", u"£", 2}, {"SLE", u"SLE", 2}, {"SLL", u"SLL", 0}, {"SOS", u"SOS", 0},
    {"SRD", u"$", 2}, {"SSP", u"£", 2}, {"STN", u"Db", 2}, {"SVC", u"SVC", 2}, {"SYP", u"£", 0},
    {"SZL", u"SZL", 2}, {"THB", u"฿", 2}, {"TJS", u"TJS", 2}, {"TMT", u"TMT", 2},
    {"TND", u"TND", 3}, {"TOP", u"T$", 2}, {"TRY", u"₺", 2}, {"TTD", u"$", 2}, {"TWD", u"$", 2},
    {"TZS", u"TZS", 2}, {"UAH", u"₴", 2}, {"UGX", u"UGX", 0}, {"USD", u"$", 2},
    {"USN", u"USN", 2}, {"UYI", u"UYI", 0}, {"UYU", u"$", 2}, {"UYW", u"UYW", 4},
    {"UZS", u"UZS", 2}, {"VED", u"VED", 2}, {"VES", u"VES", 2}, {"VND", u"₫", 0},
    {"VUV", u"VUV", 0}, {"WST", u"WST", 2}, {"XAF", u"FCFA", 0}, {"XCD", u"$", 2},
    {"XOF", u"F CFA", 0}, {"XPF", u"CFPF", 0}, {"YER", u"YER", 0}, {"ZAR", u"R", 2},
    {"ZMW", u"ZK", 2}, {"ZWG", u"ZWG", 2}, {"ZWL", u"ZWL", 2},
};

std::optional<CurrencyFormat> formatOf(const QString &code)
{
    const QByteArray key = code.toUpper().toLatin1();
    const auto *end = std::end(currencyFormats);
    const auto *found = std::lower_bound(std::begin(currencyFormats), end, key,
                                         [](const CurrencyFormat &f, const QByteArray &k) {
                                             return std::strcmp(f.code, k.constData()) < 0;
                                         });
    if (found == end || key != found->code)
        return std::nullopt;
    return *found;
}

bool isThreeAsciiLetters(const QString &text)
{
    return text.size() == 3 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return c.unicode() < 128 && c.isLetter();
           });
}

// A tiny negative amount that shows as zero loses its sign: "-0.00" would
// read as a debt of nothing.
bool isNegative(double amount, int decimals)
{
    return amount < 0 && std::round(amount * std::pow(10.0, decimals)) != 0;
}

// Grouped digits of the magnitude with a fixed number of decimals.
QString digits(double amount, int decimals)
{
    static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
    return enUs.toString(std::abs(amount), 'f', decimals);
}

QString minus(bool negative)
{
    return negative ? QStringLiteral("-") : QString();
}

} // namespace

QString CurrencyFormatter::formatPrice(const QString &currency, double amount)
{
    const QString number = minus(isNegative(amount, 2)) + digits(amount, 2);
    const QString given = currency.trimmed();
    if (given.isEmpty())
        return number;
    if (!isThreeAsciiLetters(given))
        return given + number;
    const auto format = formatOf(given);
    if (!format)
        return given + u' ' + number;
    return minus(isNegative(amount, format->decimals)) + format->sign.toString()
        + digits(amount, format->decimals);
}

QString CurrencyFormatter::formatPlain(const QString &currency, double amount)
{
    const QString number = QString::number(std::abs(amount), 'f', 2);
    const QString sign = minus(isNegative(amount, 2));
    const QString given = currency.trimmed();
    if (given.isEmpty())
        return sign + number;
    if (!isThreeAsciiLetters(given))
        return sign + given + number;
    const auto format = formatOf(given);
    if (!format)
        return sign + given + u' ' + number;
    return sign + format->sign.toString() + number;
}
