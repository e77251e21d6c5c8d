#include "storage/AppDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

AppDatabase::AppDatabase(QObject *parent)
    : AppDatabase(defaultFilePath(), parent)
{
}

AppDatabase::AppDatabase(const QString &filePath, QObject *parent)
    : QObject(parent)
    , storage::SqlExecutor(*new storage::DatabaseWorker(filePath))
    , m_filePath(filePath)
    , m_worker(&worker())
{
    connect(m_worker, &storage::DatabaseWorker::tablesCommitted, this, &AppDatabase::tablesChanged);
    connect(m_worker, &storage::DatabaseWorker::damagedFileKeptAside, this, &AppDatabase::damagedFileKeptAside);
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDatabase::close);
}

void AppDatabase::close()
{
    m_worker->close();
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

void AppDatabase::endExclusive()
{
    m_transactionOpen = false;
    // Waiters resume one by one from the event loop; each checks again, since
    // the first of them may open the next transaction.
    for (const auto &waiter : std::exchange(m_waiting, {}))
        waiter->finish();
}
