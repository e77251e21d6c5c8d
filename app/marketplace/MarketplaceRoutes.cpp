/*
 * Fills the route table with this folder's screens, tying each route name to a controller, a QML
 * page and a transition. Four routes use the plain screenRoute form. The storefront and the
 * listing detail have page builders of their own, because the navigation argument decides which
 * controller the page gets.
 */
#include "marketplace/MarketplaceRouteNames.h"

#include "marketplace/BusinessStorefrontController.h"
#include "marketplace/FavoritesController.h"
#include "marketplace/MarketplaceAllCategoriesController.h"
#include "marketplace/MarketplaceArguments.h"
#include "marketplace/MarketplaceCategoryController.h"
#include "marketplace/MarketplaceHomeController.h"
#include "marketplace/MarketplaceListingDetailController.h"
#include "ui/RouteTable.h"

namespace MarketplaceRoutes {

namespace {

// Accepts only a map argument; a bare string or no argument counts as an empty map. A missing or
// null listing_id gives an empty id, and a numeric one becomes text, so 42 gives "42".
QString listingIdOf(const QVariant &argument)
{
    const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
    const QVariant id = map.value(QStringLiteral("listing_id"));
    return id.isValid() && !id.isNull() ? id.toString() : QString();
}

} // namespace

void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<MarketplaceHomeController>(
        marketplaceHome, QStringLiteral("marketplace/MarketplaceHomeActivity.qml"), T::Fade));
    // One storefront controller per store, one listing controller per listing.
    table.add(RouteRecord{businessStorefront,
                          [](const QVariant &argument, const QUrlQuery &) {
                              // The key is used just as storefrontKey returns it; an empty one
                              // gets special treatment only in the listing route below.
                              const QString slug = MarketplaceArguments::storefrontKey(argument);
                              return makePage<BusinessStorefrontController>({}, T::Fade, slug, slug);
                          },
                          modulePage(QStringLiteral("marketplace/BusinessStorefrontActivity.qml")), T::Fade});
    table.add(RouteRecord{marketplaceListingDetail,
                          [](const QVariant &argument, const QUrlQuery &) {
                              const QString id = listingIdOf(argument);
                              // This check comes before makePage so that openings without an id
                              // never share one registered controller.
                              if (id.isEmpty()) {
                                  // Nothing to load: the page says so, and no controller is registered.
                                  Navigator::Page page;
                                  page.controller = new MarketplaceListingDetailController(QString());
                                  return page;
                              }
                              // The transition here repeats the one in the record itself; change
                              // both together.
                              return makePage<MarketplaceListingDetailController>({}, T::Slide, id, id);
                          },
                          modulePage(QStringLiteral("marketplace/MarketplaceListingDetailView.qml")), T::Slide});
    table.add(screenRoute<MarketplaceCategoryController>(
        marketplaceCategory, QStringLiteral("marketplace/MarketplaceCategoryActivity.qml"), T::Slide));
    table.add(screenRoute<MarketplaceAllCategoriesController>(
        marketplaceAllCategories, QStringLiteral("marketplace/MarketplaceAllCategoriesActivity.qml"), T::Slide));
    table.add(screenRoute<FavoritesController>(favorites, QStringLiteral("marketplace/FavoritesActivity.qml"), T::Slide));
}

} // namespace MarketplaceRoutes
