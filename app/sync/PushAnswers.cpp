#include "sync/PushAnswers.h"

#include "core/Clock.h"
#include "storage/AppDatabase.h"
#include "sync/SyncQueueOwners.h"

#include <QSet>

namespace {

// A row the backend knows again when it comes twice: a record created under
// its client id, a stock entry under its idempotency key, a sale under its
// order id. Sent again after a crash, it is answered as accepted and changes
// nothing. (Listings are not among them: their pictures would be uploaded
// again. Nor is any action such as resending an invitation.)
bool isKnownAgainByBackend(const LocalSyncQueueItem &row)
{
    if (row.action != QLatin1StringView("INSERT"))
        return false;
    static const QSet<QString> targets{QStringLiteral("inventory_ledger"), QStringLiteral("marketplace_checkout"),
                                       QStringLiteral("categories"),       QStringLiteral("subcategories"),
                                       QStringLiteral("locations"),        QStringLiteral("staff"),
                                       QStringLiteral("suppliers"),        QStringLiteral("business_customers")};
    return targets.contains(row.targetTable);
}

// How many accepted rows of that kind may wait for one commit that removes
// them together, and for how long: what a crash could send again (these, and
// the previous group while its commit is under way).
constexpr int kUnconfirmedRowLimit = 500;
constexpr qint64 kUnconfirmedMsLimit = 2000;

} // namespace

QCoro::Task<> PushAnswers::accepted(const LocalSyncQueueItem &row)
{
    // Owner rows of sent rows are dropped by the next pass (queue ids are
    // never reused).
    const qint64 nowMs = Clock::instance().nowMs();
    if (m_ids.isEmpty())
        m_sinceMs = nowMs;
    m_ids.append(row.id);
    if (!isKnownAgainByBackend(row))
        co_await confirmAccepted(Confirm::Wait);
    else if (m_ids.size() >= kUnconfirmedRowLimit || nowMs - m_sinceMs >= kUnconfirmedMsLimit)
        co_await confirmAccepted(Confirm::Start);
}

QCoro::Task<> PushAnswers::refused(qint64 rowId, QString reason)
{
    co_await SyncQueueOwners::setAside(*m_database, rowId, reason);
}

QCoro::Task<> PushAnswers::notSent(qint64 rowId) { co_await SyncQueueOwners::noteTry(*m_database, rowId); }

QCoro::Task<> PushAnswers::settle() { co_await confirmAccepted(Confirm::Wait); }

// Sends the removal of the accepted rows to the store; with Wait, returns once
// every removal of the pass so far is committed. A failed removal is raised
// only after the newer one has been sent, so that no accepted row is left
// without its removal.
QCoro::Task<> PushAnswers::confirmAccepted(Confirm confirm)
{
    std::optional<QCoro::Task<int>> previous;
    if (!m_ids.isEmpty()) {
        const QList<qint64> ids = std::exchange(m_ids, {});
        const auto &queue = m_database->syncQueue();
        previous = std::exchange(m_removing, m_database->deleteWhere(queue, queue.id.isIn(ids)));
    }
    std::exception_ptr failure;
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (confirm == Confirm::Wait && m_removing) {
        try {
            co_await *std::exchange(m_removing, std::nullopt);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
