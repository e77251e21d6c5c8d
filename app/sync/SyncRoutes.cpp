/*
 * Puts the needs-attention route into the given route table, tied to its controller and QML page
 * with a slide transition.
 */
#include "sync/SyncRouteNames.h"

#include "sync/NeedsAttentionController.h"
#include "ui/RouteTable.h"

namespace SyncRoutes {

void registerRoutes(RouteTable &table)
{
    table.add(screenRoute<NeedsAttentionController>(needsAttention, QStringLiteral("sync/NeedsAttentionActivity.qml"),
                                                    Navigator::Transition::Slide));
}

} // namespace SyncRoutes
