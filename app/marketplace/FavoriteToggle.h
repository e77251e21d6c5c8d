#pragma once

#include <QString>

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

} // namespace FavoriteToggle
