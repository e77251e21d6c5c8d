#include "inventory/CatalogueRules.h"

#include "core/Money.h"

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

// The largest amount a catalogue price may hold: fifteen whole digits.
constexpr qint64 kCatalogueBound = 99'999'999'999'999'999;

} // namespace

std::optional<qint64> toMinorUnits(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto plain = Money::parse(t, {}, kCatalogueBound))
        return plain->minor();
    // Exponent forms ("1e3") are numbers too: read by their shortest decimal.
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const auto money = Money::checkedFromMajor(value, {}, kCatalogueBound);
    return money ? std::optional<qint64>(money->minor()) : std::nullopt;
}

QString majorText(double minor) { return Money::fromStoredMinor(minor).decimal(); }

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
