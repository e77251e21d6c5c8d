#include "storage/DatabaseWorker.h"

#include "storage/Connection.h"
#include "storage/SchemaMigrator.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace storage {

DatabaseWorker::DatabaseWorker(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("database"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseWorker::~DatabaseWorker()
{
    // Posted after every job already submitted, so those still run to the end.
    post([this] {
        m_connection.reset();
        m_thread.quit();
    });
    m_thread.wait();
    delete m_context; // its thread has ended, so nothing can reach it any more
}

void DatabaseWorker::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
}

Connection &DatabaseWorker::connection()
{
    if (m_connection)
        return *m_connection;
    if (m_openError)
        std::rethrow_exception(m_openError);
    try {
        if (!m_path.isEmpty())
            QDir().mkpath(QFileInfo(m_path).absolutePath());
        auto connection = Connection::open(m_path);
        SchemaMigrator::migrate(*connection);
        connection->discardChangedTables();
        m_connection = std::move(connection);
    } catch (...) {
        // Not tried again: a file that failed once would fail the same way,
        // and callers must not see some statements succeed after others failed.
        m_openError = std::current_exception();
        throw;
    }
    return *m_connection;
}

void DatabaseWorker::afterJob(bool succeeded)
{
    if (!m_connection || !m_connection->isAutocommit())
        return;
    // Outside a transaction a failed statement has been undone whole.
    if (!succeeded) {
        m_connection->discardChangedTables();
        return;
    }
    if (const QStringList tables = m_connection->takeChangedTables(); !tables.isEmpty())
        emit tablesCommitted(tables, m_connection->announcedCommits());
}

} // namespace storage
