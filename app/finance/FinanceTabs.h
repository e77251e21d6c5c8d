#pragma once

#include "finance/AdCampaignsController.h"
#include "finance/PaymentsController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the business home's finance tab views reach their controllers: one of
// each per open business home, made on the first build of the tab and found
// again on later builds, so the loaded state survives switching tabs.
class FinanceTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE AdCampaignsController *campaigns() const;
    Q_INVOKABLE PaymentsController *payments() const;
};
