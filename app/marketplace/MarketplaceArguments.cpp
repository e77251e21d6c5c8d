#include "marketplace/MarketplaceArguments.h"

namespace MarketplaceArguments {

namespace {

QString text(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

QString storefrontKey(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return QStringLiteral("b-1");
    // An empty slug would ask for no store at all.
    if (argument.typeId() != QMetaType::QVariantMap) {
        const QString slug = argument.toString();
        return slug.isEmpty() ? QStringLiteral("b-1") : slug;
    }
    const QVariantMap map = argument.toMap();
    // A present but empty key (a store without a subdomain) gives way to the
    // next one, so no request goes to an empty slug.
    for (const char *key : {"slug", "subdomain", "business_id"}) {
        const QString value = text(map.value(QLatin1String(key)));
        if (!value.isEmpty())
            return value;
    }
    const QVariant id = map.value(QStringLiteral("id"));
    return id.isValid() && !id.isNull() ? id.toString() : QStringLiteral("b-1");
}

QString listingReferral(const QVariant &argument, const QUrlQuery &routeQuery)
{
    const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
    const QString fromArguments = text(map.value(QStringLiteral("ref")));
    if (!fromArguments.isEmpty())
        return fromArguments;
    return routeQuery.queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded);
}

} // namespace MarketplaceArguments
