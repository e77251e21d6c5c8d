#pragma once

#include "orders/ChatListController.h"
#include "orders/CustomerOrdersController.h"
#include "orders/CustomerWalletController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the homes' tab views of this folder reach their controllers: one per
// kind, made on the first build of the tab and found again on later builds,
// so lists and selections survive switching tabs.
class OrdersTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE CustomerOrdersController *orders() const { return CustomerOrdersController::obtain(); }
    Q_INVOKABLE CustomerWalletController *wallet() const { return CustomerWalletController::obtain(); }
    Q_INVOKABLE ChatListController *buyerInbox() const { return ChatListController::obtain(false); }
    Q_INVOKABLE ChatListController *businessInbox() const { return ChatListController::obtain(true); }
};
