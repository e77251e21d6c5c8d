/*
 * Takes the listing id from the route's arguments in init(); a missing argument leaves the id
 * empty.
 */
#include "inventory/ListingDetailController.h"

#include "core/Observable.h"

ListingDetailController::ListingDetailController(QObject *parent)
    : Controller(parent)
{
}

void ListingDetailController::init()
{
    const QString id = arguments().toMap().value(QStringLiteral("listing_id")).toString();
    assignAndNotify(this, m_listingId, id, &ListingDetailController::listingIdChanged);
}
