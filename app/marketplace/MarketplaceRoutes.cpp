#include "marketplace/MarketplaceRoutes.h"

#include "marketplace/MarketplaceArguments.h"
#include "marketplace/MarketplaceHomeController.h"
#include "ui/RouteTable.h"

namespace MarketplaceRoutes {

// Screens not built yet open placeholder pages that show what each will read
// of its arguments.
void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<MarketplaceHomeController>(
        marketplaceHome, QStringLiteral("marketplace/MarketplaceHomeActivity.qml"), T::Fade));
    table.add(placeholderRoute(businessStorefront, T::Fade, [](const QVariant &argument, const QUrlQuery &) {
        return QStringLiteral("Store: %1").arg(MarketplaceArguments::storefrontKey(argument));
    }));
    table.add(placeholderRoute(marketplaceListingDetail, T::Slide, [](const QVariant &argument, const QUrlQuery &query) {
        const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
        const QVariant idValue = map.value(QStringLiteral("listing_id"));
        const QString id = idValue.isValid() && !idValue.isNull() ? idValue.toString() : QString();
        if (id.isEmpty())
            return QStringLiteral("Listing ID is missing");
        const QString ref = MarketplaceArguments::listingReferral(argument, query);
        return ref.isEmpty() ? QStringLiteral("Listing %1").arg(id) : QStringLiteral("Listing %1 (ref %2)").arg(id, ref);
    }));
    table.add(placeholderRoute(marketplaceCategory, T::Slide, [](const QVariant &argument, const QUrlQuery &) {
        const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
        return map.value(QStringLiteral("name"), QStringLiteral("Category")).toString();
    }));
    table.add(placeholderRoute(marketplaceAllCategories, T::Slide));
    table.add(placeholderRoute(favorites, T::Slide));
}

} // namespace MarketplaceRoutes
