#include "storage/QueryWatch.h"

#include "storage/AppDatabase.h"

namespace storage {

QueryWatch::QueryWatch(AppDatabase *database, QStringList tables)
    : m_tables(std::move(tables))
{
    connect(database, &AppDatabase::tablesChanged, this, &QueryWatch::onTablesChanged);
}

void QueryWatch::start()
{
    // From the event loop: a result can be ready before the first co_await
    // suspends, and it must not be emitted before the caller has connected.
    QMetaObject::invokeMethod(
            this, [this] { runDetached(refresh(), QStringLiteral("Watched query")); }, Qt::QueuedConnection);
}

namespace {

// Rows read one by one after commits, at most, before the result is read
// again whole instead.
constexpr qsizetype maxPendingRows = 64;

} // namespace

void QueryWatch::onTablesChanged(const QStringList &changed, quint64 commit, const ChangedRows &rows)
{
    if (commit <= m_seenCommit)
        return;
    bool touched = false;
    for (const QString &table : changed) {
        if (!m_tables.contains(table))
            continue;
        touched = true;
        const auto named = rows.constFind(table);
        if (named == rows.constEnd() || !followsRows()) {
            m_readWhole = true;
            continue;
        }
        for (qint64 rowId : *named)
            m_pendingRows.insert(rowId);
    }
    if (!touched)
        return;
    if (m_pendingRows.size() > maxPendingRows)
        m_readWhole = true;
    m_wantedCommit = std::max(m_wantedCommit, commit);
    if (!m_running)
        runDetached(refresh(), QStringLiteral("Watched query"));
}

QCoro::Task<std::optional<QList<int>>> QueryWatch::fetchRows(QList<qint64>)
{
    co_return std::nullopt;
}

QCoro::Task<> QueryWatch::refresh()
{
    auto alive = guard(this);
    m_running = true;
    do {
        try {
            // Every commit up to this one has been noticed: its rows are pending.
            const quint64 wanted = m_wantedCommit;
            std::optional<QList<int>> inPlace;
            if (m_hasValue && !m_readWhole && !m_pendingRows.isEmpty()) {
                const QList<qint64> rowIds(m_pendingRows.cbegin(), m_pendingRows.cend());
                m_pendingRows.clear();
                inPlace = co_await fetchRows(rowIds);
                if (!alive)
                    co_return;
                if (inPlace)
                    m_seenCommit = std::max(m_seenCommit, wanted);
            }
            if (!inPlace) {
                // Read whole, the result reflects every commit announced so
                // far, named rows included.
                m_pendingRows.clear();
                m_readWhole = false;
                const quint64 commit = co_await fetch();
                if (!alive)
                    co_return;
                m_seenCommit = commit;
            }
            m_rowsChangedInPlace = std::move(inPlace);
            m_hasValue = true;
            emit updated();
        } catch (const std::exception &error) {
            if (!alive)
                co_return;
            // The next commit to one of the tables tries again.
            m_running = false;
            m_readWhole = true;
            emit failed(QString::fromUtf8(error.what()));
            co_return;
        }
    } while (m_wantedCommit > m_seenCommit);
    m_running = false;
}

} // namespace storage
