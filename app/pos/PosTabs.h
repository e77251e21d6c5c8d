#pragma once

#include "pos/PosScannerController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the business home's "pos" tab view reaches its counter: one per open
// business home, found again on every build of the tab, so the cart, the
// customer and the voucher survive switching tabs.
class PosTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE PosScannerController *counter() const;
};
