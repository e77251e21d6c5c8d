#include "storage/DatabaseWorker.h"

#include "storage/Connection.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

// SQLite's verdict that the file is not (or no longer) a database it can read.
bool isDamage(int sqliteCode)
{
    const int primary = sqliteCode & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The file is created 0600 before SQLite creates it with its own 0644, and an
// existing file loses any access by others but keeps the owner's bits (a file
// made read-only on purpose stays read-only). The folder is made 0700 when it
// is ours: the application's data folder, or one created here (a folder given
// by path, such as a shared temporary folder, is left as it is).
void prepareFile(const QString &path, bool privateFolder)
{
    const QString folder = QFileInfo(path).absolutePath();
    const bool created = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("The database folder %1 could not be created").arg(folder));
    if (created || privateFolder)
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);

    const QByteArray fileName = QFile::encodeName(path);
    const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    struct stat info{};
    if (::stat(fileName.constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(fileName.constData(), info.st_mode & S_IRWXU);
    // SQLite makes the write-ahead log and its index with the file's own
    // bits: opened while the file was read-only, they stay read-only and
    // would refuse every write after the file is made writable again.
    if (::stat(fileName.constData(), &info) == 0 && (info.st_mode & S_IWUSR) != 0) {
        for (const char *suffix : {"-wal", "-shm"}) {
            const QByteArray companion = fileName + suffix;
            struct stat side = {};
            if (::stat(companion.constData(), &side) == 0 && (side.st_mode & S_IWUSR) == 0)
                ::chmod(companion.constData(), S_IRUSR | S_IWUSR);
        }
    }
}

const QString kReadOnlyFile = QStringLiteral(
        "The data file on this device is read-only, so nothing you change can be saved. Make it writable again "
        "and restart Tradvale.");
const QString kNewerSchema = QStringLiteral(
        "The data on this device was saved by a newer version of Tradvale. You can look at it, but nothing you "
        "change can be saved until you update the app.");

// Commits go to a write-ahead log beside the file and are flushed to the disk
// only when the log is folded back, not once per commit: a change queued by
// every sale and every accepted push would otherwise wait for the disk each
// time. A crash of the program loses nothing committed; a power cut may lose
// the last few commits, never the file. A file that cannot take the log (a
// file system without shared memory) keeps its rollback journal.
void keepAWriteAheadLog(Connection &connection)
{
    try {
        const QString mode = connection.scalar({QStringLiteral("PRAGMA journal_mode = WAL"), {}, {}}).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            connection.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (const DatabaseError &error) {
        qInfo().noquote() << QStringLiteral("The database keeps its rollback journal: %1").arg(error.message());
    }
}

std::unique_ptr<Connection> openOnce(const QString &path, bool privateFolder, const MigrationStep &migrate,
                                     OpenedFile &opened)
{
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("No folder for the database file"));
    prepareFile(path, privateFolder);
    auto connection = Connection::open(path);
    opened = migrate(*connection);
    if (opened == OpenedFile::Writable)
        keepAWriteAheadLog(*connection);
    connection->discardChangedTables();
    return connection;
}

// Moves the damaged file (and its journal, which SQLite would otherwise replay
// into the new file) to "<name>.damaged-<UTC time>" beside it.
QString moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, aside))
        throw DatabaseError(QStringLiteral("The damaged database file could not be moved aside to %1").arg(aside));
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
            throw DatabaseError(QStringLiteral("The journal of the damaged database file could not be moved aside"));
    }
    return aside;
}

} // namespace

DatabaseWorker::DatabaseWorker(QString path, bool privateFolder, MigrationStep migrate, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_privateFolder(privateFolder)
    , m_migrate(std::move(migrate))
    , m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("database"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseWorker::~DatabaseWorker()
{
    close();
    delete m_context; // its thread has ended, so nothing can reach it any more
}

void DatabaseWorker::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Posted after every job already submitted, so those still run to the end.
    post([this] {
        m_connection.reset();
        m_thread.quit();
    });
    m_thread.wait();
}

DatabaseError DatabaseWorker::closedError()
{
    return DatabaseError(QStringLiteral("The database has been closed"));
}

void DatabaseWorker::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
}

Connection &DatabaseWorker::connection()
{
    if (!m_connection)
        m_connection = openAndMigrate();
    return *m_connection;
}

std::unique_ptr<Connection> DatabaseWorker::openAndMigrate()
{
    OpenedFile opened = OpenedFile::Writable;
    std::unique_ptr<Connection> connection;
    try {
        connection = openOnce(m_path, m_privateFolder, m_migrate, opened);
    } catch (const DatabaseError &error) {
        if (!isDamage(error.sqliteCode()) || !QFileInfo::exists(m_path))
            throw;
        // The connection that found the damage is closed by now (unwound
        // above), so the file can be moved.
        const QString aside = moveAside(m_path);
        qWarning().noquote() << QStringLiteral("The database file was damaged (%1); it was kept as %2 and a new one "
                                               "was made")
                                        .arg(error.message(), aside);
        emit damagedFileKeptAside(aside);
        connection = openOnce(m_path, m_privateFolder, m_migrate, opened);
    }
    if (opened == OpenedFile::NewerSchema)
        tellChangesCannotBeSaved(kNewerSchema);
    else if (opened == OpenedFile::ReadOnlyFile)
        tellChangesCannotBeSaved(kReadOnlyFile);
    return connection;
}

void DatabaseWorker::noteFailure(const DatabaseError &error)
{
    // A write refused because the file cannot be written (made read-only
    // while open, or an upgrade of a read-only file) is no passing trouble.
    if ((error.sqliteCode() & 0xff) == SQLITE_READONLY)
        tellChangesCannotBeSaved(kReadOnlyFile);
}

void DatabaseWorker::tellChangesCannotBeSaved(const QString &why)
{
    if (m_toldChangesCannotBeSaved)
        return;
    m_toldChangesCannotBeSaved = true;
    qInfo().noquote() << QStringLiteral("Changes cannot be saved to %1: %2").arg(m_path, why);
    emit changesCannotBeSaved(why);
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
    const ChangedRows rows = m_connection->changedRows();
    if (const QStringList tables = m_connection->takeChangedTables(); !tables.isEmpty()) {
        m_announced.store(m_connection->announcedCommits(), std::memory_order_release);
        emit tablesCommitted(tables, m_connection->announcedCommits(), rows);
    }
}

} // namespace storage
