/*
 * Ties each launch route name to its controller, its QML page and a fade transition, and adds
 * these records to the table it is given, so the three screens can be reached by route name.
 */
#include "launch/LaunchRouteNames.h"

#include "launch/OnboardingController.h"
#include "launch/SplashController.h"
#include "launch/UpdateRequiredController.h"
#include "ui/RouteTable.h"

namespace LaunchRoutes {

void registerRoutes(RouteTable &table)
{
    using T = Navigator::Transition;
    table.add(screenRoute<SplashController>(splash, QStringLiteral("launch/SplashActivity.qml"), T::Fade));
    table.add(screenRoute<OnboardingController>(onboarding, QStringLiteral("launch/OnboardingActivity.qml"), T::Fade));
    table.add(screenRoute<UpdateRequiredController>(updateRequired, QStringLiteral("launch/UpdateRequiredActivity.qml"),
                                                    T::Fade));
}

} // namespace LaunchRoutes
