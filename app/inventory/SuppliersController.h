#pragma once

#include "core/KeyedListModel.h"
#include "storage/QueryWatch.h"
#include "storage/SuppliersTable.h"
#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

class AppDatabase;
class LocalRepository;

// The business's suppliers, followed live from the local database, with the
// search and the offline writes (each queued for the backend).
class SuppliersController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through InventoryTabs.suppliers()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(KeyedListModel *filteredSuppliers READ filteredModel CONSTANT)
    Q_PROPERTY(int supplierCount READ supplierCount NOTIFY suppliersChanged)

public:
    explicit SuppliersController(QObject *parent = nullptr);
    ~SuppliersController() override;

    // The registered instance, else a new one registered and started for the
    // life of the open business home.
    static SuppliersController *obtain();

    void init() override;
    void close() override;

    bool isLoading() const { return m_isLoading; }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    KeyedListModel *filteredModel() { return &m_filtered; }
    int supplierCount() const { return int(m_suppliers.size()); }
    const QList<LocalSupplier> &suppliers() const { return m_suppliers; }
    QList<LocalSupplier> filteredSuppliers() const;

    QCoro::Task<bool> addSupplier(QString name, QString phone, QString email, QString address);
    QCoro::Task<> editSupplier(QString id, QString name, QString phone, QString email, QString address);
    QCoro::Task<> deleteSupplier(QString id);

    // The dialogs. Each returns false when the name is refused (the dialog
    // stays); the add dialog closes on addDone().
    Q_INVOKABLE bool submitAdd(const QString &name, const QString &phone, const QString &email, const QString &address);
    Q_INVOKABLE bool submitEdit(const QString &id, const QString &name, const QString &phone, const QString &email,
                                const QString &address);
    Q_INVOKABLE void confirmDelete(const QString &id);
    Q_INVOKABLE void openRestock(const QString &supplierId);
    Q_INVOKABLE void openHistory();

Q_SIGNALS:
    void isLoadingChanged();
    void searchQueryChanged();
    void suppliersChanged();
    void addDone();

private:
    void setIsLoading(bool loading);
    void rebuild();
    LocalRepository &repository();

    AppDatabase *m_database = nullptr;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
    bool m_isLoading = false;
    QString m_searchQuery;
    QList<LocalSupplier> m_suppliers;
    KeyedListModel m_filtered;
    std::unique_ptr<storage::Watch<QList<LocalSupplier>>> m_watch;
};
