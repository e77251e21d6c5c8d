/*
 * Ties the constants of PosRouteNames.h to their QML pages: the camera scanner becomes a route
 * with its own controller type and a slide transition, while the four tab keys go to the business
 * home with a page path alone.
 */
#include "pos/PosRouteNames.h"

#include "pos/MobileCameraController.h"

#include "business/BusinessTabViews.h"
#include "ui/RouteTable.h"

namespace PosRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<MobileCameraController>(cameraScanner, QStringLiteral("pos/MobileCameraScanner.qml"),
                                                  Navigator::Transition::Slide));
    BusinessTabViews::add(QString::fromLatin1(posTabKey), modulePage(QStringLiteral("pos/PosScannerView.qml")));
    BusinessTabViews::add(QString::fromLatin1(customersTabKey), modulePage(QStringLiteral("pos/CustomersView.qml")));
    BusinessTabViews::add(QString::fromLatin1(salesRepsTabKey), modulePage(QStringLiteral("pos/SalesRepsView.qml")));
    BusinessTabViews::add(QString::fromLatin1(salesTabKey), modulePage(QStringLiteral("pos/SalesView.qml")));
}

} // namespace PosRoutes
