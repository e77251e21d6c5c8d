#pragma once

#include "sync/SyncStatusSource.h"

// Keeps the business customers in step with the backend.
class CustomerService : public SyncStatusSource
{
    Q_OBJECT
public:
    using SyncStatusSource::SyncStatusSource;
};

// Vouchers are handled by the counter sale and the checkout; the service holds
// no state and offers no operations.
class VoucherService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
