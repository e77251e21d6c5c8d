/*
 * Gathers the catalogue's stateless rules: search matching, slugs, price and quantity parsing,
 * stock and commission figures, approval labels, share links and captions. A price is tried first
 * as a plain decimal and, if refused, once more with its exponent written out. Text that cannot be
 * read gives none as a price and 0 as a quantity, so callers can tell a bad price from a zero one
 * but not a bad quantity.
 */
#include "inventory/CatalogueRules.h"

#include "core/Money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace CatalogueRules {

bool matchesSearch(const QString &query, const QString &name, const std::optional<QString> &model,
                   const std::optional<QString> &brand)
{
    const QString q = query.trimmed().toLower();
    // A blank query matches every item; otherwise one hit in name, model or brand is enough, and
    // an absent model or brand is no hit.
    if (q.isEmpty())
        return true;
    return name.toLower().contains(q) || (model && model->toLower().contains(q))
            || (brand && brand->toLower().contains(q));
}

QString slugOf(const QString &name)
{
    const QString lower = name.toLower();
    QString slug;
    // True while inside a run of dropped characters, so that each run yields a single hyphen: "A &
    // B 12" becomes "a-b-12".
    bool inRun = false;
    for (const QChar c : lower) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (kept) {
            slug += c;
            inRun = false;
        } else if (!inRun) {
            slug += u'-';
            inRun = true;
        }
    }
    return slug;
}

namespace {

// The largest amount a catalogue price may hold: fifteen whole digits.
constexpr qint64 kCatalogueBound = 99'999'999'999'999'999;

// "1.5e3" as the plain decimal "1500": the point of the mantissa moved by the
// exponent, digit by digit. None when `text` has no exponent, or one that
// is not a whole number or would move the point past any amount accepted.
std::optional<QString> withoutExponent(const QString &text)
{
    const qsizetype at = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    // Covers both no "e" at all (-1) and an "e" in front with no mantissa, as in "e3".
    if (at <= 0)
        return std::nullopt;
    bool ok = false;
    const int exponent = text.mid(at + 1).toInt(&ok);
    // Also limits the zeros padded in below; an exponent in the billions would otherwise ask for a
    // string of that length.
    constexpr int kFurthest = 40;
    if (!ok || exponent < -kFurthest || exponent > kFurthest)
        return std::nullopt;
    QString mantissa = text.left(at);
    QString sign;
    if (mantissa.startsWith(u'-') || mantissa.startsWith(u'+')) {
        sign = mantissa.left(1);
        mantissa.remove(0, 1);
    }
    const qsizetype dot = mantissa.indexOf(u'.');
    QString digits = mantissa;
    // The count of digits left of the decimal point. "1.5e3" has digits "15" and point 1, moved to
    // 4, so two zeros are appended: "1500". "1.5e-2" moves it to -1, so one zero goes in front and
    // point becomes 0: "0.015".
    qsizetype point = mantissa.size();
    if (dot >= 0) {
        digits.remove(dot, 1);
        point = dot;
    }
    // Only the first dot was removed, so a second one fails here, as does a mantissa without
    // digits such as ".".
    if (digits.isEmpty() || std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return std::nullopt;
    point += exponent;
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), u'0'));
    }
    const QString whole = point == 0 ? QStringLiteral("0") : digits.left(point);
    return point < digits.size() ? sign + whole + u'.' + digits.mid(point) : sign + whole;
}

} // namespace

std::optional<qint64> toMinorUnits(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto plain = Money::parse(t, {}, kCatalogueBound))
        return plain->minor();
    // Exponent forms ("1e3") are numbers too, read as exactly as the rest.
    const auto expanded = withoutExponent(t);
    if (!expanded)
        return std::nullopt;
    // The expanded text meets the same bound as plain text, so an exponent cannot bring in a
    // larger amount.
    const auto money = Money::parse(*expanded, {}, kCatalogueBound);
    return money ? std::optional<qint64>(money->minor()) : std::nullopt;
}

QString approvalStatusOf(const std::optional<QString> &status)
{
    return status ? status->toUpper() : QStringLiteral("PENDING");
}

// Compares upper-case text, so pass a status through approvalStatusOf() first; any value other
// than the two named reads as pending.
QString approvalLabel(const QString &status)
{
    if (status == QLatin1String("APPROVED"))
        return QStringLiteral("Approved");
    if (status == QLatin1String("REJECTED"))
        return QStringLiteral("Rejected");
    return QStringLiteral("Pending Review");
}

// Numbers are cut toward zero, 2.9 to 2, but text must be a whole number: "4" gives 4 and "2.9"
// gives 0.
qint64 quantityOf(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(std::trunc(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

qint64 stockOf(const std::optional<QString> &storeStocks, qint64 bought, qint64 sold)
{
    if (storeStocks && !storeStocks->trimmed().isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(storeStocks->toUtf8());
        qint64 sum = 0;
        // Tells a list whose quantities add up to 0 from one with no entries. Quantities 3 and "4"
        // give 7 whatever was bought or sold; an empty or unparsable list with 10 bought and 4
        // sold gives 6. The result may be negative, so BranchStock::load() clamps it.
        bool any = false;
        for (const QJsonValue &entry : document.array()) {
            if (!entry.isObject())
                continue;
            any = true;
            sum += quantityOf(entry.toObject().value(QStringLiteral("quantity")));
        }
        if (any)
            return sum;
    }
    return bought - sold;
}

QString stockChip(const QString &itemType, qint64 stock)
{
    if (itemType != QLatin1String("PRODUCT"))
        return {};
    return QStringLiteral("Stock: ") + QString::number(stock);
}

Money commissionOf(double storedSelling, const std::optional<double> &storedAffiliate, const QString &currency)
{
    // The commission is the gap between the two prices, 5000 less 4200 giving 800. An affiliate
    // price that is absent, not positive or not below the selling price gives zero, never a
    // negative amount.
    if (storedAffiliate && *storedAffiliate > 0 && *storedAffiliate < storedSelling)
        return Money::fromStoredMinor(storedSelling - *storedAffiliate, currency);
    return Money(0, currency);
}

QString storefrontBase(const QString &subdomain, const QString &domain)
{
    return QStringLiteral("https://") + (subdomain.isEmpty() ? domain : subdomain + u'.' + domain);
}

QString storeLink(const QString &base, const QString &code)
{
    return base + QStringLiteral("/?ref=") + code;
}

QString productLink(const QString &base, const QString &listingId, const QString &code)
{
    return base + QStringLiteral("/p/") + listingId + QStringLiteral("?ref=") + code;
}

QString shortCaption(const QString &name, const QString &price, const QString &link)
{
    return QStringLiteral("🔥 Special Deal: ") + name + QStringLiteral("!\nPrice: ") + price
            + QStringLiteral("\n\nOrder here: ") + link;
}

QString longCaption(const QString &name, const QString &price, const QString &description, const QString &link)
{
    return QStringLiteral("🔥 EXCLUSIVE DEAL: ") + name + QStringLiteral("!\n\n💰 Price: ") + price
            + QStringLiteral("\n\n") + description
            + QStringLiteral("\n\n👉 Buy directly using my official referral link:\n") + link;
}

QString referralCode(const QString &affiliateCode)
{
    return affiliateCode.isEmpty() ? QStringLiteral("REP-DEFAULT") : affiliateCode;
}

QString qrImageUrl(const QString &serviceBase, const QString &link)
{
    QString base = serviceBase;
    // The path added below starts with a slash, so trailing ones are dropped to avoid a double
    // slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    // Encoding keeps the link's own "?", "=" and "&" inside the data parameter; the encoded bytes
    // are ASCII, so fromLatin1 loses nothing.
    return base + QStringLiteral("/v1/create-qr-code/?size=300x300&data=")
            + QString::fromLatin1(QUrl::toPercentEncoding(link));
}

QString shareUrl(const QString &serviceBase, const QString &caption)
{
    QString base = serviceBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    // Line breaks and emoji in the caption become percent codes of their UTF-8 bytes; a raw "&" or
    // "#" would cut the text short.
    return base + QStringLiteral("/?text=") + QString::fromLatin1(QUrl::toPercentEncoding(caption));
}

QString unitCostText(const Money &cost)
{
    QString text = cost.decimal();
    // Drops the decimals only when both are zero: "12.00" becomes "12", while "12.50" stays.
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text;
}

} // namespace CatalogueRules
