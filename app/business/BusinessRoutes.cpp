/*
 * Puts this folder's two full screens into the route table and registers the settings page with
 * the tab views under the key "settings".
 */
#include "business/BusinessRouteNames.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessTabViews.h"
#include "business/CreateBusinessController.h"
#include "ui/RouteTable.h"

namespace BusinessRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<BusinessHomeController>(businessHome, QStringLiteral("business/BusinessHomeActivity.qml"),
                                                  Navigator::Transition::Fade));
    table.add(screenRoute<CreateBusinessController>(createBusiness,
                                                    QStringLiteral("business/CreateBusinessActivity.qml"),
                                                    Navigator::Transition::Slide));
    // The settings tab has no path in the route table: it is found by this key, so navigation by
    // route name cannot reach it.
    BusinessTabViews::add(QStringLiteral("settings"), modulePage(QStringLiteral("business/BusinessSettingsTab.qml")));
}

} // namespace BusinessRoutes
