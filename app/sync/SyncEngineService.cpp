#include "sync/SyncEngineService.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/PayloadLog.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SendOutcome.h"
#include "sync/SyncApi.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>

#include <QCoroFuture>

using namespace syncutil;

namespace {

const QString kSuccess = QStringLiteral("success");

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(OrderedJson::encode(value));
}

QString replyText(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// Why the stock ledger refused an entry, the first that exists: the error of
// the first failed entry, of the first result in error, the reply's message,
// else a fixed text.
QString ledgerRefusal(const QJsonObject &reply)
{
    QString error;
    const QJsonArray failedEntries = reply.value(QStringLiteral("failed_entries")).toArray();
    const QJsonArray results = reply.value(QStringLiteral("results")).toArray();
    if (!failedEntries.isEmpty()) {
        const QJsonValue first = failedEntries.first().toObject().value(QStringLiteral("error"));
        if (!first.isUndefined() && !first.isNull())
            error = jsonText(first);
    } else if (!results.isEmpty()) {
        for (const QJsonValue &result : results) {
            const QJsonObject entry = result.toObject();
            if (entry.value(QStringLiteral("status")).toString() == QLatin1StringView("error")) {
                const QJsonValue text = entry.value(QStringLiteral("error"));
                if (!text.isUndefined() && !text.isNull())
                    error = jsonText(text);
                break;
            }
        }
    }
    if (error.isEmpty() && reply.contains(QStringLiteral("message")))
        error = jsonText(reply.value(QStringLiteral("message")));
    if (error.isEmpty())
        error = QStringLiteral("Failed to sync inventory ledger entry.");
    return error;
}

bool isBlankKeeping(const QString &targetTable)
{
    return targetTable == QLatin1StringView("business_settings") || targetTable == QLatin1StringView("locations");
}

QDateTime now()
{
    return Clock::instance().nowUtc().toLocalTime();
}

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

// The session changed between picking a row and one of its requests: the row
// stays queued for its own session.
struct SessionChanged : std::runtime_error
{
    SessionChanged() : std::runtime_error("The session changed while the change was being sent") {}
};

// A row that can never go out as it is, found on this side before any
// request: set aside with this text, like a refusal of the backend.
struct CannotBeSent : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// How many accepted rows of that kind may wait for one commit that removes
// them together, and for how long: what a crash could send again (these, and
// the previous group while its commit is under way).
constexpr int kUnconfirmedRowLimit = 500;
constexpr qint64 kUnconfirmedMsLimit = 2000;

} // namespace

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

namespace {
// Changes whenever the store file is made anew; each business's cursors
// remember the generation they were stored under.
const QString kStoreGeneration = QStringLiteral("sync_store_generation");
} // namespace

SyncEngineService::SyncEngineService(AppDatabase *database, PreferencesStore *preferences, QObject *parent)
    : SyncStatusSource(parent), m_database(database), m_preferences(preferences)
{
    // The counts the status shows follow every change of the queue.
    if (m_database) {
        connect(m_database, &AppDatabase::tablesChanged, this, [this](const QStringList &tables) {
            if (tables.contains(QStringLiteral("sync_queue")) || tables.contains(SyncQueueOwners::tableName))
                refreshQueueState();
        });
    }
    // A damaged store is replaced by an empty one: the cursors of every
    // business describe rows it no longer holds. A new generation makes each
    // business's next pull start from the beginning.
    if (m_database && m_preferences) {
        connect(m_database, &AppDatabase::damagedFileKeptAside, this, [this] {
            m_preferences->setValue(kStoreGeneration, QUuid::createUuid().toString(QUuid::WithoutBraces));
        });
    }
}

void SyncEngineService::initializeConnectivityListener()
{
    m_automaticPushes = true;
    // A sign-in (or a switch of business) sends what its owner left queued;
    // the counts follow the session too.
    // Queued: a sign-in announces its access token before its refresh token
    // is stored, and until then nobody counts as signed in.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this] {
        refreshQueueState();
        if (!SessionManager::isLoggedIn())
            return;
        runDetached([](QPointer<SyncEngineService> self) -> QCoro::Task<> {
            if (self)
                co_await self->processSyncQueue();
        }(this), QStringLiteral("Failed to process sync queue"));
    }, Qt::QueuedConnection);
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, this, [this] {
        delete m_retryAlarm.data();
        m_failedPasses = 0;
        if (m_lastPushFailed) {
            m_lastPushFailed = false;
            Q_EMIT queueStateChanged();
        }
        refreshQueueState();
    });
    refreshQueueState();
    auto *connectivity = Platform::find<Connectivity>();
    if (!connectivity)
        return;
    const auto onKinds = [this](const QList<ConnectionKind> &kinds) {
        if (!Connectivity::isOnline(kinds))
            return;
        qDebug() << "Network online detected. Triggering queue processing and remote sync...";
        runDetached([](QPointer<SyncEngineService> self) -> QCoro::Task<> {
            if (self)
                co_await self->processSyncQueue();
        }(this), QStringLiteral("Failed to process sync queue"));
        runDetached([](QPointer<SyncEngineService> self) -> QCoro::Task<> {
            if (self)
                co_await self->syncFromRemote();
        }(this), QStringLiteral("Failed to sync from remote"));
    };
    connect(connectivity, &Connectivity::changed, this, onKinds);

    // The current state, once, from the event loop: the caller finishes its
    // start-up first.
    QTimer::singleShot(0, this, [onKinds, connectivity = QPointer<Connectivity>(connectivity)] {
        if (connectivity)
            onKinds(connectivity->current());
    });
}

QString SyncEngineService::cursorKey(const QString &businessId, const QString &entityPath)
{
    return QStringLiteral("last_synced_") + businessId + u'_' + entityPath;
}

void SyncEngineService::addFailure(const SyncFailureItem &item)
{
    m_failures.append(item);
    Q_EMIT failuresChanged();
}

// ---------------------------------------------------------------- push

QCoro::Task<bool> SyncEngineService::processSyncQueue()
{
    auto alive = guard(this);
    if (!m_nextPass)
        m_nextPass = std::make_shared<PushPass>();
    const std::shared_ptr<PushPass> pass = m_nextPass;
    if (!m_pushRunning)
        runDetached(_runPushes(), QStringLiteral("Failed to process sync queue"));
    QFuture<bool> outcome = pass->future;
    const bool result = co_await outcome;
    co_return alive && result;
}

QCoro::Task<> SyncEngineService::_runPushes()
{
    auto alive = guard(this);
    m_pushRunning = true;
    while (m_nextPass) {
        const std::shared_ptr<PushPass> pass = std::exchange(m_nextPass, nullptr);
        bool result = false;
        m_passIncomplete = false;
        bool threw = false;
        try {
            result = co_await _pushPass();
        } catch (const std::exception &e) {
            threw = true;
            qDebug().noquote() << QStringLiteral("Failed to process sync queue: ") + QString::fromUtf8(e.what());
        }
        if (!alive)
            co_return;
        _afterPass(threw || m_passIncomplete);
        pass->finish(result);
        Q_EMIT pushPassFinished();
    }
    m_pushRunning = false;
}

std::chrono::milliseconds SyncEngineService::retryDelay(int failedPasses)
{
    constexpr std::chrono::milliseconds first = std::chrono::seconds(5);
    constexpr std::chrono::milliseconds longest = std::chrono::minutes(5);
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failedPasses && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

void SyncEngineService::_afterPass(bool incomplete)
{
    if (!SessionManager::isLoggedIn()) {
        // Nothing was tried: the state of the last session's pass says
        // nothing about the next one.
        incomplete = false;
    }
    if (m_lastPushFailed != incomplete) {
        m_lastPushFailed = incomplete;
        Q_EMIT queueStateChanged();
    }
    refreshQueueState();
    if (!incomplete) {
        m_failedPasses = 0;
        delete m_retryAlarm.data();
        return;
    }
    ++m_failedPasses;
    if (!m_automaticPushes || m_retryAlarm)
        return;
    // Rows that could not go out now are tried again without waiting for a
    // new change or a change of connectivity.
    ClockAlarm *alarm = Clock::instance().startAlarm(retryDelay(m_failedPasses), this);
    m_retryAlarm = alarm;
    connect(alarm, &ClockAlarm::rang, this, [this, alarm] {
        m_retryAlarm = nullptr;
        alarm->deleteLater();
        runDetached([](QPointer<SyncEngineService> self) -> QCoro::Task<> {
            if (self)
                co_await self->processSyncQueue();
        }(this), QStringLiteral("Failed to process sync queue"));
    });
}

QCoro::Task<SyncEngineService::QueueCounts> SyncEngineService::countQueue(AppDatabase *database, QString businessId,
                                                                          QString userId)
{
    QueueCounts counts;
    if (!database)
        co_return counts;
    // A count runs on its own and may outlive the store it was asked of.
    const QPointer<AppDatabase> store(database);
    const QList<LocalSyncQueueItem> rows = co_await database->get(database->syncQueue().inQueueOrder());
    if (!store)
        co_return counts;
    const QHash<qint64, SyncQueueOwners::Owner> owners = co_await SyncQueueOwners::all(*database);
    for (const LocalSyncQueueItem &row : rows) {
        const auto owner = owners.find(row.id);
        if (owner != owners.end()) {
            if (owner->businessId && *owner->businessId != businessId)
                continue;
            if (owner->userId && *owner->userId != userId)
                continue;
            if (owner->isSetAside()) {
                ++counts.needAttention;
                continue;
            }
        }
        ++counts.unsent;
    }
    co_return counts;
}

void SyncEngineService::refreshQueueState()
{
    // Counted only for an engine that runs on its own (the application's):
    // one made for a single task has no status to show.
    if (!m_automaticPushes)
        return;
    if (m_recountRunning) {
        m_recountAgain = true;
        return;
    }
    runDetached(_refreshQueueState(), QStringLiteral("Failed to count the change queue"));
}

QCoro::Task<> SyncEngineService::_refreshQueueState()
{
    auto alive = guard(this);
    m_recountRunning = true;
    do {
        m_recountAgain = false;
        QueueCounts counts;
        if (SessionManager::isLoggedIn()) {
            try {
                counts = co_await countQueue(m_database, SessionManager::getBusinessId(), SessionManager::getUserId());
            } catch (...) {
                if (alive)
                    m_recountRunning = false;
                throw;
            }
        }
        if (!alive)
            co_return;
        if (counts.unsent != m_queueCounts.unsent || counts.needAttention != m_queueCounts.needAttention) {
            m_queueCounts = counts;
            Q_EMIT queueStateChanged();
        }
    } while (m_recountAgain);
    m_recountRunning = false;
}

Payload SyncEngineService::cleanForSend(const QString &targetTable, const QString &action, const Payload &stored)
{
    const bool keepNulls = action == QLatin1StringView("UPDATE");
    const bool keepBlanks = isBlankKeeping(targetTable);
    Payload cleaned;
    for (const auto &[key, value] : stored.entries()) {
        QJsonValue sent = value;
        if (value.isString()) {
            const QString text = value.toString();
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty() && !keepBlanks)
                sent = QJsonValue(QJsonValue::Null);
            else if (trimmed.size() != text.size())
                sent = QJsonValue(trimmed);
        }
        if (sent.isNull() && !keepNulls)
            continue;
        cleaned.set(key, sent);
    }
    return cleaned;
}

QCoro::Task<bool> SyncEngineService::_pushPass()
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
    co_await SyncQueueOwners::ensureTable(*database);
    co_await SyncQueueOwners::forgetSent(*database);
    const QList<LocalSyncQueueItem> rows = co_await database->get(database->syncQueue().inQueueOrder());
    const QHash<qint64, SyncQueueOwners::Owner> owners = co_await SyncQueueOwners::all(*database);
    if (!alive)
        co_return false;

    // Accepted rows still in the queue. The acknowledgement of every row
    // whose resending would change something on the backend (an update, a
    // delete, an action, a listing) is committed before the next row goes
    // out, so a crash can only send again what the backend knows by its id.
    // Those rows are removed together, one commit for many instead of one
    // disk flush per row; their commit goes on while the next rows are sent
    // (a crash meanwhile sends again only rows the backend knows), and every
    // removal has been committed before the pass ends.
    UnconfirmedRows unconfirmed;
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await _pushRows(rows, owners, unconfirmed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        try {
            co_await _confirmAccepted(unconfirmed, Confirm::Wait);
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
        } catch (...) {
        }
        addFailure({QStringLiteral("sync_queue"), QStringLiteral("DELETE"), QString(),
                    QStringLiteral("Sent changes could not be removed from the queue: ") + error, {}});
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return alive && result;
}

bool SyncEngineService::withdrawQueuedRows(const QList<qint64> &ids)
{
    for (const qint64 id : ids) {
        if (m_sentRows.contains(id))
            return false;
    }
    for (const qint64 id : ids)
        m_withdrawnRows.insert(id);
    return true;
}

// Sends the removal of the accepted rows to the store; with Wait, returns once
// every removal of the pass so far is committed. A failed removal is raised
// only after the newer one has been sent, so that no accepted row is left
// without its removal.
QCoro::Task<> SyncEngineService::_confirmAccepted(UnconfirmedRows &rows, Confirm confirm)
{
    std::optional<QCoro::Task<int>> previous;
    if (!rows.ids.isEmpty()) {
        const QList<qint64> ids = std::exchange(rows.ids, {});
        const auto &queue = m_database->syncQueue();
        previous = std::exchange(rows.removing, m_database->deleteWhere(queue, queue.id.isIn(ids)));
    }
    std::exception_ptr failure;
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (confirm == Confirm::Wait && rows.removing) {
        try {
            co_await *std::exchange(rows.removing, std::nullopt);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// The records a queued row names by their id, by the table that creates them:
// a row naming a record whose creation waits (set aside, or not yet through)
// waits too, since the backend would refuse it for the missing record.
const QList<std::pair<QString, QString>> &namedRecordKeys()
{
    static const QList<std::pair<QString, QString>> keys{
            {QStringLiteral("listing_id"), QStringLiteral("listings")},
            {QStringLiteral("category_id"), QStringLiteral("categories")},
            {QStringLiteral("location_id"), QStringLiteral("locations")},
            {QStringLiteral("business_customer_id"), QStringLiteral("business_customers")},
    };
    return keys;
}

QString recordKey(const QString &table, const QString &recordId)
{
    return table + QChar(0x1f) + recordId;
}

} // namespace

// Which rows of a pass wait: those behind a set-aside or failed row of the
// same record, and those naming a record whose creation waits.
struct SyncEngineService::HeldRecords
{
    QSet<QString> records;
    QSet<QString> creations;

    bool isEmpty() const { return records.isEmpty(); }
    bool holds(const LocalSyncQueueItem &row) const { return records.contains(recordKey(row.targetTable, row.recordId)); }
    void hold(const LocalSyncQueueItem &row)
    {
        records.insert(recordKey(row.targetTable, row.recordId));
        if (row.action == QLatin1StringView("INSERT"))
            creations.insert(recordKey(row.targetTable, row.recordId));
    }
    bool namesHeldCreation(const QJsonObject &values) const
    {
        if (creations.isEmpty())
            return false;
        for (const auto &[key, table] : namedRecordKeys()) {
            const QJsonValue id = values.value(key);
            if (id.isString() && creations.contains(recordKey(table, id.toString())))
                return true;
        }
        const QJsonArray lines = values.value(QStringLiteral("cart_items")).toArray();
        for (const QJsonValue &line : lines) {
            const QJsonValue id = line.toObject().value(QStringLiteral("listing_id"));
            if (id.isString() && creations.contains(recordKey(QStringLiteral("listings"), id.toString())))
                return true;
        }
        return false;
    }
};

QCoro::Task<bool> SyncEngineService::_waitsForHeldCreation(const LocalSyncQueueItem &row, const HeldRecords &held)
{
    if (held.creations.isEmpty())
        co_return false;
    if (row.targetTable == QLatin1StringView("marketplace_checkout")) {
        // A sale names its branch, customer and products in its stored rows.
        const std::optional<OrderedJson> body = co_await checkoutBody(row.recordId);
        co_return body && held.namesHeldCreation(QJsonDocument::fromJson(body->toJson()).object());
    }
    co_return held.namesHeldCreation(QJsonDocument::fromJson(row.payload.toUtf8()).object());
}

QCoro::Task<bool> SyncEngineService::_pushRows(const QList<LocalSyncQueueItem> &rows,
                                               const QHash<qint64, SyncQueueOwners::Owner> &owners,
                                               UnconfirmedRows &unconfirmed)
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
        if (held.holds(row) || co_await _waitsForHeldCreation(row, held)) {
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
        m_rowBusinessId = SessionManager::getBusinessId();
        m_rowUserId = SessionManager::getUserId();
        try {
            cleaned = cleanForSend(row.targetTable, row.action, Payload::fromJson(row.payload.toUtf8()));
            outcome = co_await _send(row, cleaned);
        } catch (const SessionChanged &e) {
            // Uploads and reads before a request can take a while; a switch
            // or a new business meanwhile must not send the row under the
            // new token. It goes out with its own session's next push.
            qDebug().noquote() << QStringLiteral("Failed to sync queue item %1: %2").arg(row.id).arg(QString::fromUtf8(e.what()));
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
            // Owner rows of sent rows are dropped by the next pass (queue ids
            // are never reused).
            const qint64 nowMs = Clock::instance().nowMs();
            if (unconfirmed.ids.isEmpty())
                unconfirmed.sinceMs = nowMs;
            unconfirmed.ids.append(row.id);
            if (!isKnownAgainByBackend(row))
                co_await _confirmAccepted(unconfirmed, Confirm::Wait);
            else if (unconfirmed.ids.size() >= kUnconfirmedRowLimit || nowMs - unconfirmed.sinceMs >= kUnconfirmedMsLimit)
                co_await _confirmAccepted(unconfirmed, Confirm::Start);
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
            co_await SyncQueueOwners::setAside(*m_database, row.id, error);
            if (!alive)
                co_return false;
            Q_EMIT rowSetAside(failure.readableTitle(), error);
            break;
        case SendVerdict::Transient:
            m_passIncomplete = true;
            co_await SyncQueueOwners::noteTry(*m_database, row.id);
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

QCoro::Task<SendOutcome> SyncEngineService::_send(const LocalSyncQueueItem &row, Payload &cleaned)
{
    const QString &target = row.targetTable;
    const QString &action = row.action;
    const bool isInsert = action == QLatin1StringView("INSERT");
    const bool isUpdate = action == QLatin1StringView("UPDATE");
    const bool isDelete = action == QLatin1StringView("DELETE");
    const auto judge = [&](const ApiResponse &response, const SendRules::Accepts &accepts = SendRules::saysSuccess,
                           const SendRules::RefusalText &text = {}) {
        return SendRules::judge(target, action, response, accepts, text);
    };

    if (target == QLatin1StringView("inventory_ledger")) {
        if (!isInsert)
            co_return SendRules::refusedHere(QStringLiteral("Unknown sync error"));
        // The entry goes out under its own id, so the backend's copy is
        // the same row when the pull brings it back.
        Payload entry = cleaned;
        if (!entry.contains(QStringLiteral("id")))
            entry.set(QStringLiteral("id"), row.recordId);
        _checkSession();
        const ApiResponse response = co_await SyncApi::sendLedger({entry});
        // Accepted only when the reply accounts for this entry with a success.
        const QSet<QString> names{row.recordId, cleaned.value(QStringLiteral("id")).toString(),
                                  cleaned.value(QStringLiteral("idempotency_key")).toString()};
        QString conversionError;
        const auto accepts = [&](const QJsonObject &reply) {
            if (!SendRules::saysSuccess(reply))
                return false;
            try {
                if (reply.contains(QStringLiteral("failed")) && readInteger(reply, QStringLiteral("failed")) != 0)
                    return false;
            } catch (const std::exception &e) {
                conversionError = QString::fromUtf8(e.what());
                return false;
            }
            for (const QJsonValue &result : reply.value(QStringLiteral("results")).toArray()) {
                const QJsonObject entry = result.toObject();
                const QString id = entry.value(QStringLiteral("id")).toString();
                const QString key = entry.value(QStringLiteral("idempotency_key")).toString();
                if (entry.value(QStringLiteral("status")).toString() == kSuccess
                    && ((!id.isEmpty() && names.contains(id)) || (!key.isEmpty() && names.contains(key))))
                    return true;
            }
            return false;
        };
        const auto text = [&](const QJsonObject &reply) { return conversionError.isEmpty() ? ledgerRefusal(reply) : conversionError; };
        co_return judge(response, accepts, text);
    }

    if (target == QLatin1StringView("business_settings")) {
        if (!isUpdate)
            co_return SendRules::refusedHere(QStringLiteral("Unknown sync error"));
        _checkSession();
        co_return judge(co_await SyncApi::send("PUT", AppConfig::apiUrl() + QStringLiteral("/business/settings"),
                                               JsonBody(cleaned.toOrderedJson())));
    }

    if (target == QLatin1StringView("marketplace_checkout")) {
        if (!isInsert)
            co_return SendRules::refusedHere(QStringLiteral("Unknown sync error"));
        const std::optional<OrderedJson> body = co_await checkoutBody(row.recordId, cleaned);
        if (!body) {
            SendOutcome missing;
            missing.orderMissing = true;
            co_return missing;
        }
        _checkSession();
        co_return judge(co_await SyncApi::send("POST", SyncApi::endpointUrl(QStringLiteral("marketplace/checkout")),
                                               JsonBody(*body)));
    }

    if (target == QLatin1StringView("listings") && (isInsert || isUpdate))
        co_await _uploadListingMedia(row.recordId, cleaned);

    QString endpoint = target;
    endpoint.replace(u'_', u'-');
    const QString recordUrl = SyncApi::endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(row.recordId);
    if (isInsert || isUpdate || isDelete)
        _checkSession();
    if (isInsert) {
        Payload body = cleaned;
        if (!body.contains(QStringLiteral("id")))
            body.set(QStringLiteral("id"), row.recordId);
        co_return judge(co_await SyncApi::send("POST", SyncApi::endpointUrl(endpoint), JsonBody(body.toOrderedJson())));
    }
    if (isUpdate)
        co_return judge(co_await SyncApi::send("PUT", recordUrl, JsonBody(cleaned.toOrderedJson())));
    if (isDelete)
        co_return judge(co_await SyncApi::send("DELETE", recordUrl));
    co_return SendRules::refusedHere(QStringLiteral("Unknown sync error"));
}

void SyncEngineService::_checkSession() const
{
    if (!SessionManager::isLoggedIn() || SessionManager::getBusinessId() != m_rowBusinessId
        || SessionManager::getUserId() != m_rowUserId)
        throw SessionChanged();
}

QCoro::Task<> SyncEngineService::_uploadListingMedia(QString listingId, Payload &cleaned)
{
    const QJsonValue media = cleaned.value(QStringLiteral("media_urls"));
    if (media.isUndefined() || media.isNull())
        co_return;
    try {
        QJsonArray entries;
        if (media.isArray()) {
            entries = media.toArray();
        } else {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(media.toString().toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                throw ReplyFormatError(error.errorString());
            if (!document.isArray())
                throw ReplyFormatError("\"media_urls\" is not a list");
            entries = document.array();
        }
        // A picture named in the media folder but gone from it can never be
        // uploaded, and its path means nothing to the backend: found before
        // anything is uploaded.
        for (const QJsonValue &entry : entries) {
            const QString text = entry.toString();
            if (text.startsWith(u'/') && !isLocalMediaFile(text) && namesMediaFolder(text))
                throw CannotBeSent(QStringLiteral("A picture of this listing is no longer on this device (%1)")
                                           .arg(QFileInfo(text).fileName())
                                           .toStdString());
        }
        QJsonArray sent;
        QHash<QString, QString> uploaded;
        for (const QJsonValue &entry : entries) {
            const QString text = entry.toString();
            // Only pictures this app keeps in its own media folder are read.
            if (text.startsWith(u'/') && isLocalMediaFile(text)) {
                if (!uploaded.contains(text)) {
                    _checkSession();
                    const std::optional<QString> url = co_await SyncApi::uploadMedia(text);
                    if (!url)
                        throw std::runtime_error(("Media upload failed for " + text).toStdString());
                    uploaded.insert(text, *url);
                }
                sent.append(uploaded.value(text));
            } else {
                sent.append(entry);
            }
        }
        if (uploaded.isEmpty())
            co_return;
        cleaned.set(QStringLiteral("media_urls"), QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)));
        // The stored row is read again inside the write: pictures added or
        // removed in the editor since this change was queued stay as they are.
        LocalRepository repository(m_database);
        co_await m_database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
            co_await repository.replaceUploadedMedia(tx, listingId, uploaded);
        });
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Failed to upload local media: ") + QString::fromUtf8(e.what());
        throw;
    }
}

QCoro::Task<std::optional<OrderedJson>> SyncEngineService::checkoutBody(QString orderId, Payload details)
{
    const auto order = co_await m_database->getFirst(m_database->orders().withId(orderId));
    if (!order)
        co_return std::nullopt;
    const auto &subTable = m_database->subOrders();
    const auto &itemTable = m_database->orderItems();
    const QList<LocalSubOrder> subOrders = co_await m_database->get(subTable.select().where(subTable.orderId == orderId));
    const QList<LocalOrderItem> items = co_await m_database->get(itemTable.select().where(itemTable.orderId == orderId));

    const auto orNull = [](const std::optional<QString> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    const LocalSubOrder *first = subOrders.isEmpty() ? nullptr : &subOrders.first();
    QList<OrderedJson> cartItems;
    for (const LocalOrderItem &item : items) {
        OrderedJson line;
        line.add(QStringLiteral("id"), item.id)
                .add(QStringLiteral("sub_order_id"), item.subOrderId)
                .add(QStringLiteral("listing_id"), item.listingId)
                .add(QStringLiteral("business_id"), item.businessId)
                .add(QStringLiteral("quantity"), item.quantity)
                .add(QStringLiteral("price"), item.price);
        for (const LocalSubOrder &subOrder : subOrders) {
            if (subOrder.id == item.subOrderId) {
                if (subOrder.affiliateCode)
                    line.add(QStringLiteral("affiliate_code"), *subOrder.affiliateCode);
                break;
            }
        }
        cartItems.append(line);
    }
    Payload vouchers;
    for (const LocalSubOrder &subOrder : subOrders) {
        if (subOrder.appliedVoucher)
            vouchers.set(subOrder.businessId, *subOrder.appliedVoucher);
    }
    OrderedJson body;
    body.add(QStringLiteral("id"), order->id)
            .add(QStringLiteral("order_num"), order->orderNum)
            .add(QStringLiteral("total_amount"), order->totalAmount)
            .add(QStringLiteral("status"), order->status)
            .add(QStringLiteral("payment_method"), orNull(order->paymentMethod))
            .add(QStringLiteral("payment_status"), orNull(order->paymentStatus))
            .add(QStringLiteral("checkout_currency"), order->checkoutCurrency.value_or(QStringLiteral("NGN")))
            .add(QStringLiteral("business_customer_id"), first ? orNull(first->businessCustomerId) : QJsonValue())
            .add(QStringLiteral("location_id"), first ? orNull(first->locationId) : QJsonValue())
            .add(QStringLiteral("pricing_mode"), first ? orNull(first->pricingMode) : QJsonValue(QStringLiteral("selling")))
            .add(QStringLiteral("is_pos"), true)
            .add(QStringLiteral("cart_items"), cartItems);
    // The rate the sale was taxed at, kept with its queued change: the
    // business's rate may have changed before the sale is sent.
    const QJsonValue vat = details.value(QStringLiteral("vat_percentage"));
    if (vat.isDouble())
        body.add(QStringLiteral("vat_percentage"), vat.toDouble());
    if (!vouchers.isEmpty())
        body.add(QStringLiteral("applied_vouchers"), vouchers.toOrderedJson());
    co_return body;
}

// ---------------------------------------------------------------- pull

namespace {

// The pull's mappers are tables: each pulled key, in the order it is read
// (the first malformed value is the one reported), with the reader that
// checks its kind and the field of the change set it fills.
template<class C>
struct PulledKey
{
    QString key;
    std::function<void(C &, const QJsonObject &, const QString &)> read;
};

template<class C, class Field, class Reader>
PulledKey<C> pulled(const char *key, Field C::*field, Reader reader)
{
    return {QString::fromLatin1(key),
            [field, reader](C &row, const QJsonObject &o, const QString &k) { row.*field = reader(o, k); }};
}

template<class C>
C mapRow(const QList<PulledKey<C>> &keys, const QJsonObject &o)
{
    C row;
    for (const PulledKey<C> &key : keys)
        key.read(row, o, key.key);
    return row;
}

// Readers of an optional value that stands in a default when it is absent
// or null.
template<class T>
auto orDefault(std::optional<T> (*read)(const QJsonObject &, const QString &), T fallback)
{
    return [read, fallback](const QJsonObject &o, const QString &key) { return read(o, key).value_or(fallback); };
}

auto textOr(const char *fallback)
{
    return orDefault<QString>(readOptionalText, QString::fromLatin1(fallback));
}

CategoriesCompanion mapCategory(const QJsonObject &o)
{
    using C = CategoriesCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("name", &C::name, readText),
            pulled("slug", &C::slug, readText),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

SubcategoriesCompanion mapSubcategory(const QJsonObject &o)
{
    using C = SubcategoriesCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("category_id", &C::categoryId, readText),
            pulled("name", &C::name, readText),
            pulled("slug", &C::slug, readText),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

ListingsCompanion mapListing(const QJsonObject &o)
{
    using C = ListingsCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("category_id", &C::categoryId, readOptionalText),
            pulled("subcategory_id", &C::subcategoryId, readOptionalText),
            pulled("global_category_id", &C::globalCategoryId, readOptionalText),
            pulled("global_subcategory_id", &C::globalSubcategoryId, readOptionalText),
            pulled("item_type", &C::itemType, readText),
            pulled("pricing_model", &C::pricingModel, readText),
            pulled("packages", &C::packages, readJsonText),
            pulled("name", &C::name, readText),
            pulled("model", &C::model, readOptionalText),
            pulled("brand", &C::brand, readOptionalText),
            pulled("description", &C::description, readOptionalText),
            pulled("barcode", &C::barcode, readOptionalText),
            pulled("cost_price", &C::costPrice, readOptionalReal),
            pulled("selling_price", &C::sellingPrice, readReal),
            pulled("wholesale_price", &C::wholesalePrice, readOptionalReal),
            pulled("affiliate_price", &C::affiliatePrice, readOptionalReal),
            pulled("duration_minutes", &C::durationMinutes, readOptionalInteger),
            pulled("service_location", &C::serviceLocation, readOptionalText),
            pulled("total_quantity_bought", &C::totalQuantityBought, orDefault<qint64>(readOptionalInteger, 0)),
            pulled("total_sold_so_far", &C::totalSoldSoFar, orDefault<qint64>(readOptionalInteger, 0)),
            pulled("is_public", &C::isPublic, orDefault(readOptionalBool, true)),
            pulled("approval_status", &C::approvalStatus,
                   [](const QJsonObject &json, const QString &key) { return std::optional(textOr("PENDING")(json, key)); }),
            pulled("rejection_reason", &C::rejectionReason, readOptionalText),
            pulled("media_urls", &C::mediaUrls, orDefault<QString>(readJsonText, QStringLiteral("[]"))),
            pulled("store_stocks", &C::storeStocks, readJsonText),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

LocationsCompanion mapLocation(const QJsonObject &o)
{
    using C = LocationsCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("name", &C::name, readText),
            pulled("address", &C::address, readOptionalText),
            pulled("phone", &C::phone, readOptionalText),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

StaffCompanion mapStaff(const QJsonObject &o)
{
    using C = StaffCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("user_id", &C::userId, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("role", &C::role, readText),
            pulled("permissions", &C::permissions, orDefault<QString>(readJsonText, QStringLiteral("[]"))),
            pulled("user_name", &C::userName, readOptionalText),
            pulled("user_email", &C::userEmail, readOptionalText),
            pulled("user_phone", &C::userPhone, readOptionalText),
            pulled("invite_status", &C::inviteStatus, textOr("PENDING")),
            pulled("is_active", &C::isActive, orDefault(readOptionalBool, true)),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

SuppliersCompanion mapSupplier(const QJsonObject &o)
{
    using C = SuppliersCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("supplier_business_id", &C::supplierBusinessId, readOptionalText),
            pulled("name", &C::name, readText),
            pulled("email", &C::email, readOptionalText),
            pulled("phone", &C::phone, readOptionalText),
            pulled("address", &C::address, readOptionalText),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

InventoryLedgerCompanion mapLedger(const QJsonObject &o)
{
    using C = InventoryLedgerCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("listing_id", &C::listingId, readText),
            pulled("supplier_id", &C::supplierId, readOptionalText),
            pulled("staff_id", &C::staffId, readOptionalText),
            pulled("quantity_delta", &C::quantityDelta, readInteger),
            pulled("unit_cost_price", &C::unitCostPrice, readOptionalReal),
            pulled("type", &C::type, readText),
            pulled("notes", &C::notes, readOptionalText),
            pulled("idempotency_key", &C::idempotencyKey, readOptionalText),
            pulled("created_at", &C::createdAt, readTime),
    };
    return mapRow(keys, o);
}

BusinessSettingsCompanion mapSettings(const QJsonObject &o)
{
    using C = BusinessSettingsCompanion;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("name", &C::name, readText),
            pulled("subdomain", &C::subdomain, readText),
            pulled("vat_percentage", &C::vatPercentage, readOptionalReal),
            pulled("fee_bearer", &C::feeBearer, readOptionalText),
            pulled("description", &C::description, readOptionalText),
            pulled("logo_url", &C::logoUrl, readOptionalText),
            pulled("banner_url", &C::bannerUrl, readOptionalText),
            pulled("default_currency", &C::defaultCurrency, readOptionalText),
            pulled("label_width_mm", &C::labelWidthMm, readOptionalReal),
            pulled("label_height_mm", &C::labelHeightMm, readOptionalReal),
            pulled("label_show_price", &C::labelShowPrice, readOptionalBool),
            pulled("label_show_name", &C::labelShowName, readOptionalBool),
            pulled("label_print_type", &C::labelPrintType, readOptionalText),
            // The voucher rules come with the settings: the counter applies
            // them offline. Absent, they mean what the backend's defaults mean.
            pulled("enable_vouchers", &C::enableVouchers, orDefault<bool>(readOptionalBool, false)),
            pulled("voucher_profit_spend_amount", &C::voucherProfitSpendAmount, readOptionalReal),
            pulled("voucher_reward_amount", &C::voucherRewardAmount, readOptionalReal),
            pulled("voucher_max_usage_percentage", &C::voucherMaxUsagePercentage,
                   orDefault<double>(readOptionalReal, 100.0)),
            pulled("created_at", &C::createdAt, readOptionalTime),
            pulled("updated_at", &C::updatedAt, readOptionalTime),
            pulled("deleted_at", &C::deletedAt, readOptionalTime),
    };
    return mapRow(keys, o);
}

LocalBusinessCustomer mapCustomer(const QJsonObject &o)
{
    using C = LocalBusinessCustomer;
    static const QList<PulledKey<C>> keys{
            pulled("id", &C::id, readText),
            pulled("business_id", &C::businessId, readText),
            pulled("user_id", &C::userId, orDefault<QString>(readOptionalText, QString())),
            pulled("name", &C::name, readText),
            pulled("email", &C::email, readOptionalText),
            pulled("phone_number", &C::phone, readOptionalText),
            pulled("address", &C::address, readOptionalText),
            pulled("total_spent", &C::totalSpent, orDefault(readOptionalReal, 0.0)),
            pulled("voucher_code", &C::voucherCode, readOptionalText),
            pulled("voucher_balance", &C::voucherBalance, orDefault<qint64>(readOptionalInteger, 0)),
            pulled("last_purchase_date", &C::lastPurchaseDate, readOptionalTime),
            pulled("created_at", &C::createdAt, readTime),
            pulled("updated_at", &C::updatedAt, readTime),
    };
    return mapRow(keys, o);
}

std::optional<QDateTime> localUpdatedAt(const QDateTime &value)
{
    return value;
}

std::optional<QDateTime> localUpdatedAt(const std::optional<QDateTime> &value)
{
    return value;
}

std::optional<QDateTime> slotTime(const storage::Value<QDateTime> &slot)
{
    return slot.isPresent() ? std::optional(slot.value()) : std::nullopt;
}

std::optional<QDateTime> slotTime(const storage::Value<std::optional<QDateTime>> &slot)
{
    return slot.isPresent() ? slot.value() : std::nullopt;
}

// Applies one delta list in the caller's transaction under the last-writer
// rule: a local row updated at the same instant or later stays.
//
// The local update times are read first, in a few queries. Then the list is
// mapped and written in slices: each slice's writes go to the database worker
// as one batch without waiting for it, so the worker writes one slice while
// the next is mapped. Any failure (a malformed element, a write) fails the
// whole transaction.
template<class T, class Mapper>
QCoro::Task<> applyDelta(storage::Transaction &tx, const T &table, const QString &entityPath, QJsonArray list,
                         const QString &businessId, Mapper mapper)
{
    using Changes = typename T::Changes;
    constexpr bool hasUpdatedAt = requires(typename T::Row row) { row.updatedAt; };

    // A row that names another business is not this store's to keep,
    // whatever the backend sent.
    if (!businessId.isEmpty()) {
        QJsonArray own;
        for (const QJsonValue &element : std::as_const(list)) {
            const QJsonValue owner = element.toObject().value(QStringLiteral("business_id"));
            if (owner.isString() && owner.toString() != businessId) {
                qDebug().noquote() << QStringLiteral("Ignoring a row of another business on %1").arg(entityPath);
                continue;
            }
            own.append(element);
        }
        list = own;
    }

    QStringList ids;
    ids.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (!element.isObject())
            throw ReplyFormatError("A changed row is not a JSON object");
        ids.append(readText(element.toObject(), QStringLiteral("id")));
    }
    // Which rows exist here, and when each was last updated.
    QHash<QString, std::optional<QDateTime>> local;
    {
        QStringList unique = ids;
        unique.removeDuplicates();
        constexpr qsizetype readChunk = 500;
        for (qsizetype start = 0; start < unique.size(); start += readChunk) {
            const auto rows = co_await tx.get(table.select().where(table.id.isIn(unique.mid(start, readChunk))));
            for (const auto &row : rows) {
                if constexpr (hasUpdatedAt)
                    local.insert(row.id, localUpdatedAt(row.updatedAt));
                else
                    local.insert(row.id, std::nullopt);
            }
        }
    }

    std::vector<QCoro::Task<>> writes;
    constexpr qsizetype slice = 1000;
    // A slice that fails to map ends the list, but the slices already handed
    // to the worker are waited for before the error goes on.
    std::exception_ptr failure;
    try {
        for (qsizetype start = 0; start < list.size(); start += slice) {
            QList<std::pair<QString, std::optional<Changes>>> entries; // none: deleted on the backend
            const qsizetype end = std::min(list.size(), start + slice);
            entries.reserve(end - start);
            for (qsizetype i = start; i < end; ++i) {
                const QJsonObject object = list.at(i).toObject();
                const QJsonValue deletedAt = object.value(QStringLiteral("deleted_at"));
                if (!deletedAt.isUndefined() && !deletedAt.isNull())
                    entries.append({ids.at(i), std::nullopt});
                else
                    entries.append({ids.at(i), mapper(object)});
            }
            // Started now, awaited below: the batch is built here and run by the
            // worker in order, behind the slices before it.
            writes.push_back(tx.batch([&](storage::Batch &batch) {
                for (const auto &[id, changes] : entries) {
                    if (!changes) {
                        batch.deleteWhere(table, table.id == id);
                        local.remove(id);
                        continue;
                    }
                    if constexpr (hasUpdatedAt) {
                        const std::optional<QDateTime> remote = slotTime(changes->updatedAt);
                        const auto found = local.constFind(id);
                        if (found != local.constEnd() && remote && *found && **found >= *remote) {
                            qDebug().noquote() << QStringLiteral("Conflict: keeping local version for %1 on %2 (local: %3, remote: %4)")
                                                          .arg(id, entityPath, (*found)->toString(Qt::ISODate),
                                                               remote->toLocalTime().toString(Qt::ISODate));
                            continue;
                        }
                        local.insert(id, remote);
                    } else {
                        local.insert(id, std::nullopt);
                    }
                    batch.insertOnConflictUpdate(table, *changes);
                }
            }));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    for (QCoro::Task<> &write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A stock movement made here reaches the backend with its id as its
// idempotency key; a backend that stores it under an id of its own sends it
// back naming that key. The local row is that same movement: it gives way to
// the backend's copy in the transaction that stores it, so it is never
// counted twice.
QCoro::Task<> dropLocalCopiesOfPulledEntries(storage::Transaction &tx, const InventoryLedgerTable &table,
                                             const QJsonArray &list)
{
    QStringList keys;
    for (const QJsonValue &element : list) {
        const QJsonObject entry = element.toObject();
        const QJsonValue key = entry.value(QStringLiteral("idempotency_key"));
        if (key.isString() && !key.toString().isEmpty() && key.toString() != entry.value(QStringLiteral("id")).toString())
            keys.append(key.toString());
    }
    constexpr qsizetype chunk = 500;
    for (qsizetype start = 0; start < keys.size(); start += chunk)
        co_await tx.deleteWhere(table, table.id.isIn(keys.mid(start, chunk)));
}

} // namespace

QCoro::Task<bool> SyncEngineService::syncFromRemoteAfterChange()
{
    // A pull already running may have read the backend before the caller's
    // change: it is waited for, and the caller gets one that starts after.
    if (const std::shared_ptr<PullRun> running = m_currentPull) {
        auto alive = guard(this);
        QFuture<bool> outcome = running->future;
        (void)co_await outcome;
        if (!alive)
            co_return false;
    }
    co_return co_await syncFromRemote(true);
}

QCoro::Task<bool> SyncEngineService::syncFromRemote(bool force)
{
    if (!SessionManager::isLoggedIn()) {
        qDebug() << "Skipping remote sync: User is not logged in.";
        co_return false;
    }
    auto alive = guard(this);
    while (m_currentPull) {
        const std::shared_ptr<PullRun> running = m_currentPull;
        const bool sameBusiness = running->businessId == SessionManager::getBusinessId();
        QFuture<bool> outcome = running->future;
        const bool result = co_await outcome;
        if (!alive)
            co_return false;
        if (sameBusiness)
            co_return result;
        // Asked for another business while the old one's pull ran: it runs
        // now, unless another caller has already started it.
        if (m_currentPull == running)
            m_currentPull.reset();
    }
    const auto run = std::make_shared<PullRun>();
    run->businessId = SessionManager::getBusinessId();
    m_currentPull = run;
    m_pullError.clear();
    bool result = false;
    try {
        result = co_await _pull(force, run->businessId);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error during syncFromRemote execution: ") + QString::fromUtf8(e.what());
        if (alive)
            notePullError(QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return false;
    if (!result && m_pullError.isEmpty())
        m_pullError = QStringLiteral("the latest changes could not be fetched.");
    // A pull that did not get everything (offline, a full disk) is tried
    // again at the next occasion, not only once its minute has passed.
    if (!result)
        m_lastSyncTime.reset();
    setSyncing(false);
    if (m_currentPull == run)
        m_currentPull.reset();
    run->finish(result);
    Q_EMIT pullFinished();
    co_return result;
}

QCoro::Task<bool> SyncEngineService::_pull(bool force, QString businessId)
{
    auto alive = guard(this);
    setSyncing(true);
    setProgress(0.0);
    setMessage(QStringLiteral("Syncing from server..."));

    const QDateTime started = now();
    if (!force && m_lastSyncTime && m_lastSyncTime->msecsTo(started) < 60'000) {
        qDebug().noquote() << QStringLiteral("Skipping syncFromRemote: rate limit active (last synced: %1)")
                                      .arg(m_lastSyncTime->toString(Qt::ISODate));
        setProgress(1.0);
        setMessage(QString());
        co_return true;
    }
    m_lastSyncTime = started;

    const auto switched = [businessId] { return SessionManager::getBusinessId() != businessId; };
    static const QStringList entities{QStringLiteral("categories"), QStringLiteral("subcategories"),
                                      QStringLiteral("listings"),   QStringLiteral("locations"),
                                      QStringLiteral("staff"),      QStringLiteral("suppliers"),
                                      QStringLiteral("inventory/ledger"), QStringLiteral("business/settings/sync")};
    forgetCursorsOfAnotherStore(businessId, entities);
    bool ok = true;
    int step = 0;
    for (int i = 0; i < entities.size(); ++i) {
        ok = co_await syncEntity(entities[i], businessId) && ok;
        if (!alive)
            co_return false;
        if (switched()) {
            qDebug() << "Ending syncFromRemote: the business changed during the pull";
            co_return false;
        }
        ++step;
        setProgress(step / 9.0);
        if (i == 6) {
            ++step;
            setProgress(step / 9.0);
        }
    }
    try {
        ok = co_await _pullCustomers(businessId) && ok;
        if (!alive)
            co_return false;
        if (switched())
            co_return false;
        ok = co_await _pullSales(businessId) && ok;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error during syncFromRemote execution: ") + QString::fromUtf8(e.what());
        if (alive)
            notePullError(QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return ok;
}

void SyncEngineService::notePullError(const QString &error)
{
    if (m_pullError.isEmpty())
        m_pullError = error;
}

void SyncEngineService::forgetCursorsOfAnotherStore(const QString &businessId, const QStringList &entities)
{
    if (!m_preferences)
        return;
    const QString generation = m_preferences->value(kStoreGeneration).toString();
    const QString key = cursorKey(businessId, QStringLiteral("store"));
    if (m_preferences->value(key).toString() == generation)
        return;
    // Cursors stored under an earlier store would skip every row this one has
    // never seen.
    for (const QString &entity : entities)
        m_preferences->remove(cursorKey(businessId, entity));
    m_preferences->setValue(key, generation);
}

static QString cursorNoLaterThanNow(const QString &syncedAt, const std::optional<QDateTime> &serverDate)
{
    // A cursor in the future would hide every change made until then. The
    // server's own clock bounds it (its Date header has whole seconds);
    // without it, this device's clock with some slack.
    const std::optional<QDateTime> cursor = parseServerTime(syncedAt);
    const QDateTime latest = serverDate ? serverDate->addSecs(1) : now().addSecs(5 * 60);
    if (!cursor || *cursor <= latest)
        return syncedAt;
    qDebug().noquote() << QStringLiteral("A pull cursor in the future (%1) is kept at %2")
                                  .arg(syncedAt, latest.toUTC().toString(Qt::ISODateWithMs));
    return latest.toUTC().toString(Qt::ISODateWithMs);
}

QCoro::Task<bool> SyncEngineService::syncEntity(QString entityPath, QString businessId)
{
    const QString key = cursorKey(businessId, entityPath);
    const QVariant stored = m_preferences ? m_preferences->value(key) : QVariant();
    const std::optional<QString> cursor = stored.isValid() ? std::optional(stored.toString()) : std::nullopt;
    // The engine may go while a reply is awaited (a sign-out, a new store).
    auto alive = guard(this);
    try {
        std::optional<QDateTime> serverDate;
        const QJsonObject reply = co_await SyncApi::getDelta(entityPath, cursor, &serverDate);
        if (!alive)
            co_return false;
        qCDebug(lcPayload).noquote() << QStringLiteral("Delta of %1: %2").arg(entityPath, replyText(reply).left(2000));
        const QJsonValue data = reply.value(QStringLiteral("data"));
        if (reply.value(QStringLiteral("status")).toString() != kSuccess || data.isUndefined()) {
            const QJsonValue message = reply.value(QStringLiteral("message"));
            const QString error = message.isUndefined() ? QStringLiteral("Unknown error") : jsonText(message);
            qDebug().noquote() << QStringLiteral("Failed to sync ") + entityPath;
            qCDebug(lcPayload).noquote() << QStringLiteral("Failed to sync %1: %2").arg(entityPath, error);
            notePullError(error);
            co_return false;
        }
        if (!data.isArray())
            throw ReplyFormatError("\"data\" is not a list");
        // The store must not take another business's rows.
        if (SessionManager::getBusinessId() != businessId)
            co_return false;
        const QJsonArray list = data.toArray();
        co_await applyDeltaList(entityPath, list, businessId);
        if (!alive)
            co_return false;
        // Stored only after the commit, and only for a list that held rows.
        const QJsonValue syncedAt = reply.value(QStringLiteral("synced_at"));
        if (!list.isEmpty() && syncedAt.isString() && m_preferences)
            m_preferences->setValue(key, cursorNoLaterThanNow(syncedAt.toString(), serverDate));
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error syncing entity ") + entityPath + QStringLiteral(": ")
                        + QString::fromUtf8(e.what());
        if (alive)
            notePullError(QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<> SyncEngineService::applyDeltaList(QString entityPath, QJsonArray list, QString businessId)
{
    AppDatabase *db = m_database;
    co_await db->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        if (entityPath == QLatin1StringView("categories"))
            co_await applyDelta(tx, db->categories(), entityPath, list, businessId, mapCategory);
        else if (entityPath == QLatin1StringView("subcategories"))
            co_await applyDelta(tx, db->subcategories(), entityPath, list, businessId, mapSubcategory);
        else if (entityPath == QLatin1StringView("listings"))
            co_await applyDelta(tx, db->listings(), entityPath, list, businessId, mapListing);
        else if (entityPath == QLatin1StringView("locations"))
            co_await applyDelta(tx, db->locations(), entityPath, list, businessId, mapLocation);
        else if (entityPath == QLatin1StringView("staff"))
            co_await applyDelta(tx, db->staff(), entityPath, list, businessId, mapStaff);
        else if (entityPath == QLatin1StringView("suppliers"))
            co_await applyDelta(tx, db->suppliers(), entityPath, list, businessId, mapSupplier);
        else if (entityPath == QLatin1StringView("inventory/ledger")) {
            co_await dropLocalCopiesOfPulledEntries(tx, db->inventoryLedger(), list);
            co_await applyDelta(tx, db->inventoryLedger(), entityPath, list, businessId, mapLedger);
        }
        else if (entityPath == QLatin1StringView("business/settings/sync"))
            co_await applyDelta(tx, db->businessSettings(), entityPath, list, businessId, mapSettings);
        else
            throw ReplyFormatError(("No table is pulled from " + entityPath));
    });
}

QCoro::Task<bool> SyncEngineService::_pullCustomers(QString businessId)
{
    const ApiResponse response = co_await SyncApi::send("GET", AppConfig::apiUrl() + QStringLiteral("/business-customers"));
    if (response.statusCode != 200)
        co_return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ReplyFormatError(error.errorString());
    QJsonArray list;
    if (document.isArray()) {
        list = document.array();
    } else {
        const QJsonValue data = document.object().value(QStringLiteral("data"));
        if (!data.isUndefined() && !data.isNull()) {
            if (!data.isArray())
                throw ReplyFormatError("\"data\" is not a list");
            list = data.toArray();
        }
    }
    QList<LocalBusinessCustomer> rows;
    for (const QJsonValue &element : list)
        rows.append(mapCustomer(element.toObject()));
    if (SessionManager::getBusinessId() != businessId)
        co_return false;
    co_await LocalRepository(m_database).storeServerCustomers(rows);
    co_return true;
}

QCoro::Task<bool> SyncEngineService::_pullSales(QString businessId)
{
    const QDateTime cutoff = now().addSecs(-2'592'000);
    const ApiResponse response = co_await SyncApi::send(
            "GET", AppConfig::apiUrl() + QStringLiteral("/business-orders/sales?limit=1000&start_date=")
            + QString::fromLatin1(QUrl::toPercentEncoding(wireTime(cutoff))));
    if (response.statusCode != 200)
        co_return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ReplyFormatError(error.errorString());
    const QJsonArray elements =
            document.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("items")).toArray();
    QList<LocalOrder> orders;
    QList<LocalSubOrder> subOrders;
    QList<LocalOrderItem> items;
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        if (element.contains(QStringLiteral("order"))) {
            const QJsonObject o = element.value(QStringLiteral("order")).toObject();
            LocalOrder order;
            order.id = readText(o, QStringLiteral("id"));
            order.orderNum = readOptionalText(o, QStringLiteral("order_num")).value_or(QString());
            order.userId = readOptionalText(o, QStringLiteral("user_id")).value_or(QString());
            order.totalAmount = readWhole(o, QStringLiteral("total_amount"));
            order.status = readText(o, QStringLiteral("status"));
            order.paymentMethod = readOptionalText(o, QStringLiteral("payment_method")).value_or(QStringLiteral("UNKNOWN"));
            order.paymentStatus = readOptionalText(o, QStringLiteral("payment_status")).value_or(QStringLiteral("PENDING"));
            order.createdAt = readTime(o, QStringLiteral("created_at"));
            orders.append(order);
        }
        LocalSubOrder subOrder;
        subOrder.id = readText(element, QStringLiteral("id"));
        subOrder.orderId = readText(element, QStringLiteral("order_id"));
        subOrder.businessId = businessId;
        subOrder.orderNum = readOptionalText(element, QStringLiteral("order_num")).value_or(QString());
        subOrder.status = readText(element, QStringLiteral("status"));
        subOrder.subtotal = readWhole(element, QStringLiteral("subtotal"));
        subOrder.businessCustomerId = readOptionalText(element, QStringLiteral("business_customer_id"));
        subOrder.appliedVoucher = readOptionalText(element, QStringLiteral("applied_voucher"));
        subOrder.affiliateCode = readOptionalText(element, QStringLiteral("affiliate_code"));
        subOrder.createdAt = readTime(element, QStringLiteral("created_at"));
        subOrders.append(subOrder);
        for (const QJsonValue &lineValue : element.value(QStringLiteral("items")).toArray()) {
            const QJsonObject line = lineValue.toObject();
            LocalOrderItem item;
            item.id = readText(line, QStringLiteral("id"));
            item.orderId = subOrder.orderId;
            item.subOrderId = readText(line, QStringLiteral("sub_order_id"));
            item.listingId = readText(line, QStringLiteral("listing_id"));
            item.businessId = businessId;
            item.name = readOptionalText(line, QStringLiteral("package_name")).value_or(QStringLiteral("Item"));
            item.price = readWhole(line, QStringLiteral("unit_price"));
            item.quantity = readWhole(line, QStringLiteral("quantity"));
            item.createdAt = subOrder.createdAt;
            items.append(item);
        }
    }
    if (SessionManager::getBusinessId() != businessId)
        co_return false;
    // A sale this device still has to send (queued or set aside) keeps its own
    // figures: replaced by the server's, the push would send those instead.
    QSet<QString> unsent;
    {
        QStringList pulledOrders;
        for (const LocalSubOrder &subOrder : std::as_const(subOrders))
            pulledOrders.append(subOrder.orderId);
        const auto &local = m_database->orders();
        const auto &queue = m_database->syncQueue();
        constexpr qsizetype readChunk = 500;
        for (qsizetype start = 0; start < pulledOrders.size(); start += readChunk) {
            const auto rows = co_await m_database->get(local.select().where(
                    local.id.isIn(pulledOrders.mid(start, readChunk)) && local.id.isInColumn(queue.recordId)));
            for (const LocalOrder &row : rows)
                unsent.insert(row.id);
        }
    }
    co_await m_database->batch([&](storage::Batch &batch) {
        for (const LocalOrder &order : orders) {
            if (!unsent.contains(order.id))
                batch.insertOrReplace(m_database->orders(), order);
        }
        for (const LocalSubOrder &subOrder : subOrders) {
            if (!unsent.contains(subOrder.orderId))
                batch.insertOrReplace(m_database->subOrders(), subOrder);
        }
        for (const LocalOrderItem &item : items) {
            if (!unsent.contains(item.orderId))
                batch.insertOrReplace(m_database->orderItems(), item);
        }
    });
    // A sale still waiting in the change queue is kept whatever its age.
    co_await m_database->orders().deleteSalesCreatedBefore(*m_database, cutoff);
    co_return true;
}
