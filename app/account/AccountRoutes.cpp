/*
 * Fills the route table with the account screens, giving each route name its controller, its QML
 * page and its transition; the three screens for signing in, registering and recovering a password
 * fade, the others slide.
 */
#include "account/AccountRouteNames.h"

#include "account/CustomWebviewController.h"
#include "account/ForgotPasswordController.h"
#include "account/LoginController.h"
#include "account/ProfileController.h"
#include "account/RegisterController.h"
#include "account/SettingsController.h"
#include "ui/RouteTable.h"

namespace AccountRoutes {

void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<LoginController>(login, QStringLiteral("account/LoginActivity.qml"), T::Fade));
    table.add(screenRoute<RegisterController>(registration, QStringLiteral("account/RegisterActivity.qml"), T::Fade));
    table.add(screenRoute<ForgotPasswordController>(forgotPassword, QStringLiteral("account/ForgotPasswordActivity.qml"),
                                                    T::Fade));
    table.add(screenRoute<ProfileController>(profile, QStringLiteral("account/ProfileActivity.qml"), T::Slide));
    table.add(screenRoute<SettingsController>(settings, QStringLiteral("account/SettingsActivity.qml"), T::Slide));
    // The record is put together by hand because the page depends on the route's arguments:
    // makePage reads the title and the address from them and registers the controller under that
    // address.
    table.add(RouteRecord{webPage, &CustomWebviewController::makePage,
                          modulePage(QStringLiteral("account/CustomWebviewActivity.qml")), T::Slide});
}

} // namespace AccountRoutes
