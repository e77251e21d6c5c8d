#include "sync/SyncPush.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/PayloadLog.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/PushAnswers.h"
#include "sync/PushQueue.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QJsonDocument>

#include <QCoroFuture>

using namespace syncutil;
using PushQueue::HeldRecords;

QString SyncFailureItem::readableTitle() const
{
    const auto text = [this](const char *key) -> std::optional<QString> {
        const QVariant value = payload.value(QLatin1StringView(key));
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toString();
    };
    if (table == QLatin1StringView("inventory_ledger")) {
        QString title = text("type").value_or(QStringLiteral("Inventory Event"));
        const auto quantity = text("quantity");
        if (quantity && !quantity->isEmpty())
            title += QStringLiteral(" (Qty: ") + *quantity + u')';
        return title.trimmed();
    }
    if (table == QLatin1StringView("listings"))
        return QStringLiteral("Product/Service (") + text("name").value_or(recordId) + u')';
    if (table == QLatin1StringView("locations"))
        return QStringLiteral("Location (") + text("name").value_or(recordId) + u')';
    if (table == QLatin1StringView("suppliers"))
        return QStringLiteral("Supplier (") + text("name").value_or(recordId) + u')';
    if (table == QLatin1StringView("business_settings"))
        return QStringLiteral("Business Settings");
    if (table == QLatin1StringView("sync_queue"))
        return QStringLiteral("Sent Changes");
    if (table == QLatin1StringView("marketplace_checkout"))
        return QStringLiteral("Order Checkout (") + text("order_num").value_or(recordId) + u')';
    return table + QStringLiteral(" (") + action + u')';
}

SyncPush::SyncPush(AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_request(database)
{}

void SyncPush::forgetSession()
{
    delete m_retryAlarm.data();
    m_failedPasses = 0;
    if (m_lastPushFailed) {
        m_lastPushFailed = false;
        Q_EMIT lastPushFailedChanged();
    }
}

void SyncPush::addFailure(const SyncFailureItem &item)
{
    m_failures.append(item);
    Q_EMIT failuresChanged();
}

QCoro::Task<bool> SyncPush::run()
{
    auto alive = guard(this);
    if (!m_nextPass)
        m_nextPass = std::make_shared<SyncRun>();
    const std::shared_ptr<SyncRun> pass = m_nextPass;
    if (!m_running)
        runDetached(runPasses(), QStringLiteral("Failed to process sync queue"));
    QFuture<bool> outcome = pass->future;
    const bool result = co_await outcome;
    co_return alive ? result : false;
}

QCoro::Task<> SyncPush::runPasses()
{
    auto alive = guard(this);
    m_running = true;
    while (m_nextPass) {
        const std::shared_ptr<SyncRun> pass = std::exchange(m_nextPass, nullptr);
        bool result = false;
        m_passIncomplete = false;
        bool threw = false;
        try {
            result = co_await onePass();
        } catch (const std::exception &e) {
            threw = true;
            qDebug().noquote() << QStringLiteral("Failed to process sync queue: ") + QString::fromUtf8(e.what());
        }
        if (!alive)
            co_return;
        afterPass(threw || m_passIncomplete);
        pass->finish(result);
        Q_EMIT passFinished();
    }
    m_running = false;
}

std::chrono::milliseconds SyncPush::retryDelay(int failedPasses)
{
    constexpr std::chrono::milliseconds first = std::chrono::seconds(5);
    constexpr std::chrono::milliseconds longest = std::chrono::minutes(5);
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failedPasses && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

void SyncPush::afterPass(bool incomplete)
{
    if (!SessionManager::isLoggedIn()) {
        // Nothing was tried: the state of the last session's pass says
        // nothing about the next one.
        incomplete = false;
    }
    if (m_lastPushFailed != incomplete) {
        m_lastPushFailed = incomplete;
        Q_EMIT lastPushFailedChanged();
    }
    Q_EMIT passEnded();
    if (!incomplete) {
        m_failedPasses = 0;
        delete m_retryAlarm.data();
        return;
    }
    ++m_failedPasses;
    if (!m_automaticRetries || m_retryAlarm)
        return;
    // Rows that could not go out now are tried again without waiting for a
    // new change or a change of connectivity.
    ClockAlarm *alarm = Clock::instance().startAlarm(retryDelay(m_failedPasses), this);
    m_retryAlarm = alarm;
    connect(alarm, &ClockAlarm::rang, this, [this, alarm] {
        m_retryAlarm = nullptr;
        alarm->deleteLater();
        start();
    });
}

void SyncPush::start()
{
    runDetached(
        [](QPointer<SyncPush> self) -> QCoro::Task<> {
            if (self)
                co_await self->run();
        }(this),
        QStringLiteral("Failed to process sync queue"));
}

Payload SyncPush::cleanForSend(const QString &targetTable, const QString &action, const Payload &stored)
{
    return PushQueue::cleanForSend(targetTable, action, stored);
}

QCoro::Task<bool> SyncPush::onePass()
{
    if (!SessionManager::isLoggedIn()) {
        qDebug() << "Skipping processSyncQueue: User is not logged in.";
        co_return true;
    }
    auto alive = guard(this);
    m_failures.clear();
    Q_EMIT failuresChanged();
    // Cleared before the queue is read: a row withdrawn from now on is
    // either missing from what is read or skipped below.
    m_withdrawnRows.clear();
    m_sentRows.clear();

    // The engine may go while the store answers (its owner closed it): the
    // store is read through a copy of its pointer, and nothing more is done.
    AppDatabase *database = m_database;
    const PushQueue::Snapshot queue = co_await PushQueue::read(*database);
    if (!alive)
        co_return false;

    PushAnswers answers(database);
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await pushRows(queue.rows, queue.owners, answers);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        try {
            co_await answers.settle();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (alive)
        m_sentRows.clear();
    if (failure && alive) {
        // Bookkeeping of the queue failed (an accepted row's removal, as a
        // rule): the pass did not complete, and says so like a refused row.
        QString error = QStringLiteral("Unknown error");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {}
        addFailure({QStringLiteral("sync_queue"),
                    QStringLiteral("DELETE"),
                    QString(),
                    QStringLiteral("Sent changes could not be removed from the queue: ") + error,
                    {}});
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return alive ? result : false;
}

bool SyncPush::withdrawQueuedRows(const QList<qint64> &ids)
{
    for (const qint64 id : ids) {
        if (m_sentRows.contains(id))
            return false;
    }
    for (const qint64 id : ids)
        m_withdrawnRows.insert(id);
    return true;
}

QCoro::Task<bool> SyncPush::waitsForHeldCreation(const LocalSyncQueueItem &row, const HeldRecords &held)
{
    if (held.creations.isEmpty())
        co_return false;
    if (row.targetTable == QLatin1StringView("marketplace_checkout")) {
        // A sale names its branch, customer and products in its stored rows.
        const std::optional<OrderedJson> body = co_await m_request.checkoutBody(row.recordId);
        co_return body ? held.namesHeldCreation(QJsonDocument::fromJson(body->toJson()).object()) : false;
    }
    co_return held.namesHeldCreation(QJsonDocument::fromJson(row.payload.toUtf8()).object());
}

QCoro::Task<bool> SyncPush::pushRows(const QList<LocalSyncQueueItem> &rows,
                                     const QHash<qint64, SyncQueueOwners::Owner> &owners, PushAnswers &answers)
{
    auto alive = guard(this);
    bool result = true;
    HeldRecords held;
    for (const LocalSyncQueueItem &row : rows) {
        if (!alive)
            co_return false;
        // Read afresh for each row: a sign-out or a switch during the pass
        // must not let the next row go out under the new token.
        if (!SessionManager::isLoggedIn())
            co_return false;
        if (const auto owner = owners.find(row.id); owner != owners.end()) {
            if (owner->businessId && *owner->businessId != SessionManager::getBusinessId())
                continue;
            if (owner->userId && *owner->userId != SessionManager::getUserId())
                continue;
            if (owner->isSetAside()) {
                // Waiting for a person: the later rows of its record wait behind it.
                held.hold(row);
                result = false;
                continue;
            }
        }
        if (held.holds(row) || co_await waitsForHeldCreation(row, held)) {
            held.hold(row);
            result = false;
            continue;
        }
        if (!alive)
            co_return false;

        if (m_withdrawnRows.contains(row.id))
            continue;
        m_sentRows.insert(row.id);

        Payload cleaned;
        SendOutcome outcome;
        m_request.pickSession();
        try {
            cleaned = PushQueue::cleanForSend(row.targetTable, row.action, Payload::fromJson(row.payload.toUtf8()));
            outcome = co_await m_request.send(row, cleaned);
        } catch (const SessionChanged &e) {
            // Uploads and reads before a request can take a while; a switch
            // or a new business meanwhile must not send the row under the
            // new token. It goes out with its own session's next push.
            qDebug().noquote()
                << QStringLiteral("Failed to sync queue item %1: %2").arg(row.id).arg(QString::fromUtf8(e.what()));
            co_return result;
        } catch (const CannotBeSent &e) {
            outcome = SendRules::refusedHere(QString::fromUtf8(e.what()));
        } catch (const NetworkError &e) {
            const QString error = QString::fromUtf8(e.what());
            qDebug().noquote() << QStringLiteral("Failed to sync queue item %1: Exception: %2").arg(row.id).arg(error);
            outcome = SendRules::notSent(error);
        } catch (const std::exception &e) {
            // Something on this side (a picture that would not upload, the
            // store): tried again later, without holding back other records.
            const QString error = QString::fromUtf8(e.what());
            qDebug().noquote() << QStringLiteral("Failed to sync queue item %1: Exception: %2").arg(row.id).arg(error);
            outcome = SendOutcome{};
            outcome.verdict = SendVerdict::Transient;
            outcome.error = error;
        }
        if (!alive)
            co_return false;

        if (outcome.orderMissing) {
            // Reported, then set aside: a sale that is gone from this device
            // can never be sent, and must not hold back every later change.
            outcome.verdict = SendVerdict::Refused;
            outcome.error = QStringLiteral("Order ") + row.recordId + QStringLiteral(" is missing on this device");
        }
        if (outcome.isAccepted()) {
            if (!outcome.note.isEmpty()) {
                qDebug().noquote() << outcome.note;
                Q_EMIT rowSettled(outcome.note);
            }
            co_await answers.accepted(row);
            continue;
        }

        result = false;
        const QString error = outcome.error.isEmpty() ? QStringLiteral("Unknown sync error") : outcome.error;
        const SyncFailureItem failure{row.targetTable, row.action, row.recordId, error, cleaned.toVariantMap()};
        addFailure(failure);
        // A reason of our own is logged; the backend's reply and message, which
        // can repeat what the row carried, only with the payload lines.
        qDebug().noquote() << QStringLiteral("Failed to sync queue item %1 (Action: %2, Table: %3, RecordId: %4)%5")
                                  .arg(row.id)
                                  .arg(row.action, row.targetTable, row.recordId,
                                       outcome.reply ? QString() : QStringLiteral(": ") + error);
        if (outcome.reply)
            qCDebug(lcPayload).noquote() << QStringLiteral("Queue item %1: server response: %2, error: %3")
                                                .arg(row.id)
                                                .arg(replyText(*outcome.reply), error);
        held.hold(row);
        switch (outcome.verdict) {
        case SendVerdict::Refused:
            co_await answers.refused(row.id, error);
            if (!alive)
                co_return false;
            Q_EMIT rowSetAside(failure.readableTitle(), error);
            break;
        case SendVerdict::Transient:
            m_passIncomplete = true;
            co_await answers.notSent(row.id);
            break;
        case SendVerdict::SessionEnded:
        case SendVerdict::Accepted:
            break;
        }
        if (outcome.endsPass || outcome.verdict == SendVerdict::SessionEnded)
            co_return false;
    }
    co_return result;
}

QCoro::Task<std::optional<OrderedJson>> SyncPush::checkoutBody(QString orderId, Payload details)
{
    co_return co_await m_request.checkoutBody(std::move(orderId), std::move(details));
}
