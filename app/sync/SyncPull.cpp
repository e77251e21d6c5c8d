#include "sync/SyncPull.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/PayloadLog.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "platform/PreferencesStore.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/RowShape.h"
#include "sync/SyncApi.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <functional>

#include <QCoroFuture>

using namespace syncutil;

namespace {

// Changes whenever the store file is made anew; each business's cursors
// remember the generation they were stored under.
const QString kStoreGeneration = QStringLiteral("sync_store_generation");

QDateTime now() { return Clock::instance().nowUtc().toLocalTime(); }

std::optional<QDateTime> localUpdatedAt(const QDateTime &value) { return value; }

std::optional<QDateTime> localUpdatedAt(const std::optional<QDateTime> &value) { return value; }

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
QCoro::Task<> applyDelta(storage::Transaction &tx, const T &table, QString entityPath, QJsonArray list,
                         QString businessId, Mapper mapper)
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
                            qDebug().noquote()
                                << QStringLiteral(
                                       "Conflict: keeping local version for %1 on %2 (local: %3, remote: %4)")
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
        if (key.isString() && !key.toString().isEmpty()
            && key.toString() != entry.value(QStringLiteral("id")).toString())
            keys.append(key.toString());
    }
    constexpr qsizetype chunk = 500;
    for (qsizetype start = 0; start < keys.size(); start += chunk)
        co_await tx.deleteWhere(table, table.id.isIn(keys.mid(start, chunk)));
}

// The body of a request for a whole list, when the backend answered it with
// 200; nothing for any other status. A body that is not JSON raises.
std::optional<QJsonDocument> answeredBody(const ApiResponse &response)
{
    if (response.statusCode != 200)
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ReplyFormatError(error.errorString());
    return document;
}

using Rule = RowShape::Rule;

// One entity pulled by its changes since a cursor: where it comes from, and
// how its list is stored in the caller's transaction.
struct PulledEntity
{
    QString path;
    std::function<QCoro::Task<>(storage::Transaction &, QJsonArray, QString)> apply;
};

template<class T>
PulledEntity pulledEntity(const char *path, const T &table, const QList<Rule> &rules)
{
    auto shape = std::make_shared<const RowShape>(table, rules);
    const QString entityPath = QString::fromLatin1(path);
    const auto map = [&table, shape](const QJsonObject &o) {
        return shape->template read<typename T::Changes>(table, o);
    };
    return {entityPath, [&table, entityPath, map](storage::Transaction &tx, QJsonArray list, QString businessId) {
                return applyDelta(tx, table, entityPath, std::move(list), std::move(businessId), map);
            }};
}

// The entities in pull order, each with what its table needs beyond a plain
// copy of its columns.
const QList<PulledEntity> &pulledEntities()
{
    static const QList<PulledEntity> entities{
        pulledEntity("categories", CategoriesTable::instance(), {}),
        pulledEntity("subcategories", SubcategoriesTable::instance(), {}),
        pulledEntity("listings", ListingsTable::instance(), {Rule("media_urls").absentAs(QStringLiteral("[]"))}),
        pulledEntity("locations", LocationsTable::instance(), {}),
        pulledEntity("staff", StaffTable::instance(), {Rule("permissions").absentAs(QStringLiteral("[]"))}),
        pulledEntity("suppliers", SuppliersTable::instance(), {}),
        pulledEntity("inventory/ledger", InventoryLedgerTable::instance(), {Rule("reason_code").leftOut()}),
        // The voucher rules come with the settings: the counter applies
        // them offline. Absent, they mean what the backend's defaults mean.
        pulledEntity("business/settings/sync", BusinessSettingsTable::instance(),
                     {Rule("enable_vouchers").absentAs(false), Rule("voucher_max_usage_percentage").absentAs(100.0)}),
    };
    return entities;
}

// The business's customers, written whole from the backend's list.
const RowShape &customerRows()
{
    static const RowShape shape(BusinessCustomersTable::instance(),
                                {Rule("user_id").absentAs(QString()), Rule("phone").from("phone_number")});
    return shape;
}

// The sales window: each element is a sub-order of this business, with its
// order under "order" and its lines under "items". Amounts and quantities
// are minor units and counts, read as whole numbers. The columns a sale made
// here adds (the order's currency, the sub-order's pricing mode and branch)
// are not in the reply: the row is replaced, so they become null.
const QString kSaleOrder = QStringLiteral("order");
const QString kSaleLines = QStringLiteral("items");

const RowShape &saleOrderRows()
{
    static const RowShape shape(
        OrdersTable::instance(),
        {Rule("user_id").absentAs(QString()), Rule("order_num").absentAs(QString()), Rule("total_amount").whole(),
         Rule("payment_method").absentAs(QStringLiteral("UNKNOWN")),
         Rule("payment_status").absentAs(QStringLiteral("PENDING")), Rule("checkout_currency").leftOut()});
    return shape;
}

const RowShape &subOrderRows()
{
    static const RowShape shape(SubOrdersTable::instance(),
                                {Rule("business_id").given(), Rule("order_num").absentAs(QString()),
                                 Rule("subtotal").whole(), Rule("pricing_mode").leftOut(),
                                 Rule("location_id").leftOut()});
    return shape;
}

const RowShape &saleLineRows()
{
    static const RowShape shape(OrderItemsTable::instance(),
                                {Rule("order_id").given(), Rule("business_id").given(),
                                 Rule("name").from("package_name").absentAs(QStringLiteral("Item")),
                                 Rule("price").from("unit_price").whole(), Rule("quantity").whole(),
                                 Rule("created_at").given()});
    return shape;
}

} // namespace

SyncPull::SyncPull(AppDatabase *database, PreferencesStore *preferences, QObject *parent)
    : SyncStatusSource(parent)
    , m_database(database)
    , m_preferences(preferences)
{
    // A damaged store is replaced by an empty one: the cursors of every
    // business describe rows it no longer holds. A new generation makes each
    // business's next pull start from the beginning.
    if (m_database && m_preferences) {
        connect(m_database, &AppDatabase::damagedFileKeptAside, this, [this] {
            m_preferences->setValue(kStoreGeneration, QUuid::createUuid().toString(QUuid::WithoutBraces));
        });
    }
}

QString SyncPull::cursorKey(const QString &businessId, const QString &entityPath)
{
    return QStringLiteral("last_synced_") + businessId + u'_' + entityPath;
}

QCoro::Task<bool> SyncPull::syncFromRemoteAfterChange()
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

QCoro::Task<bool> SyncPull::syncFromRemote(bool force)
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
        result = co_await pull(force, run->businessId);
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

QCoro::Task<bool> SyncPull::pull(bool force, QString businessId)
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
    static const QStringList entities = [] {
        QStringList paths;
        for (const PulledEntity &entity : pulledEntities())
            paths.append(entity.path);
        return paths;
    }();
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
        ok = co_await pullCustomers(businessId) && ok;
        if (!alive)
            co_return false;
        if (switched())
            co_return false;
        ok = co_await pullSales(businessId) && ok;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error during syncFromRemote execution: ") + QString::fromUtf8(e.what());
        if (alive)
            notePullError(QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return ok;
}

void SyncPull::notePullError(const QString &error)
{
    if (m_pullError.isEmpty())
        m_pullError = error;
}

void SyncPull::forgetCursorsOfAnotherStore(const QString &businessId, const QStringList &entities)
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

QCoro::Task<bool> SyncPull::syncEntity(QString entityPath, QString businessId)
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
        if (reply.value(QStringLiteral("status")).toString() != QLatin1StringView("success") || data.isUndefined()) {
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

QCoro::Task<> SyncPull::applyDeltaList(QString entityPath, QJsonArray list, QString businessId)
{
    AppDatabase *db = m_database;
    const auto entity = std::find_if(pulledEntities().begin(), pulledEntities().end(),
                                     [&](const PulledEntity &e) { return e.path == entityPath; });
    if (entity == pulledEntities().end())
        throw ReplyFormatError(("No table is pulled from " + entityPath));
    co_await db->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        if (entityPath == QLatin1StringView("inventory/ledger"))
            co_await dropLocalCopiesOfPulledEntries(tx, db->inventoryLedger(), list);
        co_await entity->apply(tx, list, businessId);
    });
}

QCoro::Task<bool> SyncPull::pullCustomers(QString businessId)
{
    const std::optional<QJsonDocument> document =
        answeredBody(co_await SyncApi::send("GET", AppConfig::apiUrl() + QStringLiteral("/business-customers")));
    if (!document)
        co_return false;
    QJsonArray list;
    if (document->isArray()) {
        list = document->array();
    } else {
        const QJsonValue data = document->object().value(QStringLiteral("data"));
        if (!data.isUndefined() && !data.isNull()) {
            if (!data.isArray())
                throw ReplyFormatError("\"data\" is not a list");
            list = data.toArray();
        }
    }
    QList<LocalBusinessCustomer> rows;
    for (const QJsonValue &element : list)
        rows.append(customerRows().read<LocalBusinessCustomer>(BusinessCustomersTable::instance(), element.toObject()));
    if (SessionManager::getBusinessId() != businessId)
        co_return false;
    co_await LocalRepository(m_database).storeServerCustomers(rows);
    co_return true;
}

QCoro::Task<bool> SyncPull::pullSales(QString businessId)
{
    const QDateTime cutoff = now().addSecs(-2'592'000);
    const std::optional<QJsonDocument> document = answeredBody(
        co_await SyncApi::send("GET",
                               AppConfig::apiUrl() + QStringLiteral("/business-orders/sales?limit=1000&start_date=")
                                   + QString::fromLatin1(QUrl::toPercentEncoding(wireTime(cutoff)))));
    if (!document)
        co_return false;
    const QJsonArray elements =
        document->object().value(QStringLiteral("data")).toObject().value(QStringLiteral("items")).toArray();
    QList<LocalOrder> orders;
    QList<LocalSubOrder> subOrders;
    QList<LocalOrderItem> items;
    const auto &orderTable = m_database->orders();
    const auto &subOrderTable = m_database->subOrders();
    const auto &itemTable = m_database->orderItems();
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        if (element.contains(kSaleOrder))
            orders.append(saleOrderRows().read<LocalOrder>(orderTable, element.value(kSaleOrder).toObject()));
        const LocalSubOrder subOrder =
            subOrderRows().read<LocalSubOrder>(subOrderTable, element, {{subOrderTable.businessId.name(), businessId}});
        subOrders.append(subOrder);
        const QVariantMap fromSubOrder{{itemTable.orderId.name(), subOrder.orderId},
                                       {itemTable.businessId.name(), businessId},
                                       {itemTable.createdAt.name(), subOrder.createdAt}};
        for (const QJsonValue &line : element.value(kSaleLines).toArray())
            items.append(saleLineRows().read<LocalOrderItem>(itemTable, line.toObject(), fromSubOrder));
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
