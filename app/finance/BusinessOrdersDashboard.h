#pragma once

#include "api/BusinessOrdersApi.h"
#include "business/BusinessDashboardSource.h"

// The dashboard figures' request as the business home asks for it.
class BusinessOrdersDashboard : public BusinessDashboardSource
{
    Q_OBJECT
public:
    using BusinessDashboardSource::BusinessDashboardSource;

    QCoro::Task<QVariantMap> getDashboardStats() override { return BusinessOrdersApi::getDashboardStats(); }
};
