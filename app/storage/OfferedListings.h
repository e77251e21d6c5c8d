#pragma once

#include "storage/ListingsTable.h"

// What buyers can order: approved, public and not deleted. Price lists and
// referral catalogues offer nothing else.
inline bool isOfferedToBuyers(const LocalListing &listing)
{
    return !listing.deletedAt && listing.isPublic && listing.approvalStatus
           && listing.approvalStatus->compare(QLatin1String("APPROVED"), Qt::CaseInsensitive) == 0;
}
