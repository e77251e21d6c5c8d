#pragma once

#include "ui/Controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MarketplaceCartController;

// The cart screen ("/marketplace-cart"): the shared cart's lines grouped by
// store, the steppers, "Clear All" and the way to the checkout. The lines
// themselves live in the cart service; this only shapes them for the page.
class MarketplaceCartScreen : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the cart route")
    // One entry per store: "businessId", "businessName" and "lines", each
    // line with "listing" (pass it back to the steppers), "name",
    // "itemType", "isService", "priceText", "imageUrl" and "quantity".
    Q_PROPERTY(QVariantList groups READ groups NOTIFY cartChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY cartChanged)

public:
    explicit MarketplaceCartScreen(QObject *parent = nullptr);

    QVariantList groups() const;
    bool isEmpty() const;

    Q_INVOKABLE void increment(const QVariantMap &listing);
    Q_INVOKABLE void decrement(const QVariantMap &listing);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void proceedToCheckout();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void cartChanged();

private:
    MarketplaceCartController *m_cart = nullptr;
};
