#pragma once

#include <QObject>
#include <QVariantMap>

#include <QCoroTask>

// The dashboard figures' request, as the business home needs it. The finance
// folder, which owns the business's orders, implements it; the business home
// names no finance class, so the shell registers the implementation here at
// start-up.
class BusinessDashboardSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The decoded envelope; raises when the request cannot be sent.
    virtual QCoro::Task<QVariantMap> getDashboardStats() = 0;
};
