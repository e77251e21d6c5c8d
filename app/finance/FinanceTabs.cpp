#include "finance/FinanceTabs.h"

#include "finance/BusinessOrdersController.h"
#include "finance/QuotesController.h"

BusinessOrdersController *FinanceTabs::orders() const
{
    return BusinessOrdersController::obtain();
}

QuotesController *FinanceTabs::quotes() const
{
    return QuotesController::obtain();
}
