#pragma once

#include "storage/QueryWatch.h"
#include "storage/Schema.h"
#include "storage/SqlExecutor.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>

// The local database of the offline business data: one SQLite file served by
// one worker thread. Creating it touches no file; the first statement opens the
// file ("tradvale.db" in the application data folder unless a path is given)
// and brings it to the current schema before anything else runs. The file is
// readable by its owner only, as is the application data folder.
//
// Statements are coroutines run in the order they are sent:
//
//     const auto &t = db.categories();
//     const QList<LocalCategory> rows = co_await db.get(t.ofBusiness(businessId));
//
// A transaction runs an async body whose statements go through the Transaction
// it is handed; statements of other tasks wait until it ends:
//
//     co_await db.transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
//         co_await tx.insertOrReplace(db.orders(), order);
//         co_await tx.insert(db.syncQueue(), SyncQueueCompanion::insert(...));
//     });
//
// After every committed write, tablesChanged names the tables it touched, and
// watched queries on them run again (see watch()).
class AppDatabase : public QObject, public storage::SqlExecutor
{
    Q_OBJECT
public:
    explicit AppDatabase(QObject *parent = nullptr);
    // A database at the given file, as tests use.
    explicit AppDatabase(const QString &filePath, QObject *parent = nullptr);
    // Lets the statements already sent finish.
    ~AppDatabase() override;

    // Lets the statements already sent finish and closes the file; later
    // statements fail. Runs by itself when the application quits, so that a
    // write sent just before is not lost with the process.
    void close();
    bool isClosed() const;

    // The serial number of the last commit the worker announced (0 before
    // any). While an announcement is still on its way to this thread it is
    // ahead of the last tablesChanged received: a reader that keeps a copy in
    // step with tablesChanged can tell that its copy may be missing a change.
    quint64 announcedCommits() const;

    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }
    int schemaVersion() const { return storage::schemaVersion; }
    static const QList<const storage::TableInfo *> &allSchemaEntities() { return storage::schemaTables(); }

    const ListingsTable &listings() const { return ListingsTable::instance(); }
    const CategoriesTable &categories() const { return CategoriesTable::instance(); }
    const SubcategoriesTable &subcategories() const { return SubcategoriesTable::instance(); }
    const InventoryLedgerTable &inventoryLedger() const { return InventoryLedgerTable::instance(); }
    const LocationsTable &locations() const { return LocationsTable::instance(); }
    const StaffTable &staff() const { return StaffTable::instance(); }
    const SuppliersTable &suppliers() const { return SuppliersTable::instance(); }
    const SyncQueueTable &syncQueue() const { return SyncQueueTable::instance(); }
    const GlobalCategoriesTable &globalCategories() const { return GlobalCategoriesTable::instance(); }
    const GlobalSubcategoriesTable &globalSubcategories() const { return GlobalSubcategoriesTable::instance(); }
    const BusinessCustomersTable &businessCustomers() const { return BusinessCustomersTable::instance(); }
    const OrdersTable &orders() const { return OrdersTable::instance(); }
    const SubOrdersTable &subOrders() const { return SubOrdersTable::instance(); }
    const OrderItemsTable &orderItems() const { return OrderItemsTable::instance(); }
    const BusinessSettingsTable &businessSettings() const { return BusinessSettingsTable::instance(); }

    // Runs the body in one transaction: committed when it returns, rolled back
    // (and the error passed on) when it throws. Gives the body's result.
    template<class F>
    QCoro::Task<storage::BodyResult<F>> transaction(F body)
    {
        co_await beginExclusive();
        auto end = qScopeGuard([alive = guard(this)] {
            if (alive)
                alive->endExclusive();
        });
        storage::Transaction tx(worker(), m_span);
        co_return co_await tx.runOutermost(body);
    }

    // A query that emits now and after every committed write to its tables.
    template<storage::Query Q>
    std::unique_ptr<storage::Watch<typename Q::Result>> watch(Q query)
    {
        return std::make_unique<storage::detail::QueryWatchOf<Q>>(this, this, std::move(query));
    }

signals:
    // After each commit that changed rows: the tables it changed, the
    // commit's serial number (1, 2, ...) and the changed rows where known.
    void tablesChanged(const QStringList &tables, quint64 commit, const storage::ChangedRows &rows);
    // The file was found damaged at open: it was kept at asidePath and a new,
    // empty database took its place (the next pull fills it again). Whoever
    // shows notices tells the user.
    void damagedFileKeptAside(const QString &asidePath);
    // Nothing can be written to the file (it is read-only, or a newer build
    // left it and it is opened read-only): `why` says so in words for the
    // person using the app. Emitted once; whoever shows notices tells them.
    void changesCannotBeSaved(const QString &why);

protected:
    QCoro::Task<> admit() override;

private:
    AppDatabase(const QString &filePath, bool privateFolder, QObject *parent);
    QCoro::Task<> beginExclusive();
    void endExclusive();
    void refuseStatementsOfTheBody();

    QString m_filePath;
    storage::DatabaseWorker *m_worker;
    bool m_transactionOpen = false;
    QList<std::shared_ptr<QPromise<void>>> m_waiting;
    std::shared_ptr<storage::BodySpan> m_span = std::make_shared<storage::BodySpan>();
    // Statements sent through the database during the current body span.
    QList<std::shared_ptr<QPromise<void>>> m_suspects;
};
