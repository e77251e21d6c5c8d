#include "finance/FinanceTabs.h"

#include "finance/BusinessOrdersController.h"

BusinessOrdersController *FinanceTabs::orders() const
{
    return BusinessOrdersController::obtain();
}
