#pragma once

#include <QObject>
#include <QVariantMap>

// The buyer's cart as the marketplace's cards and cart icons use it. The
// orders folder implements it (its cart screen's controller) and the shell
// registers the one cart at start-up (Services::put<ShoppingCart>); readers
// look it up and cope with its absence. It is the marketplace's to declare:
// the orders folder already fills the marketplace home's tabs, so the
// marketplace includes nothing of the orders folder.
class ShoppingCart : public QObject
{
    Q_OBJECT
    // The number of lines (not of units): what a cart icon's badge shows.
    Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)

public:
    using QObject::QObject;

    virtual int lineCount() const = 0;
    // Adds one unit of the listing (a copy of the map) and shows "Added to Cart".
    Q_INVOKABLE virtual void addToCart(const QVariantMap &listing) = 0;

Q_SIGNALS:
    void cartChanged();
};
