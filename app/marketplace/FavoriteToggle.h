#pragma once

#include <QString>

class ListingListModel;

#include <QCoroTask>

// The heart of a browsing screen (storefront, category, listing page): the
// optimistic flag goes to every open screen at once, then the backend's
// answer, or the old flag back when the backend refuses or cannot be reached,
// so a heart never stays in a state the backend did not take.
namespace FavoriteToggle {

// True when a signed-in user may toggle; a guest gets the sign-in notice.
bool allowed();

// Runs the toggle of a listing whose flag is `current` now.
QCoro::Task<> run(QString listingId, bool current);

// The heart of a card in `list`: for a signed-in user and a listing still
// in the list; otherwise nothing is sent.
QCoro::Task<> runInList(const ListingListModel *list, QString listingId);

} // namespace FavoriteToggle
