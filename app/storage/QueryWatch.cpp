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

void QueryWatch::onTablesChanged(const QStringList &changed, quint64 commit)
{
    if (commit <= m_seenCommit)
        return;
    for (const QString &table : changed) {
        if (m_tables.contains(table)) {
            m_wantedCommit = std::max(m_wantedCommit, commit);
            if (!m_running)
                runDetached(refresh(), QStringLiteral("Watched query"));
            return;
        }
    }
}

QCoro::Task<> QueryWatch::refresh()
{
    auto alive = guard(this);
    m_running = true;
    do {
        try {
            const quint64 commit = co_await fetch();
            if (!alive)
                co_return;
            m_seenCommit = commit;
            m_hasValue = true;
            emit updated();
        } catch (const std::exception &error) {
            if (!alive)
                co_return;
            // The next commit to one of the tables tries again.
            m_running = false;
            emit failed(QString::fromUtf8(error.what()));
            co_return;
        }
    } while (m_wantedCommit > m_seenCommit);
    m_running = false;
}

} // namespace storage
