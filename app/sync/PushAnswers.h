#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class AppDatabase;
struct LocalSyncQueueItem;

// What a push pass writes to the queue as each row's answer comes: an
// accepted row's removal, a refused row set aside for a person, a row that
// could not be sent counted as tried.
//
// The removal of every accepted row whose resending would change something
// on the backend (an update, a delete, an action, a listing) is committed
// before the next row goes out, so a crash can only send again what the
// backend knows by its id. Those rows are removed together, one commit for
// many instead of one disk flush per row; their commit goes on while the next
// rows are sent (a crash meanwhile sends again only rows the backend knows),
// and settle() waits for every removal before the pass ends.
class PushAnswers
{
public:
    explicit PushAnswers(AppDatabase *database)
        : m_database(database)
    {}

    QCoro::Task<> accepted(const LocalSyncQueueItem &row);
    QCoro::Task<> refused(qint64 rowId, QString reason);
    QCoro::Task<> notSent(qint64 rowId);
    // Returns once every removal of the pass so far is committed; raises the
    // first that failed.
    QCoro::Task<> settle();

private:
    enum class Confirm { Start, Wait };
    QCoro::Task<> confirmAccepted(Confirm confirm);

    AppDatabase *m_database;
    // Accepted rows whose removal from the queue is not yet committed: those
    // not yet sent to the store, and the removal on its way there.
    QList<qint64> m_ids;
    qint64 m_sinceMs = 0;
    std::optional<QCoro::Task<int>> m_removing;
};
