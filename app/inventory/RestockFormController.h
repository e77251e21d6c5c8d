/*
 * Holds the state behind a form that records stock received from a supplier: the chosen supplier,
 * item and location, three text fields and the lists to pick from. QML can write the supplier and
 * location through properties, but an item has to go through selectListing, since its property has
 * no setter. The lists are kept as typed rows and reach QML as variant lists. Writing is a
 * coroutine, so the outcome arrives after the call has returned.
 */
#pragma once

#include "storage/ListingsTable.h"
#include "storage/LocationsTable.h"
#include "storage/QueryWatch.h"
#include "storage/SuppliersTable.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

class AppDatabase;
class LocalRepository;

// Stock received from a supplier: one RESTOCK ledger entry, queued, and the
// listing's counter raised by the same amount, both in one transaction.
class RestockFormController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route InventoryRoutes::restockForm")
    Q_PROPERTY(QString selectedSupplierId READ selectedSupplierId WRITE setSelectedSupplierId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedListingId READ selectedListingId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLocationId READ selectedLocationId WRITE setSelectedLocationId NOTIFY selectionChanged)
    Q_PROPERTY(QString quantityText MEMBER m_quantity NOTIFY textsChanged)
    Q_PROPERTY(QString unitCostText MEMBER m_unitCost NOTIFY textsChanged)
    Q_PROPERTY(QString notesText MEMBER m_notes NOTIFY textsChanged)
    Q_PROPERTY(QVariantList supplierItems READ supplierItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList listingItems READ listingItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList locationItems READ locationItems NOTIFY listsChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    // The business's currency, which the cost field's icon follows.
    Q_PROPERTY(QString currency READ currency NOTIFY listsChanged)

public:
    explicit RestockFormController(QObject *parent = nullptr);
    ~RestockFormController() override;

    void init() override;
    void close() override;

    QString selectedSupplierId() const { return m_supplierId; }
    void setSelectedSupplierId(const QString &id);
    QString selectedListingId() const { return m_listingId; }
    QString selectedLocationId() const { return m_locationId; }
    void setSelectedLocationId(const QString &id);
    QVariantList supplierItems() const;
    QVariantList listingItems() const;
    QVariantList locationItems() const;
    bool isSubmitting() const { return m_isSubmitting; }

    // Picks the item; fills the unit cost from its cost price when empty.
    Q_INVOKABLE void selectListing(const QString &id);
    // "Confirm Restock": ignored while one runs.
    Q_INVOKABLE void confirm();

    // The result is known once the task is awaited; calling it does not mean the restock is
    // stored.
    QCoro::Task<bool> submitRestock();

Q_SIGNALS:
    void selectionChanged();
    // The three text properties are MEMBER properties, so a write from QML stores the field and
    // emits this when the value differs. C++ code that assigns the fields directly has to emit it
    // itself.
    void textsChanged();
    void listsChanged();
    void isSubmittingChanged();

private:
    void setIsSubmitting(bool submitting);
    void bindStreams();
    QCoro::Task<> confirmFlow();
    // Private, yet readable from QML, because the generated property code belongs to the class.
    QString currency() const;

    AppDatabase *m_database = nullptr;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
    QString m_businessId;
    QString m_supplierId, m_listingId, m_locationId;
    // Kept as typed text, so these can be empty or not a number at any moment while the user
    // edits.
    QString m_quantity, m_unitCost, m_notes;
    QList<LocalSupplier> m_suppliers;
    QList<LocalListing> m_listings;
    QList<LocalLocation> m_locations;
    bool m_isSubmitting = false;
    // Each watch is owned here; resetting the pointer destroys it and ends its updates.
    std::unique_ptr<storage::Watch<QList<LocalSupplier>>> m_suppliersWatch;
    std::unique_ptr<storage::Watch<QList<LocalListing>>> m_listingsWatch;
    std::unique_ptr<storage::Watch<QList<LocalLocation>>> m_locationsWatch;
};
