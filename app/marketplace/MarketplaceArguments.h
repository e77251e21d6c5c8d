#pragma once

#include <QString>
#include <QUrlQuery>
#include <QVariant>

// How the marketplace screens read their route arguments.
namespace MarketplaceArguments {

// The store key: of a map the first non-empty of "slug", "subdomain",
// "business_id", else "id" (as text); any other argument is the slug itself;
// none (or a map with none of them) gives "b-1".
QString storefrontKey(const QVariant &argument);

// The affiliate code of a listing page: "ref" of the argument map, else of the
// route's query.
QString listingReferral(const QVariant &argument, const QUrlQuery &routeQuery);

} // namespace MarketplaceArguments
