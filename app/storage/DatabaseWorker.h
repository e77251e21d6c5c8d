#pragma once

#include "storage/DatabaseError.h"
#include "storage/Statement.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace storage {

class Connection;

// Whether a file brought to its schema takes changes, and if not, why.
enum class OpenedFile { Writable, ReadOnlyFile, NewerSchema };
// Brings a file just opened to the schema its owner needs, before any job runs
// on it. The worker knows no tables: the owner of the schema hands this in.
using MigrationStep = std::function<OpenedFile(Connection &)>;

// The one background thread that owns the SQLite connection. Jobs run there one
// at a time, in the order they were submitted; each hands its result (or its
// exception) back through a QFuture that the caller's coroutine awaits.
//
// The connection opens with the first job: the file is opened and brought to
// the current schema by the migration step before anything else runs. If that fails, that job fails
// with the error and the next job tries again (the cause may have gone: a lock
// released, disk space freed). A file that SQLite finds is not a database, or
// is malformed, is moved aside under a time-stamped name (never deleted) and a
// new one is made in its place; damagedFileKeptAside tells who must know.
// A file that opens but cannot be written (read-only, or left by a newer
// build and so opened read-only on purpose) is announced once, with the
// reason, by changesCannotBeSaved, as is a write later refused as read-only.
//
// The file is made 0600, and its folder 0700 when the folder is the
// application's own, whatever the umask: it holds the business's customers
// and sales.
class DatabaseWorker : public QObject
{
    Q_OBJECT
public:
    // privateFolder: the file's folder belongs to the application alone.
    DatabaseWorker(QString path, bool privateFolder, MigrationStep migrate, QObject *parent = nullptr);
    // Lets the jobs already submitted finish, then closes the connection.
    ~DatabaseWorker() override;

    // As the destructor; jobs submitted afterwards fail at once.
    void close();
    bool isClosed() const { return m_closed; }
    // Expires when this worker is destroyed: a caller that waited on a job
    // across that moment checks it with throwIfGone before touching the
    // store again.
    std::weak_ptr<const void> openToken() const { return m_open; }
    static void throwIfGone(const std::weak_ptr<const void> &token)
    {
        if (token.expired())
            throw closedError();
    }
    // How many commits have been announced so far; readable from any thread.
    // It counts a commit before the job that made it hands back its result,
    // so a caller whose write has completed sees it here even while the
    // announcement is still on its way to the caller's thread.
    quint64 announcedCommits() const { return m_announced.load(std::memory_order_acquire); }

    template<class R>
    QFuture<R> submit(std::function<R(Connection &)> job)
    {
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        if (m_closed) {
            promise->setException(std::make_exception_ptr(closedError()));
            promise->finish();
            return future;
        }
        post([this, promise, job = std::move(job)] {
            bool succeeded = false;
            try {
                Connection &c = connection();
                if constexpr (std::is_void_v<R>)
                    job(c);
                else
                    promise->addResult(job(c));
                succeeded = true;
            } catch (const DatabaseError &error) {
                noteFailure(error);
                promise->setException(std::current_exception());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            afterJob(succeeded);
            promise->finish();
        });
        return future;
    }

signals:
    // Tables whose changes have just been committed, with the commit's serial
    // number and the changed rows where they are known. Emitted from the
    // worker thread; receivers on other threads get it queued.
    void tablesCommitted(const QStringList &tables, quint64 commit, const storage::ChangedRows &rows);
    // The file was damaged and has been moved to asidePath; a new, empty
    // database took its place. Emitted from the worker thread.
    void damagedFileKeptAside(const QString &asidePath);
    // Nothing can be written to the file, for the reason given in words for
    // the person using the app. Emitted once, from the worker thread.
    void changesCannotBeSaved(const QString &why);

private:
    static DatabaseError closedError();
    void post(std::function<void()> task);
    Connection &connection();
    std::unique_ptr<Connection> openAndMigrate();
    void afterJob(bool succeeded);
    void noteFailure(const DatabaseError &error);
    void tellChangesCannotBeSaved(const QString &why);

    QString m_path;
    bool m_privateFolder;
    MigrationStep m_migrate;
    QThread m_thread;
    QObject *m_context;
    bool m_closed = false; // touched only on the caller's thread
    std::shared_ptr<const int> m_open = std::make_shared<const int>(0);
    std::atomic<quint64> m_announced{0}; // written on the worker thread only
    // Touched only on the worker thread:
    std::unique_ptr<Connection> m_connection;
    bool m_toldChangesCannotBeSaved = false;
};

} // namespace storage
