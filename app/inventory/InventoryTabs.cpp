/*
 * Forwards each tab's request to its controller's own obtain(), so this object keeps no pointer
 * itself.
 */
#include "inventory/InventoryTabs.h"

#include "inventory/InventoryController.h"
#include "inventory/SuppliersController.h"

InventoryController *InventoryTabs::inventory() const
{
    return InventoryController::obtain();
}

SuppliersController *InventoryTabs::suppliers() const
{
    return SuppliersController::obtain();
}
