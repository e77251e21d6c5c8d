#pragma once

#include "core/Services.h"
#include "ui/Controller.h"

#include <functional>

// Whose data a registered tab controller shows.
enum class DataOwner {
    Account,  // the signed-in account (its orders, wallets, conversations)
    Business, // the open business (its catalogue, orders, money, inbox)
};

namespace SessionScope {

// Ends `made` with the owner of its data: when the session is cleared, when
// another account takes the session, for a business's controller when
// another business does or when the business home it serves goes. At that
// moment the controller is closed (its flows end silently at their next
// step) and unregistered, so whatever asks next gets a new controller that
// loads its owner's data afresh; the old one is deleted once the page that
// showed it has gone.
void bind(Controller *made, DataOwner owner, std::function<void()> unregister);

template<class T>
void endWithOwner(T *made, DataOwner owner, const QString &tag = {})
{
    bind(made, owner, [made, tag] { Services::remove<T>(tag, made); });
}

} // namespace SessionScope
