#include "sync/SyncPush.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/PayloadLog.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncApi.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <QCoroFuture>

using namespace syncutil;

namespace {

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
    SessionChanged()
        : std::runtime_error("The session changed while the change was being sent")
    {}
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

SyncPush::SyncPush(AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_database(database)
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
        result = co_await pushRows(rows, owners, unconfirmed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        try {
            co_await confirmAccepted(unconfirmed, Confirm::Wait);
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

// Sends the removal of the accepted rows to the store; with Wait, returns once
// every removal of the pass so far is committed. A failed removal is raised
// only after the newer one has been sent, so that no accepted row is left
// without its removal.
QCoro::Task<> SyncPush::confirmAccepted(UnconfirmedRows &rows, Confirm confirm)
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

QString recordKey(const QString &table, const QString &recordId) { return table + QChar(0x1f) + recordId; }

} // namespace

// Which rows of a pass wait: those behind a set-aside or failed row of the
// same record, and those naming a record whose creation waits.
struct SyncPush::HeldRecords
{
    QSet<QString> records;
    QSet<QString> creations;

    bool isEmpty() const { return records.isEmpty(); }
    bool holds(const LocalSyncQueueItem &row) const
    {
        return records.contains(recordKey(row.targetTable, row.recordId));
    }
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

QCoro::Task<bool> SyncPush::waitsForHeldCreation(const LocalSyncQueueItem &row, const HeldRecords &held)
{
    if (held.creations.isEmpty())
        co_return false;
    if (row.targetTable == QLatin1StringView("marketplace_checkout")) {
        // A sale names its branch, customer and products in its stored rows.
        const std::optional<OrderedJson> body = co_await checkoutBody(row.recordId);
        co_return body ? held.namesHeldCreation(QJsonDocument::fromJson(body->toJson()).object()) : false;
    }
    co_return held.namesHeldCreation(QJsonDocument::fromJson(row.payload.toUtf8()).object());
}

QCoro::Task<bool> SyncPush::pushRows(const QList<LocalSyncQueueItem> &rows,
                                     const QHash<qint64, SyncQueueOwners::Owner> &owners, UnconfirmedRows &unconfirmed)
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
        m_rowBusinessId = SessionManager::getBusinessId();
        m_rowUserId = SessionManager::getUserId();
        try {
            cleaned = cleanForSend(row.targetTable, row.action, Payload::fromJson(row.payload.toUtf8()));
            outcome = co_await send(row, cleaned);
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
            // Owner rows of sent rows are dropped by the next pass (queue ids
            // are never reused).
            const qint64 nowMs = Clock::instance().nowMs();
            if (unconfirmed.ids.isEmpty())
                unconfirmed.sinceMs = nowMs;
            unconfirmed.ids.append(row.id);
            if (!isKnownAgainByBackend(row))
                co_await confirmAccepted(unconfirmed, Confirm::Wait);
            else if (unconfirmed.ids.size() >= kUnconfirmedRowLimit
                     || nowMs - unconfirmed.sinceMs >= kUnconfirmedMsLimit)
                co_await confirmAccepted(unconfirmed, Confirm::Start);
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

QCoro::Task<SendOutcome> SyncPush::send(const LocalSyncQueueItem &row, Payload &cleaned)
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
        checkSession();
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
                if (entry.value(QStringLiteral("status")).toString() == QLatin1StringView("success")
                    && ((!id.isEmpty() && names.contains(id)) || (!key.isEmpty() && names.contains(key))))
                    return true;
            }
            return false;
        };
        const auto text = [&](const QJsonObject &reply) {
            return conversionError.isEmpty() ? ledgerRefusal(reply) : conversionError;
        };
        co_return judge(response, accepts, text);
    }

    if (target == QLatin1StringView("business_settings")) {
        if (!isUpdate)
            co_return SendRules::refusedHere(QStringLiteral("Unknown sync error"));
        checkSession();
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
        checkSession();
        co_return judge(co_await SyncApi::send("POST", SyncApi::endpointUrl(QStringLiteral("marketplace/checkout")),
                                               JsonBody(*body)));
    }

    if (target == QLatin1StringView("listings") && (isInsert || isUpdate))
        co_await uploadListingMedia(row.recordId, cleaned);

    QString endpoint = target;
    endpoint.replace(u'_', u'-');
    const QString recordUrl = SyncApi::endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(row.recordId);
    if (isInsert || isUpdate || isDelete)
        checkSession();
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

void SyncPush::checkSession() const
{
    if (!SessionManager::isLoggedIn() || SessionManager::getBusinessId() != m_rowBusinessId
        || SessionManager::getUserId() != m_rowUserId)
        throw SessionChanged();
}

QCoro::Task<> SyncPush::uploadListingMedia(QString listingId, Payload &cleaned)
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
                    checkSession();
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
        cleaned.set(QStringLiteral("media_urls"),
                    QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)));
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

QCoro::Task<std::optional<OrderedJson>> SyncPush::checkoutBody(QString orderId, Payload details)
{
    const auto order = co_await m_database->getFirst(m_database->orders().withId(orderId));
    if (!order)
        co_return std::nullopt;
    const auto &subTable = m_database->subOrders();
    const auto &itemTable = m_database->orderItems();
    const QList<LocalSubOrder> subOrders =
        co_await m_database->get(subTable.select().where(subTable.orderId == orderId));
    const QList<LocalOrderItem> items =
        co_await m_database->get(itemTable.select().where(itemTable.orderId == orderId));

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
