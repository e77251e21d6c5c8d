#pragma once

#include "finance/AdCampaignsController.h"
#include "finance/BusinessOrdersController.h"
#include "finance/PaymentsController.h"
#include "finance/QuotesController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the business home's finance tab views reach their controllers: one of
// each per open business home, made on the first build of the tab and found
// again on every later build, so the chosen tab, the lists and their loading
// state survive switching tabs (nothing reloads).
class FinanceTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE AdCampaignsController *campaigns() const;
    Q_INVOKABLE PaymentsController *payments() const;
    Q_INVOKABLE BusinessOrdersController *orders() const;
    Q_INVOKABLE QuotesController *quotes() const;
};
