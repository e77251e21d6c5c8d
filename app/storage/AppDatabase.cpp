#include "storage/AppDatabase.h"

#include "storage/SchemaMigrator.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

AppDatabase::AppDatabase(QObject *parent)
    : AppDatabase(defaultFilePath(), true, parent)
{
}

AppDatabase::AppDatabase(const QString &filePath, QObject *parent)
    : AppDatabase(filePath, false, parent)
{
}

AppDatabase::AppDatabase(const QString &filePath, bool privateFolder, QObject *parent)
    : QObject(parent)
    , storage::SqlExecutor(*new storage::DatabaseWorker(filePath, privateFolder, &storage::SchemaMigrator::migrate))
    , m_filePath(filePath)
    , m_worker(&worker())
{
    connect(m_worker, &storage::DatabaseWorker::tablesCommitted, this, &AppDatabase::tablesChanged);
    connect(m_worker, &storage::DatabaseWorker::damagedFileKeptAside, this, &AppDatabase::damagedFileKeptAside);
    connect(m_worker, &storage::DatabaseWorker::changesCannotBeSaved, this, &AppDatabase::changesCannotBeSaved);
    m_span->onEnd = [alive = guard(this)] {
        if (alive)
            alive->refuseStatementsOfTheBody();
    };
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDatabase::close);
}

void AppDatabase::close()
{
    m_worker->close();
}

quint64 AppDatabase::announcedCommits() const
{
    return m_worker->announcedCommits();
}

bool AppDatabase::isClosed() const
{
    return m_worker->isClosed();
}

AppDatabase::~AppDatabase()
{
    delete m_worker;
}

QString AppDatabase::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {}; // the first statement then fails: there is nowhere to keep the file
    return QDir(folder).filePath(QStringLiteral("tradvale.db"));
}

QCoro::Task<> AppDatabase::admit()
{
    auto alive = guard(this);
    while (m_transactionOpen) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_waiting.append(promise);
        if (m_span->depth > 0)
            m_suspects.append(promise);
        QFuture<void> ended = promise->future();
        co_await ended;
        if (!alive)
            throw storage::DatabaseError(QStringLiteral("The database was closed"));
    }
}

QCoro::Task<> AppDatabase::beginExclusive()
{
    co_await admit();
    // Nothing runs between admit() returning and this line, so no other task
    // can have opened a transaction in between.
    m_transactionOpen = true;
}

// A body span has ended. If the transaction is still open with none of its
// statements on the way, the body is waiting on something else: the
// statements it sent through the database would wait for ever.
void AppDatabase::refuseStatementsOfTheBody()
{
    const auto suspects = std::exchange(m_suspects, {});
    if (!m_transactionOpen || m_span->inFlight > 0)
        return;
    for (const auto &promise : suspects) {
        m_waiting.removeOne(promise);
        promise->setException(std::make_exception_ptr(storage::DatabaseError(
                QStringLiteral("A statement inside a transaction must go through the transaction's handle, "
                               "not the database"))));
        promise->finish();
    }
}

void AppDatabase::endExclusive()
{
    m_transactionOpen = false;
    // Waiters resume one by one from the event loop; each checks again, since
    // the first of them may open the next transaction.
    for (const auto &waiter : std::exchange(m_waiting, {}))
        waiter->finish();
}
