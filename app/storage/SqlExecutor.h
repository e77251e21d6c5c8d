#pragma once

#include "storage/DatabaseWorker.h"
#include "storage/Select.h"
#include "storage/Statements.h"

#include <QFutureWatcher>
#include <QScopeGuard>

#include <QCoroFuture>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class AppDatabase;

namespace storage {

class Transaction;

// What a transaction body returns: QCoro::Task<R> gives R.
template<class T>
struct TaskValue;
template<class T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};
template<class F>
using BodyResult = typename TaskValue<std::invoke_result_t<F &, Transaction &>>::type;

// What the database knows of the transaction body while it runs: the body
// runs in spans, each started by one of its statements completing and ended
// when it next suspends. A statement sent through the database itself during
// a span is most likely the body's own (which would wait for the transaction
// that waits for the body); it is confirmed as such when the span ends with
// no statement of the transaction on its way.
struct BodySpan
{
    int depth = 0;
    int inFlight = 0;
    std::function<void()> onEnd;
};

namespace detail {

// Awaits a statement of a transaction and resumes its body inside a span.
template<class R>
struct SpanAwaiter
{
    QFuture<R> future;
    // Shared: the watcher may fire after the database has gone.
    std::shared_ptr<BodySpan> span;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new QFutureWatcher<R>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle, span = span] {
            watcher->deleteLater();
            ++span->depth;
            handle.resume();
            if (--span->depth == 0 && span->onEnd)
                span->onEnd();
        });
        watcher->setFuture(future);
    }
    R await_resume()
    {
        --span->inFlight;
        if constexpr (std::is_void_v<R>)
            future.waitForFinished(); // rethrows the job's exception
        else
            return future.result();
    }
};

} // namespace detail

// Runs typed statements on the worker. AppDatabase runs each statement on its
// own (waiting while another task's transaction is open); a Transaction runs
// them inside itself. Every statement is awaited:
//
//     const auto &t = db.listings();
//     co_await db.insert(t, ListingsCompanion{.id = id, ...});
//     const int n = co_await db.update(t, ListingsCompanion{.name = name}, t.id == id);
class SqlExecutor
{
public:
    virtual ~SqlExecutor() = default;

    // The result of a select (or any other query).
    template<Query Q>
    QCoro::Task<typename Q::Result> get(Q query)
    {
        co_return co_await run<typename Q::Result>([query](Connection &c) { return query.run(c); });
    }
    // The first row of a select, if any.
    template<class T>
    QCoro::Task<std::optional<typename T::Row>> getFirst(Select<T> query)
    {
        const auto rows = co_await get(query.limit(1));
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return rows.constFirst();
    }

    // Inserts a row record or change set; gives the new row's rowid (for
    // sync_queue, its id).
    template<class T, class V>
    QCoro::Task<qint64> insert(const T &table, const V &values)
    {
        const StatementResult result = co_await execute(insertStatement(table, values, InsertMode::Insert));
        co_return result.lastInsertRowId;
    }
    template<class T, class V>
    QCoro::Task<> insertOrReplace(const T &table, const V &values)
    {
        co_await execute(insertStatement(table, values, InsertMode::InsertOrReplace));
    }
    // Inserts, or updates the written columns of the row with the same key.
    template<class T, class V>
    QCoro::Task<> insertOnConflictUpdate(const T &table, const V &values)
    {
        co_await execute(insertStatement(table, values, InsertMode::InsertOrUpdate));
    }
    // Gives the number of rows changed; 0 when the change set holds nothing.
    template<class T>
    QCoro::Task<int> update(const T &table, const typename T::Changes &changes, const Expr &where)
    {
        const StatementResult result = co_await execute(updateStatement(table, changes, where));
        co_return result.changes;
    }
    // Replaces the row with the same key whole; false when there is none.
    template<class T>
    QCoro::Task<bool> replace(const T &table, const typename T::Row &row)
    {
        const StatementResult result = co_await execute(replaceStatement(table, row));
        co_return result.changes > 0;
    }
    template<class T, class C>
    QCoro::Task<int> increment(const T &table, const C &column, const typename C::Plain &delta, const Expr &where)
    {
        const StatementResult result = co_await execute(incrementStatement(table, column, delta, where));
        co_return result.changes;
    }
    QCoro::Task<int> deleteWhere(const TableInfo &table, const Expr &where);
    QCoro::Task<int> deleteAll(const TableInfo &table);

    // Builds the writes at once and runs them together, all or none.
    QCoro::Task<> batch(std::function<void(Batch &)> build);

protected:
    explicit SqlExecutor(DatabaseWorker &worker)
        : m_worker(worker)
    {
    }

    // Suspends until a statement of this executor may be sent to the worker.
    virtual QCoro::Task<> admit() = 0;

    QCoro::Task<StatementResult> execute(Statement statement);

    // A statement sent before the store closed still finishes, and its
    // caller resumes after the store is gone: it gets the closed store's
    // error then, rather than a result that would lead it to use the store.
    template<class R>
    QCoro::Task<R> run(std::function<R(Connection &)> job)
    {
        co_await admit();
        const std::weak_ptr<const void> open = m_worker.openToken();
        QFuture<R> future = m_worker.submit<R>(std::move(job));
        if (m_span) {
            ++m_span->inFlight;
            if constexpr (std::is_void_v<R>) {
                co_await detail::SpanAwaiter<R>{future, m_span};
                DatabaseWorker::throwIfGone(open);
            } else {
                R result = co_await detail::SpanAwaiter<R>{future, m_span};
                DatabaseWorker::throwIfGone(open);
                co_return result;
            }
        } else {
            if constexpr (std::is_void_v<R>) {
                co_await future;
                DatabaseWorker::throwIfGone(open);
            } else {
                R result = co_await future;
                DatabaseWorker::throwIfGone(open);
                co_return result;
            }
        }
    }

    DatabaseWorker &worker() const { return m_worker; }

    // Set for a transaction's statements only.
    std::shared_ptr<BodySpan> m_span;

private:
    DatabaseWorker &m_worker;
};

// An open transaction, handed to the body of AppDatabase::transaction. The
// statements the body runs through it join the transaction; statements of other
// tasks wait until it has committed or rolled back. A body must use this object
// for its statements (a statement sent through the AppDatabase itself would
// wait for the transaction, which waits for the body), and must not keep it
// after it returns. A statement that the body sends through the AppDatabase
// fails at once with an error that says so.
class Transaction final : public SqlExecutor
{
public:
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // A transaction inside this one (a savepoint): when its body fails, its own
    // statements are undone and the error goes on to the caller, which may
    // catch it and carry on with the outer transaction. Nested transactions of
    // one transaction run one after the other, never side by side.
    template<class F>
    QCoro::Task<BodyResult<F>> transaction(F body)
    {
        const QString name = QStringLiteral("nested_%1").arg(++m_depth);
        auto leave = qScopeGuard([this] { --m_depth; });
        co_return co_await runBody<BodyResult<F>>(
                body, {[name](Connection &c) { c.savepoint(name); },
                       [name](Connection &c) { c.releaseSavepoint(name); },
                       [name](Connection &c) { c.rollbackSavepoint(name); }});
    }

private:
    friend class ::AppDatabase;

    struct Bracket
    {
        std::function<void(Connection &)> begin;
        std::function<void(Connection &)> commit;
        std::function<void(Connection &)> rollback;
    };

    Transaction(DatabaseWorker &worker, std::shared_ptr<BodySpan> span)
        : SqlExecutor(worker)
    {
        m_span = std::move(span);
    }

    QCoro::Task<> admit() override;

    template<class F>
    QCoro::Task<BodyResult<F>> runOutermost(F &body)
    {
        auto close = qScopeGuard([this] { m_open = false; });
        co_return co_await runBody<BodyResult<F>>(body, {[](Connection &c) { c.execute(QStringLiteral("BEGIN")); },
                                                         [](Connection &c) { c.execute(QStringLiteral("COMMIT")); },
                                                         [](Connection &c) {
                                                             if (!c.isAutocommit())
                                                                 c.execute(QStringLiteral("ROLLBACK"));
                                                         }});
    }

    template<class R, class F>
    QCoro::Task<R> runBody(F &body, Bracket bracket)
    {
        co_await run<void>(bracket.begin);
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
        try {
            if constexpr (std::is_void_v<R>) {
                co_await body(*this);
                result.emplace(true);
            } else {
                result.emplace(co_await body(*this));
            }
            co_await run<void>(bracket.commit);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            try {
                co_await run<void>(bracket.rollback);
            } catch (...) {
                // The body's error is the one the caller needs to see.
            }
            std::rethrow_exception(failure);
        }
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*result);
    }

    bool m_open = true;
    int m_depth = 0;
};

} // namespace storage
