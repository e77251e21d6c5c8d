#pragma once

#include <QVariantMap>

#include <QCoroTask>

// The inventory endpoints of the backend.
class InventoryApi
{
public:
    // POST "/inventory/recalculate" with {}: the backend recomputes every
    // listing's counters. The decoded reply; raises when the request cannot
    // be sent or the body is not a JSON object.
    static QCoro::Task<QVariantMap> recalculateStock();
};
