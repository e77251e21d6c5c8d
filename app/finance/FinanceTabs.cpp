#include "finance/FinanceTabs.h"

#include "finance/AdCampaignsController.h"
#include "finance/PaymentsController.h"

AdCampaignsController *FinanceTabs::campaigns() const
{
    return AdCampaignsController::obtain();
}

PaymentsController *FinanceTabs::payments() const
{
    return PaymentsController::obtain();
}
