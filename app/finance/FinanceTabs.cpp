/*
 * Gives the finance views their controllers by forwarding every getter to the static obtain() of
 * the controller's class, so this object keeps no pointer or state of its own.
 */
#include "finance/FinanceTabs.h"

#include "finance/AdCampaignsController.h"
#include "finance/BusinessOrdersController.h"
#include "finance/PaymentsController.h"
#include "finance/QuotesController.h"

AdCampaignsController *FinanceTabs::campaigns() const
{
    return AdCampaignsController::obtain();
}

PaymentsController *FinanceTabs::payments() const
{
    return PaymentsController::obtain();
}

BusinessOrdersController *FinanceTabs::orders() const
{
    return BusinessOrdersController::obtain();
}

QuotesController *FinanceTabs::quotes() const
{
    return QuotesController::obtain();
}
