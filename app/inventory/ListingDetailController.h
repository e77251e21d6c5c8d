#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The page of one listing of the business's own catalogue. It shows the
// listing's id only for now; the route's argument "listing_id" names it.
class ListingDetailController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route InventoryRoutes::listingDetail")
    Q_PROPERTY(QString listingId READ listingId NOTIFY listingIdChanged)

public:
    explicit ListingDetailController(QObject *parent = nullptr);

    void init() override;

    QString listingId() const { return m_listingId; }

Q_SIGNALS:
    void listingIdChanged();

private:
    QString m_listingId;
};
