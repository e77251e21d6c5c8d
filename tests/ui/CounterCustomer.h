#pragma once

#include "pos/PosScannerController.h"
#include "storage/BusinessCustomersTable.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

// The counter shown under `root` with a customer chosen, as the cashier sees
// it after picking one: the card with the name, the phone and the button that
// drops them, scrolled into its column's view. Returns the card, or nothing
// when no counter is shown.
inline QQuickItem *showCounterCustomer(QQuickItem *root)
{
    PosScannerController *pos = nullptr;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty() && !pos) {
        QQuickItem *item = items.takeFirst();
        items += item->childItems();
        if (item->objectName() == QLatin1String("posView"))
            pos = qobject_cast<PosScannerController *>(item->property("pos").value<QObject *>());
    }
    if (!pos)
        return nullptr;
    LocalBusinessCustomer customer;
    customer.id = QStringLiteral("k1");
    customer.name = QStringLiteral("Kemi Obi");
    customer.phone = QStringLiteral("08031234567");
    pos->selectCustomer(customer);
    QTest::qWait(100); // the column lays itself out again

    QQuickItem *card = nullptr;
    items = {root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        items += item->childItems();
        if (item->objectName() == QLatin1String("customerCard") && item->isVisible())
            card = item;
    }
    if (!card)
        return nullptr;
    for (QQuickItem *up = card->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable")) {
            auto *content = up->property("contentItem").value<QQuickItem *>();
            const qreal top = card->mapToItem(content, QPointF(0, 0)).y() - 16;
            const qreal highest = std::max(0.0, up->property("contentHeight").toReal() - up->height());
            up->setProperty("contentY", std::clamp(top, 0.0, highest));
            break;
        }
    }
    return card;
}
