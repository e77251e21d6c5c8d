#include "finance/FinanceTabs.h"

#include "finance/AdCampaignsController.h"

AdCampaignsController *FinanceTabs::campaigns() const
{
    return AdCampaignsController::obtain();
}
