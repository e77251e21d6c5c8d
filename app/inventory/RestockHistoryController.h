/*
 * Declares a restock list for QML, fed by one watch on suppliers and one on ledger entries. The
 * unfiltered events are kept beside the filtered model, so changing the supplier needs no new
 * query. QML sets the filter and reads the model, while C++ code can also read the events as plain
 * maps.
 */
#pragma once

#include "core/KeyedListModel.h"
#include "storage/InventoryLedgerTable.h"
#include "storage/QueryWatch.h"
#include "storage/SuppliersTable.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppDatabase;

// Every restock of the business, newest first, followed live, narrowed to
// one supplier on demand. Reads only.
class RestockHistoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route InventoryRoutes::restockHistory")
    Q_PROPERTY(QString supplierFilter READ supplierFilter WRITE setSupplierFilter NOTIFY supplierFilterChanged)
    Q_PROPERTY(QVariantList supplierOptions READ supplierOptions NOTIFY supplierOptionsChanged)
    Q_PROPERTY(KeyedListModel *filteredEvents READ filteredModel CONSTANT)

public:
    explicit RestockHistoryController(QObject *parent = nullptr);
    ~RestockHistoryController() override;

    void init() override;
    void close() override;

    QString supplierFilter() const { return m_filter; }
    void setSupplierFilter(const QString &filter);
    QVariantList supplierOptions() const { return m_options; }
    // The controller owns the model and its address never changes, hence CONSTANT; the rows inside
    // it do change.
    KeyedListModel *filteredModel() { return &m_filtered; }

    // One restock as shown ("id", "date", "itemName", "supplierId",
    // "supplierName", "quantity", "unitCost", "staffName", "notes").
    static QVariantMap eventOf(const RestockHistoryEntry &entry);
    const QList<QVariantMap> &events() const { return m_events; }
    // Not what QML gets under this name: the property filteredEvents returns the model, this
    // method the raw matching maps.
    QList<QVariantMap> filteredEvents() const;

    static QString dateText(const QDateTime &date);

Q_SIGNALS:
    void supplierFilterChanged();
    void supplierOptionsChanged();

private:
    // Has to follow a change to m_events or m_filter, or the model keeps showing the old rows.
    void rebuild();
    void bindStreams();

    AppDatabase *m_database = nullptr;
    QString m_businessId;
    // "ALL" is a reserved value meaning no filter, not a supplier id.
    QString m_filter = QStringLiteral("ALL");
    QVariantList m_options;
    QList<QVariantMap> m_events;
    KeyedListModel m_filtered;
    std::unique_ptr<storage::Watch<QList<LocalSupplier>>> m_suppliersWatch;
    std::unique_ptr<storage::Watch<QList<RestockHistoryEntry>>> m_eventsWatch;
};
