#pragma once

#include "storage/BusinessCustomersTable.h"
#include "sync/SyncStatusSource.h"

#include <QVariantList>

#include <QCoroTask>

#include <optional>

class AppDatabase;

// Keeps the business customers in step with the backend, reads them for the
// customer screens, finds registered users and links them as customers.
class CustomerService : public SyncStatusSource
{
    Q_OBJECT
public:
    // The database is the registered one unless given.
    explicit CustomerService(AppDatabase *database = nullptr, QObject *parent = nullptr);

    QCoro::Task<QList<LocalBusinessCustomer>> getLocalCustomers();
    // Returns at once while a sync runs. Never raises.
    QCoro::Task<> syncCustomers();
    QCoro::Task<std::optional<LocalBusinessCustomer>> linkRegisteredUser(QString userId);
    QCoro::Task<QVariantList> searchUsers(QString query);

private:
    AppDatabase *database() const;
    QCoro::Task<> _sync();

    AppDatabase *m_database;
};

// Vouchers are handled by the counter sale and the checkout; the service holds
// no state and offers no operations.
class VoucherService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
