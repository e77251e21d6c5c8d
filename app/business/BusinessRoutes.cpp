#include "business/BusinessRoutes.h"

#include "ui/RouteTable.h"

namespace BusinessRoutes {

// The business home opens a placeholder page until its screen exists.
void registerRoutes(RouteTable &table)
{
    table.add(placeholderRoute(businessHome, Navigator::Transition::Fade));
}

} // namespace BusinessRoutes
