#pragma once

#include "core/Async.h"
#include "storage/SqlExecutor.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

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
//
// A select on one table is not read again whole after a commit that names the
// few rows it changed, when those rows only change where they stand: they
// alone are read and replaced in the result, and rowsChangedInPlace() says
// which they are. A list of 10,000 rows thus follows an edit of one of them
// for the price of reading one row.
class QueryWatch : public QObject
{
    Q_OBJECT
public:
    const QStringList &tables() const { return m_tables; }
    bool hasValue() const { return m_hasValue; }
    // During `updated`: the positions of the rows that changed, when only
    // they changed, each where it stands; nothing when the result was read
    // again whole (and may differ anywhere).
    const std::optional<QList<int>> &rowsChangedInPlace() const { return m_rowsChangedInPlace; }

signals:
    void updated();
    void failed(const QString &message);

protected:
    QueryWatch(AppDatabase *database, QStringList tables);

    void start();
    // Runs the query once, keeps its result and gives the number of the last
    // commit the result reflects.
    virtual QCoro::Task<quint64> fetch() = 0;
    // Whether the kept result can follow changed rows (see above).
    virtual bool followsRows() const { return false; }
    // Reads the rows with these rowids and applies them to the kept result in
    // place; gives the positions changed, or nothing when the query must be
    // read again whole (the result is then left as it was).
    virtual QCoro::Task<std::optional<QList<int>>> fetchRows(QList<qint64> rowIds);

private:
    void onTablesChanged(const QStringList &changed, quint64 commit, const ChangedRows &rows);
    QCoro::Task<> refresh();

    QStringList m_tables;
    bool m_hasValue = false;
    bool m_running = false;
    quint64 m_seenCommit = 0;
    quint64 m_wantedCommit = 0;
    // Rows named by the commits not yet seen; m_readWhole when one of them
    // changed rows it could not name.
    QSet<qint64> m_pendingRows;
    bool m_readWhole = false;
    std::optional<QList<int>> m_rowsChangedInPlace;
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

// The rows of a select's table named by rowid, as they are now.
template<class T>
struct RowsNow
{
    using Result = QList<typename Select<T>::RowState>;

    Select<T> select;
    QList<qint64> rowIds;

    QStringList tables() const { return select.tables(); }
    Result run(Connection &connection) const { return select.runRows(connection, rowIds); }
};

template<class Q>
inline constexpr bool isSelect = false;
template<class T>
inline constexpr bool isSelect<Select<T>> = true;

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

    bool followsRows() const override
    {
        if constexpr (isSelect<Q>)
            return m_query.followsRows();
        else
            return false;
    }

    QCoro::Task<std::optional<QList<int>>> fetchRows(QList<qint64> rowIds) override
    {
        if constexpr (isSelect<Q>) {
            auto alive = guard(this);
            const auto now = co_await m_executor->get(RowsNow<typename Q::Table>{m_query, rowIds});
            // A row that is gone cannot be found in the result by its key.
            if (!alive || now.size() != rowIds.size())
                co_return std::nullopt;
            co_return m_query.applyInPlace(this->m_value, now);
        } else {
            co_return std::nullopt;
        }
    }

    SqlExecutor *m_executor;
    Q m_query;
};

} // namespace detail

} // namespace storage
