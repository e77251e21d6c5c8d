#pragma once

#include "inventory/InventoryController.h"
#include "inventory/SuppliersController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the business home's "inventory" and "suppliers" tab views reach their
// controllers: one of each per open business home, made on the first build
// of the tab and found again on every later build, so the lists, the search
// and the loading state survive switching tabs.
class InventoryTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE InventoryController *inventory() const;
    Q_INVOKABLE SuppliersController *suppliers() const;
};
