#include "inventory/CatalogueRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace CatalogueRules {

bool matchesSearch(const QString &query, const QString &name, const std::optional<QString> &model,
                   const std::optional<QString> &brand)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    return name.toLower().contains(q) || (model && model->toLower().contains(q))
            || (brand && brand->toLower().contains(q));
}

QString slugOf(const QString &name)
{
    const QString lower = name.toLower();
    QString slug;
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

// Plain decimal text: optional sign, digits, optional fraction.
std::optional<qint64> fromPlainDecimal(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = plain.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Beyond this the amount cannot be held in whole minor units.
    QString digits = whole;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 15)
        return std::nullopt;
    qint64 minor = (digits.isEmpty() ? 0 : digits.toLongLong()) * 100;
    const QString cents = (fraction + QStringLiteral("00")).left(2);
    minor += cents.toLongLong();
    // Half away from zero on the magnitude: the third decimal decides.
    if (fraction.size() > 2 && fraction.at(2) >= u'5')
        minor += 1;
    return m.captured(1) == QLatin1String("-") ? -minor : minor;
}

} // namespace

std::optional<qint64> toMinorUnits(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto plain = fromPlainDecimal(t))
        return plain;
    // Exponent forms ("1e3") are numbers too; written out as decimals first.
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return fromPlainDecimal(QString::number(value, 'f', 6));
}

QString majorText(double minor)
{
    return QString::number(minor / 100.0, 'f', 2);
}

QString approvalStatusOf(const std::optional<QString> &status)
{
    return status ? status->toUpper() : QStringLiteral("PENDING");
}

QString approvalLabel(const QString &status)
{
    if (status == QLatin1String("APPROVED"))
        return QStringLiteral("Approved");
    if (status == QLatin1String("REJECTED"))
        return QStringLiteral("Rejected");
    return QStringLiteral("Pending Review");
}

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

double commissionOf(double sellingPrice, const std::optional<double> &affiliatePrice)
{
    if (affiliatePrice && *affiliatePrice > 0 && *affiliatePrice < sellingPrice)
        return sellingPrice - *affiliatePrice;
    return 0;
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
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/v1/create-qr-code/?size=300x300&data=")
            + QString::fromLatin1(QUrl::toPercentEncoding(link));
}

QString shareUrl(const QString &serviceBase, const QString &caption)
{
    QString base = serviceBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/?text=") + QString::fromLatin1(QUrl::toPercentEncoding(caption));
}

QString unitCostText(double costPriceMinor)
{
    QString text = majorText(costPriceMinor);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text;
}

} // namespace CatalogueRules
