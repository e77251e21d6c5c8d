#pragma once

#include "core/Async.h"
#include "storage/SqlExecutor.h"

#include <QObject>
#include <QStringList>

#include <QCoroTask>

class AppDatabase;

namespace storage {

// A query that runs again whenever a write to one of its tables is committed.
// It runs once as soon as it is made, emits `updated` with each new result, and
// stops when it is destroyed:
//
//     m_categories = db.watch(db.categories().ofBusiness(businessId));
//     connect(m_categories.get(), &storage::QueryWatch::updated, this, [this] {
//         show(m_categories->value());
//     });
//
// Each result is stamped with the commits it reflects, so a notice of a commit
// that an earlier run already saw causes no second run; commits that land
// while a run is under way are picked up by one more run.
class QueryWatch : public QObject
{
    Q_OBJECT
public:
    const QStringList &tables() const { return m_tables; }
    bool hasValue() const { return m_hasValue; }

signals:
    void updated();
    void failed(const QString &message);

protected:
    QueryWatch(AppDatabase *database, QStringList tables);

    void start();
    // Runs the query once, keeps its result and gives the number of the last
    // commit the result reflects.
    virtual QCoro::Task<quint64> fetch() = 0;

private:
    void onTablesChanged(const QStringList &changed, quint64 commit);
    QCoro::Task<> refresh();

    QStringList m_tables;
    bool m_hasValue = false;
    bool m_running = false;
    quint64 m_seenCommit = 0;
    quint64 m_wantedCommit = 0;
};

// The latest result of a watched query.
template<class Result>
class Watch : public QueryWatch
{
public:
    const Result &value() const { return m_value; }

protected:
    using QueryWatch::QueryWatch;

    Result m_value{};
};

namespace detail {

// A query whose result carries the number of commits it reflects.
template<Query Q>
struct Stamped
{
    struct Result
    {
        typename Q::Result value;
        quint64 commit;
    };

    Q query;

    QStringList tables() const { return query.tables(); }
    Result run(Connection &connection) const { return {query.run(connection), connection.announcedCommits()}; }
};

template<Query Q>
class QueryWatchOf final : public Watch<typename Q::Result>
{
public:
    QueryWatchOf(AppDatabase *database, SqlExecutor *executor, Q query)
        : Watch<typename Q::Result>(database, query.tables())
        , m_executor(executor)
        , m_query(std::move(query))
    {
        this->start();
    }

private:
    QCoro::Task<quint64> fetch() override
    {
        auto alive = guard(this);
        auto stamped = co_await m_executor->get(Stamped<Q>{m_query});
        if (alive)
            this->m_value = std::move(stamped.value);
        co_return stamped.commit;
    }

    SqlExecutor *m_executor;
    Q m_query;
};

} // namespace detail

} // namespace storage
