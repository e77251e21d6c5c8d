#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace storage {

class Connection;

// The one background thread that owns the SQLite connection. Jobs run there one
// at a time, in the order they were submitted; each hands its result (or its
// exception) back through a QFuture that the caller's coroutine awaits.
//
// The connection opens with the first job: the file is opened and brought to
// the current schema before anything else runs. If that fails, that job and
// every later one fail with the same error.
class DatabaseWorker : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseWorker(QString path, QObject *parent = nullptr);
    // Lets the jobs already submitted finish, then closes the connection.
    ~DatabaseWorker() override;

    template<class R>
    QFuture<R> submit(std::function<R(Connection &)> job)
    {
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([this, promise, job = std::move(job)] {
            bool succeeded = false;
            try {
                Connection &c = connection();
                if constexpr (std::is_void_v<R>)
                    job(c);
                else
                    promise->addResult(job(c));
                succeeded = true;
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
    // number. Emitted from the worker thread; receivers on other threads get it
    // queued.
    void tablesCommitted(const QStringList &tables, quint64 commit);

private:
    void post(std::function<void()> task);
    Connection &connection();
    void afterJob(bool succeeded);

    QString m_path;
    QThread m_thread;
    QObject *m_context;
    // Touched only on the worker thread:
    std::unique_ptr<Connection> m_connection;
    std::exception_ptr m_openError;
};

} // namespace storage
