/*
 * Stores changes to shop data on this device and queues them for the backend in the same
 * transaction, so a row and its queue entry are kept or dropped together. A create or update
 * builds a payload from its change set and hands both to writeAndEnqueue, which runs the write,
 * adds the queue row with its owner, commits and then starts a sync pass. A counter sale takes a
 * shorter road: one job for the database worker that can also refuse the sale over a voucher
 * balance. Rows that come from the backend are stored without a queue entry. A branch whose
 * creation is still queued is changed or removed inside the queue itself.
 */
#include "sync/LocalRepository.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/Connection.h"
#include "storage/SyncQueueTable.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QHash>

#include <cmath>
#include <stdexcept>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

// A counter sale's writes as one job of the database worker: its rows and
// queue rows, then, with a voucher, the customer's balance lowered by the
// spend. A customer who is on this device but whose balance no longer covers
// the spend refuses the whole sale; one not on this device spends nothing
// here (the backend has the balance).
struct SaleWrite
{
    using Result = bool;
    // Run in list order. The order matters for a sale, because the statement that records the
    // queue row's owner refers to the row inserted just before it.
    QList<storage::Statement> statements;
    // Empty when the sale has no voucher. When it is filled, customer must be filled too, since
    // run() dereferences customer once the spend has changed no row.
    storage::Statement spend;
    // Looks the customer up by id alone, without the balance condition. That is how run() tells a
    // customer with too little balance from one who is not on this device.
    std::optional<storage::Select<BusinessCustomersTable>> customer;

    QStringList tables() const { return {}; }
    bool run(storage::Connection &connection) const
    {
        // A savepoint begins and commits a transaction of its own, or joins
        // the one open.
        const QString name = QStringLiteral("sale");
        // The spend has to be inside the savepoint with the rows: it may be refused after the
        // sale's rows and queue row were already written, and those must then go as well.
        connection.savepoint(name);
        try {
            for (const storage::Statement &statement : statements)
                connection.run(statement);
            // The spend's condition demands both the customer and enough balance, so zero changed
            // rows has two meanings and the lookup decides between them. With a balance of 500 and
            // a spend of 700 nothing changes but the customer is found, so the sale is refused.
            // With no such customer the lookup is empty and the sale goes through.
            if (!spend.isEmpty() && connection.run(spend).changes == 0 && !customer->run(connection).isEmpty())
                throw std::runtime_error("The voucher balance does not cover the discount");
        } catch (...) {
            // Undoes only what was done since the savepoint, so a transaction that was already
            // open around the sale keeps its earlier work.
            connection.rollbackSavepoint(name);
            // The exception goes on to the caller awaiting the sale, which therefore never reaches
            // its sync trigger.
            throw;
        }
        connection.releaseSavepoint(name);
        return true;
    }
};

// The time comes from the Clock service and is turned into local time here, so rows, change stamps
// and queue rows in this file share one source and one form of time.
QDateTime now()
{
    return Clock::instance().nowUtc().toLocalTime();
}

// These overloads must stay above the templates that call them. For built-in types such as double
// or bool, a template finds only the overloads declared before it.
QJsonValue toJson(const QString &v) { return v; }
QJsonValue toJson(double v) { return v; }
QJsonValue toJson(qint64 v) { return v; }
QJsonValue toJson(bool v) { return v; }
[[maybe_unused]] QJsonValue toJson(const QDateTime &v) { return syncutil::wireTime(v); }
[[maybe_unused]] QJsonValue toJson(ReasonCode v) { return storage::enumName(v); }

// Unwraps an optional column: an empty one becomes JSON null, a filled one goes to the overload
// for its type.
template<class T>
QJsonValue toJson(const std::optional<T> &v)
{
    return v ? toJson(*v) : QJsonValue(QJsonValue::Null);
}

// The set value of a change-set slot, or null when the slot is absent.
template<class T>
QJsonValue valueOrNull(const storage::Value<T> &slot)
{
    // Null has two causes here, an absent slot and a slot holding an empty optional. That suits an
    // INSERT, where both mean there is no value; an UPDATE needs setIfPresent, which keeps them
    // apart.
    return slot.isPresent() ? toJson(slot.value()) : QJsonValue(QJsonValue::Null);
}

// An UPDATE payload carries the keys of the columns the caller set, a
// cleared one as null.
template<class T>
void setIfPresent(Payload &payload, const QString &key, const storage::Value<T> &slot)
{
    // An absent slot adds no key at all, so a column the caller did not touch stays out of the
    // payload instead of being sent as null.
    if (slot.isPresent())
        payload.set(key, toJson(slot.value()));
}

// Gives the one-line JSON text that the list columns of a listing hold, such as storeStocks and
// mediaUrls.
QString compactJson(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

// Hands out one repository per database, made on first use and owned by the map below. Callers get
// a reference and must not delete it or keep it beyond the life of the database.
LocalRepository &LocalRepository::of(AppDatabase *database)
{
    // Lives as long as the process. The key is the database's address, so an entry has to leave
    // the map when its database goes, or a new database at the same address would get the old
    // repository.
    static QHash<AppDatabase *, LocalRepository *> repositories;
    auto found = repositories.constFind(database);
    if (found != repositories.cend())
        return **found;
    auto *repository = new LocalRepository(database);
    repositories.insert(database, repository);
    // The lambda uses the pointer only as a map key. QObject emits destroyed from its own
    // destructor, when the AppDatabase part of the object is already gone. A null database has no
    // such signal, so its repository stays.
    if (database)
        QObject::connect(database, &QObject::destroyed, [database] { delete repositories.take(database); });
    return *repository;
}

// Keeps an id the caller chose, exactly as given and untrimmed. A missing, empty or blank one is
// replaced by a random UUID without braces, so a row can be created offline with its final id.
QString LocalRepository::_ensureUuid(const std::optional<QString> &id)
{
    if (id && !id->trimmed().isEmpty())
        return *id;
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Trims the text values of a payload before it is queued. For a category, "  Tea " becomes "Tea"
// and "   " becomes null; for a branch, "   " becomes "". Only the queued copy is changed, the
// local row keeps the text as the caller gave it.
Payload LocalRepository::cleanForQueue(const QString &targetTable, const Payload &data)
{
    // The business settings and branch requests send a cleared text as "".
    const bool keepsBlank = targetTable == QLatin1StringView("business_settings")
            || targetTable == QLatin1StringView("locations");
    Payload cleaned;
    for (const auto &[key, value] : data.entries()) {
        if (value.isString()) {
            const QString trimmed = value.toString().trimmed();
            cleaned.set(key, trimmed.isEmpty() && !keepsBlank ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed));
        } else {
            // Numbers, flags, nulls, lists and objects pass unchanged, so text inside a nested
            // list or object is not trimmed.
            cleaned.set(key, value);
        }
    }
    return cleaned;
}

// Reads the session at the moment of the call, so the queue row belongs to whoever is signed in
// when the change is made and not when it is sent.
LocalRepository::QueueOwner LocalRepository::QueueOwner::current()
{
    return {SessionManager::getBusinessId(), SessionManager::getUserId()};
}

// Builds the queue row without storing it, so the transaction path and the sale's batch share the
// same cleaning and layout. The payload is stored as JSON text.
SyncQueueCompanion LocalRepository::queueRow(const QString &targetTable, const QString &action,
                                             const QString &recordId, const Payload &data)
{
    const Payload cleaned = cleanForQueue(targetTable, data);
    return SyncQueueCompanion::insert(targetTable, action, recordId, QString::fromUtf8(cleaned.toJson()), now());
}

// Uses the owner of the current session; the overload below takes an owner given by the caller.
QCoro::Task<qint64> LocalRepository::_enqueueIn(storage::Transaction &tx, QString targetTable, QString action,
                                                QString recordId, Payload data)
{
    co_return co_await _enqueueIn(tx, targetTable, action, recordId, data, QueueOwner::current());
}

// Adds the queue row and its owner within the caller's transaction. The owner is filed under the
// id the insert returned, so the insert has to come first. Starting a sync is left to the caller,
// because nothing is committed yet.
QCoro::Task<qint64> LocalRepository::_enqueueIn(storage::Transaction &tx, QString targetTable, QString action,
                                                QString recordId, Payload data, QueueOwner owner)
{
    const qint64 queueId =
            co_await tx.insert(SyncQueueTable::instance(), queueRow(targetTable, action, recordId, data));
    // The store made the owner table when it opened.
    co_await SyncQueueOwners::record(tx, queueId, owner.businessId, owner.userId);
    co_return queueId;
}

// Starts a sync pass without waiting for it, so a slow or failing network does not hold up or fail
// the local write. Without a registered engine nothing happens and the row stays in the queue.
void LocalRepository::_triggerSync()
{
    if (auto *engine = Services::find<SyncEngineService>()) {
        // The engine is passed as an argument and not captured: a coroutine's parameters are kept
        // in its frame, while the lambda object is gone before the detached task ends. The
        // QPointer turns null if the engine is destroyed first.
        runDetached([](QPointer<SyncEngineService> e) -> QCoro::Task<> {
            if (e)
                co_await e->processSyncQueue();
        }(engine),
                    QStringLiteral("Failed to process sync queue"));
    }
}

// The common path for a local change. The write and its queue row share one transaction, so a
// throw from either leaves neither behind. The write may be empty when there is only something to
// send. Callers' lambdas capture their locals by reference, which holds because the callers await
// this task to its end.
QCoro::Task<> LocalRepository::writeAndEnqueue(Write write, QString targetTable, QString action, QString recordId,
                                               Payload payload)
{
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        if (write)
            co_await write(tx);
        co_await _enqueueIn(tx, targetTable, action, recordId, payload);
    });
    // Only after the commit, so that the pass finds the new queue row. A throw above skips it.
    _triggerSync();
}

// Queues a change that has no local row to write, and starts a sync pass.
QCoro::Task<> LocalRepository::_enqueue(QString targetTable, QString action, QString recordId, Payload data)
{
    co_await writeAndEnqueue({}, targetTable, action, recordId, data);
}

// Like _enqueue but without starting a pass: the row waits in the queue until something else
// starts one.
QCoro::Task<> LocalRepository::writeQueueRowOnly(QString targetTable, QString action, QString recordId, Payload data)
{
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await _enqueueIn(tx, targetTable, action, recordId, data);
    });
}

// Takes the changed business settings as a ready payload. No table is written here, and since this
// target keeps blank text, a cleared setting is sent as "" and not as null.
QCoro::Task<> LocalRepository::enqueueSync(Payload data, QString id)
{
    co_await _enqueue(QStringLiteral("business_settings"), QStringLiteral("UPDATE"), id, data);
}

// Stores a sale, queues it under the order's id and, with a voucher, lowers the customer's local
// balance. Raises when the balance does not cover the spend, and then nothing of the sale is
// stored. The queued payload holds only the VAT rate and the voucher spend, not the order's rows.
QCoro::Task<> LocalRepository::saveCheckoutLocally(QList<LocalOrderItem> items, LocalOrder order,
                                                   QList<LocalSubOrder> subOrders, CheckoutDetails details)
{
    Payload payload;
    if (details.vatPercentage)
        payload.set(QStringLiteral("vat_percentage"), *details.vatPercentage);
    // Kept with the queued sale (not sent): until the backend has the sale,
    // its copy of the balance does not include this spend.
    if (details.voucherSpend && details.voucherSpend->amount > 0)
        payload.set(QStringLiteral("voucher_spend"),
                    QJsonObject{{QStringLiteral("business_customer_id"), details.voucherSpend->customerId},
                                {QStringLiteral("amount"), details.voucherSpend->amount}});
    // Taken before the first suspension, so a sign-out or a change of business while the sale is
    // being written cannot alter its owner.
    const QueueOwner owner = QueueOwner::current();
    // A counter sale is stored while the cashier waits: the sale's rows, its
    // queue row and the queue row's owner go to the database worker as one
    // job, in one transaction, all or none.
    storage::Batch batch;
    // Insert or replace, so saving the same order id again overwrites its rows instead of failing
    // on the key.
    batch.insertOrReplace(database->orders(), order);
    for (const LocalSubOrder &subOrder : subOrders)
        batch.insertOrReplace(database->subOrders(), subOrder);
    for (const LocalOrderItem &item : items)
        batch.insertOrReplace(database->orderItems(), item);
    // A plain insert, and it must be directly followed by the owner statement. The batch gives no
    // row id back, so the owner is tied to the last inserted row; another insert between the two
    // would attach the owner to the wrong row.
    batch.insert(SyncQueueTable::instance(),
                 queueRow(QStringLiteral("marketplace_checkout"), QStringLiteral("INSERT"), order.id, payload));
    // Uses the owner read above and not the session of the moment, as the statement runs later on
    // the worker.
    batch.statement(SyncQueueOwners::recordLastInserted(owner.businessId, owner.userId));
    // The spend and the lookup stay empty for a sale without a voucher, and run() then skips the
    // balance check.
    SaleWrite write{batch.statements(), {}, {}};
    if (details.voucherSpend && details.voucherSpend->amount > 0) {
        // The voucher's balance is lowered in the same transaction, so the
        // next sale reads what is left; a balance that no longer covers the
        // spend refuses the whole sale.
        const auto &t = database->businessCustomers();
        const QString customerId = details.voucherSpend->customerId;
        const qint64 amount = details.voucherSpend->amount;
        // Check and subtraction are one statement, so no other write can come between them. A
        // balance of 500 with a spend of 200 becomes 300; with a spend of 700 the condition fails
        // and no row changes.
        write.spend =
            storage::incrementStatement(t, t.voucherBalance, -amount, t.id == customerId && t.voucherBalance >= amount);
        // Asked only when the spend changed nothing, and only for whether a row exists.
        write.customer = t.select().where(t.id == customerId).limit(1);
    }
    // A refused sale raises here, so no sync is started for it.
    co_await database->get(std::move(write));
    _triggerSync();
}

// Deletes by setting deleted_at; the row itself stays in the table. The queue target is the
// table's own name, so this fits only tables that the backend knows under that same name.
template<class T>
QCoro::Task<> LocalRepository::softDelete(const T &table, QString id)
{
    // Read once and used twice, so the local row and the backend get the same moment of deletion.
    const QDateTime deletedAt = now();
    typename T::Changes changes;
    changes.deletedAt = std::optional<QDateTime>(deletedAt);
    co_await writeAndEnqueue(
            [&](storage::Transaction &tx) -> QCoro::Task<> { co_await tx.update(table, changes, table.id == id); },
            table.actualTableName(), QStringLiteral("DELETE"), id, Payload{{"deleted_at", syncutil::wireTime(deletedAt)}});
}

// ---- categories ----

QCoro::Task<QString> LocalRepository::createCategory(CategoriesCompanion values)
{
    // The id is settled before anything is written, because the row, the queue entry's record id
    // and the return value must all carry the same one. The payload does not repeat it.
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    // An INSERT names all its keys, with null for what the caller left out.
    const Payload payload{{"business_id", valueOrNull(values.businessId)},
                          {"name", valueOrNull(values.name)},
                          {"slug", valueOrNull(values.slug)}};
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->categories(), values);
    }, QStringLiteral("categories"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

// Queues only the name and slug that were set. With just a new name in the change set, the payload
// has the single key "name" and the slug stays as it is on both sides.
QCoro::Task<> LocalRepository::updateCategory(QString id, CategoriesCompanion values)
{
    Payload payload;
    setIfPresent(payload, QStringLiteral("name"), values.name);
    setIfPresent(payload, QStringLiteral("slug"), values.slug);
    // Stamps the local row only; the payload has no updated_at.
    values.updatedAt = now();
    const auto &t = database->categories();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("categories"), QStringLiteral("UPDATE"), id, payload);
}

// Marks only the category itself; its subcategories are not touched here.
QCoro::Task<> LocalRepository::deleteCategory(QString id)
{
    co_await softDelete(database->categories(), id);
}

// Works as createCategory does, with the parent category's id in the payload as well.
QCoro::Task<QString> LocalRepository::createSubcategory(SubcategoriesCompanion values)
{
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    const Payload payload{{"business_id", valueOrNull(values.businessId)},
                          {"category_id", valueOrNull(values.categoryId)},
                          {"name", valueOrNull(values.name)},
                          {"slug", valueOrNull(values.slug)}};
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->subcategories(), values);
    }, QStringLiteral("subcategories"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

QCoro::Task<> LocalRepository::updateSubcategory(QString id, SubcategoriesCompanion values)
{
    Payload payload;
    // May be set to move the subcategory to another category.
    setIfPresent(payload, QStringLiteral("category_id"), values.categoryId);
    setIfPresent(payload, QStringLiteral("name"), values.name);
    setIfPresent(payload, QStringLiteral("slug"), values.slug);
    values.updatedAt = now();
    const auto &t = database->subcategories();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("subcategories"), QStringLiteral("UPDATE"), id, payload);
}

QCoro::Task<> LocalRepository::deleteSubcategory(QString id)
{
    co_await softDelete(database->subcategories(), id);
}

// ---- listings ----

QCoro::Task<QString> LocalRepository::createListing(ListingsCompanion values, std::optional<QJsonArray> storeStocks)
{
    // Returned to the caller, who can use it for the listing before the backend has seen the
    // listing.
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    // The column follows the list handed in, never a value in the change set.
    values.storeStocks = storeStocks ? storage::Value<std::optional<QString>>(std::optional(compactJson(*storeStocks)))
                                     : storage::Value<std::optional<QString>>::absent();
    // The media list goes out as the JSON text of its column, while the branch stocks below are
    // set as a real JSON list.
    Payload payload{{"business_id", valueOrNull(values.businessId)},
                    {"category_id", valueOrNull(values.categoryId)},
                    {"subcategory_id", valueOrNull(values.subcategoryId)},
                    {"global_category_id", valueOrNull(values.globalCategoryId)},
                    {"global_subcategory_id", valueOrNull(values.globalSubcategoryId)},
                    {"item_type", valueOrNull(values.itemType)},
                    {"pricing_model", valueOrNull(values.pricingModel)},
                    {"packages", valueOrNull(values.packages)},
                    {"name", valueOrNull(values.name)},
                    {"model", valueOrNull(values.model)},
                    {"brand", valueOrNull(values.brand)},
                    {"description", valueOrNull(values.description)},
                    {"barcode", valueOrNull(values.barcode)},
                    {"cost_price", valueOrNull(values.costPrice)},
                    {"selling_price", valueOrNull(values.sellingPrice)},
                    {"wholesale_price", valueOrNull(values.wholesalePrice)},
                    {"affiliate_price", valueOrNull(values.affiliatePrice)},
                    {"duration_minutes", valueOrNull(values.durationMinutes)},
                    {"service_location", valueOrNull(values.serviceLocation)},
                    {"is_public", valueOrNull(values.isPublic)},
                    {"media_urls", valueOrNull(values.mediaUrls)}};
    // Without a list the key is left out altogether. An empty list is different: it is sent as []
    // and stored as "[]".
    if (storeStocks)
        payload.set(QStringLiteral("store_stocks"), *storeStocks);
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->listings(), values);
    }, QStringLiteral("listings"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

QCoro::Task<> LocalRepository::updateListing(QString id, ListingsCompanion values, std::optional<QJsonArray> storeStocks)
{
    // Business, stock counters and approval are never sent from here.
    Payload payload;
    // As in the other updates, a slot that is set but empty is sent as null and clears the field,
    // while an absent slot sends nothing.
    setIfPresent(payload, QStringLiteral("name"), values.name);
    setIfPresent(payload, QStringLiteral("selling_price"), values.sellingPrice);
    setIfPresent(payload, QStringLiteral("cost_price"), values.costPrice);
    setIfPresent(payload, QStringLiteral("wholesale_price"), values.wholesalePrice);
    setIfPresent(payload, QStringLiteral("affiliate_price"), values.affiliatePrice);
    setIfPresent(payload, QStringLiteral("description"), values.description);
    setIfPresent(payload, QStringLiteral("is_public"), values.isPublic);
    setIfPresent(payload, QStringLiteral("category_id"), values.categoryId);
    setIfPresent(payload, QStringLiteral("subcategory_id"), values.subcategoryId);
    setIfPresent(payload, QStringLiteral("global_category_id"), values.globalCategoryId);
    setIfPresent(payload, QStringLiteral("global_subcategory_id"), values.globalSubcategoryId);
    setIfPresent(payload, QStringLiteral("item_type"), values.itemType);
    setIfPresent(payload, QStringLiteral("pricing_model"), values.pricingModel);
    setIfPresent(payload, QStringLiteral("packages"), values.packages);
    setIfPresent(payload, QStringLiteral("model"), values.model);
    setIfPresent(payload, QStringLiteral("brand"), values.brand);
    setIfPresent(payload, QStringLiteral("barcode"), values.barcode);
    setIfPresent(payload, QStringLiteral("duration_minutes"), values.durationMinutes);
    setIfPresent(payload, QStringLiteral("service_location"), values.serviceLocation);
    setIfPresent(payload, QStringLiteral("media_urls"), values.mediaUrls);
    if (storeStocks)
        payload.set(QStringLiteral("store_stocks"), *storeStocks);
    // Overrides whatever the change set held, so the column and the payload cannot differ. Without
    // a list the slot is absent and the stored stocks stay as they are.
    values.storeStocks = storeStocks ? storage::Value<std::optional<QString>>(std::optional(compactJson(*storeStocks)))
                                     : storage::Value<std::optional<QString>>::absent();
    values.updatedAt = now();
    const auto &t = database->listings();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("listings"), QStringLiteral("UPDATE"), id, payload);
}

QCoro::Task<> LocalRepository::deleteListing(QString id)
{
    co_await softDelete(database->listings(), id);
}

// Swaps entries of a listing's media list for their uploaded counterparts, looked up by exact
// text. With a list of ["a", "b"] and a map from "b" to "u", the column becomes ["a","u"] and that
// text is returned. No result means that nothing was written: the listing is missing, the column
// holds no JSON list, or no entry matched. Runs in the caller's transaction and queues nothing, so
// the new text is returned for the caller to use.
QCoro::Task<std::optional<QString>> LocalRepository::replaceUploadedMedia(storage::Transaction &tx, QString listingId,
                                                                          QHash<QString, QString> uploaded)
{
    const auto &t = database->listings();
    const auto row = co_await tx.getFirst(t.select().where(t.id == listingId));
    if (!row)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(row->mediaUrls.toUtf8());
    if (!document.isArray())
        co_return std::nullopt;
    QJsonArray media = document.array();
    bool replaced = false;
    for (qsizetype i = 0; i < media.size(); ++i) {
        const auto url = uploaded.constFind(media.at(i).toString());
        // A non-text entry reads as an empty string in the lookup above, so the type check keeps
        // it from being replaced should the map have an empty key.
        if (media.at(i).isString() && url != uploaded.constEnd()) {
            // Replaces in place, so the order and length of the list stay the same and the loop's
            // index remains valid.
            media.replace(i, *url);
            replaced = true;
        }
    }
    if (!replaced)
        co_return std::nullopt;
    const QString text = compactJson(media);
    ListingsCompanion changes;
    // The only column set, so updated_at and the rest of the row keep their values.
    changes.mediaUrls = text;
    co_await tx.update(t, changes, t.id == listingId);
    co_return text;
}

// Replaces both tables with the backend's full list. One bad element raises and the transaction
// takes the deletion back, so the previous categories survive a broken reply. An empty list leaves
// both tables empty. Nothing is queued, as the rows come from the backend.
QCoro::Task<> LocalRepository::syncGlobalCategories(QJsonArray categories)
{
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        // Subcategories go first because they refer to categories; the inserts below run the other
        // way round, parent before child.
        co_await tx.deleteAll(database->globalSubcategories());
        co_await tx.deleteAll(database->globalCategories());
        for (const QJsonValue &element : categories) {
            if (!element.isObject())
                throw syncutil::ReplyFormatError("A global category is not a JSON object");
            const QJsonObject category = element.toObject();
            LocalGlobalCategory row;
            row.id = syncutil::readText(category, QStringLiteral("id"));
            row.name = syncutil::readText(category, QStringLiteral("name"));
            row.slug = syncutil::readText(category, QStringLiteral("slug"));
            row.type = syncutil::readText(category, QStringLiteral("type"));
            co_await tx.insert(database->globalCategories(), row);
            const QJsonValue subcategories = category.value(QStringLiteral("subcategories"));
            // A category may come without subcategories, by a missing key or by null. Any other
            // value that is not a list counts as a broken reply.
            if (subcategories.isUndefined() || subcategories.isNull())
                continue;
            if (!subcategories.isArray())
                throw syncutil::ReplyFormatError("\"subcategories\" is not a list");
            for (const QJsonValue &subElement : subcategories.toArray()) {
                if (!subElement.isObject())
                    throw syncutil::ReplyFormatError("A global subcategory is not a JSON object");
                const QJsonObject subcategory = subElement.toObject();
                LocalGlobalSubcategory sub;
                sub.id = syncutil::readText(subcategory, QStringLiteral("id"));
                // The link comes from the enclosing category and not from a field of the
                // subcategory itself.
                sub.globalCategoryId = row.id;
                sub.name = syncutil::readText(subcategory, QStringLiteral("name"));
                sub.slug = syncutil::readText(subcategory, QStringLiteral("slug"));
                co_await tx.insert(database->globalSubcategories(), sub);
            }
        }
    });
}

// ---- suppliers ----

QCoro::Task<QString> LocalRepository::createSupplier(SuppliersCompanion values)
{
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    // A supplier may be linked to a business of its own through supplier_business_id, which
    // updateSupplier does not send.
    const Payload payload{{"business_id", valueOrNull(values.businessId)},
                          {"supplier_business_id", valueOrNull(values.supplierBusinessId)},
                          {"name", valueOrNull(values.name)},
                          {"email", valueOrNull(values.email)},
                          {"phone", valueOrNull(values.phone)},
                          {"address", valueOrNull(values.address)}};
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->suppliers(), values);
    }, QStringLiteral("suppliers"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

QCoro::Task<> LocalRepository::updateSupplier(QString id, SuppliersCompanion values)
{
    // Only contact details are queued; the owning business and the linked supplier business are
    // set at creation.
    Payload payload;
    setIfPresent(payload, QStringLiteral("name"), values.name);
    setIfPresent(payload, QStringLiteral("email"), values.email);
    setIfPresent(payload, QStringLiteral("phone"), values.phone);
    setIfPresent(payload, QStringLiteral("address"), values.address);
    values.updatedAt = now();
    const auto &t = database->suppliers();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("suppliers"), QStringLiteral("UPDATE"), id, payload);
}

QCoro::Task<> LocalRepository::deleteSupplier(QString id)
{
    co_await softDelete(database->suppliers(), id);
}

// ---- staff ----

QCoro::Task<QString> LocalRepository::createStaff(StaffCompanion values)
{
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    // The person's name, email and phone go along with the user id, as staff rows keep their own
    // copy of them.
    const Payload payload{{"user_id", valueOrNull(values.userId)},
                          {"business_id", valueOrNull(values.businessId)},
                          {"role", valueOrNull(values.role)},
                          {"permissions", valueOrNull(values.permissions)},
                          {"user_name", valueOrNull(values.userName)},
                          {"user_email", valueOrNull(values.userEmail)},
                          {"user_phone", valueOrNull(values.userPhone)},
                          {"is_active", valueOrNull(values.isActive)}};
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->staff(), values);
    }, QStringLiteral("staff"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

QCoro::Task<> LocalRepository::updateStaff(QString id, StaffCompanion values)
{
    // Role, permissions, the active flag and the contact copy can change. The user and the
    // business of a staff row are not sent by an update.
    Payload payload;
    setIfPresent(payload, QStringLiteral("role"), values.role);
    setIfPresent(payload, QStringLiteral("permissions"), values.permissions);
    setIfPresent(payload, QStringLiteral("is_active"), values.isActive);
    setIfPresent(payload, QStringLiteral("user_name"), values.userName);
    setIfPresent(payload, QStringLiteral("user_email"), values.userEmail);
    setIfPresent(payload, QStringLiteral("user_phone"), values.userPhone);
    values.updatedAt = now();
    const auto &t = database->staff();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("staff"), QStringLiteral("UPDATE"), id, payload);
}

// Sets deleted_at and leaves the active flag alone.
QCoro::Task<> LocalRepository::deleteStaff(QString id)
{
    co_await softDelete(database->staff(), id);
}

// ---- branches ----

namespace {

// Adds the branch fields that the callers hand over beside the change set; they go into the
// payload only. An unset one leaves its key out and so cannot clear a value.
void addLocationExtras(Payload &payload, const LocationExtras &extras)
{
    if (extras.countryId)
        payload.set(QStringLiteral("country_id"), *extras.countryId);
    if (extras.stateId)
        payload.set(QStringLiteral("state_id"), *extras.stateId);
    if (extras.cityId)
        payload.set(QStringLiteral("city_id"), *extras.cityId);
    if (extras.latitude)
        payload.set(QStringLiteral("latitude"), *extras.latitude);
    if (extras.longitude)
        payload.set(QStringLiteral("longitude"), *extras.longitude);
    // The backend reads either name for the one primary-branch flag.
    payload.set(QStringLiteral("is_primary"), extras.isPrimary);
    // Both flags are set on every call, also when false, so an update always states whether the
    // branch is the primary one and the caller must pass the current answer.
    payload.set(QStringLiteral("is_default"), extras.isPrimary);
}

} // namespace

QCoro::Task<QString> LocalRepository::createLocation(LocationsCompanion values, LocationExtras extras)
{
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    values.updatedAt = now();
    // A blank text the caller set reaches the queue as "", because this target keeps blanks, while
    // an absent one is null.
    Payload payload{{"business_id", valueOrNull(values.businessId)},
                    {"name", valueOrNull(values.name)},
                    {"address", valueOrNull(values.address)},
                    {"phone", valueOrNull(values.phone)}};
    addLocationExtras(payload, extras);
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->locations(), values);
    }, QStringLiteral("locations"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

QCoro::Task<> LocalRepository::updateLocation(QString id, LocationsCompanion values, LocationExtras extras)
{
    // This queues a separate UPDATE. For a branch whose creation is still in the queue,
    // updateQueuedLocation rewrites the creation instead.
    Payload payload;
    setIfPresent(payload, QStringLiteral("name"), values.name);
    setIfPresent(payload, QStringLiteral("address"), values.address);
    setIfPresent(payload, QStringLiteral("phone"), values.phone);
    addLocationExtras(payload, extras);
    values.updatedAt = now();
    const auto &t = database->locations();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.update(t, values, t.id == id);
    }, QStringLiteral("locations"), QStringLiteral("UPDATE"), id, payload);
}

QCoro::Task<> LocalRepository::deleteLocation(QString id)
{
    co_await softDelete(database->locations(), id);
}

// Finds the queue rows of a branch that the backend does not have yet and takes them away from the
// push. On Applied, rows holds them in queue order with the creation first, and the caller must
// rewrite or delete them in this same transaction. On the other outcomes the caller leaves the
// queue alone.
QCoro::Task<LocalRepository::QueuedCreation> LocalRepository::withdrawLocationRows(storage::Transaction &tx, QString id,
                                                                                 QList<LocalSyncQueueItem> &rows)
{
    const SyncQueueTable &queue = SyncQueueTable::instance();
    rows = co_await tx.get(
            queue.inQueueOrder().where(queue.targetTable == QStringLiteral("locations") && queue.recordId == id));
    // The creation would be the oldest entry. If the queue is empty for this branch or begins with
    // another action, there is no creation left to change.
    if (rows.isEmpty() || rows.first().action != QLatin1StringView("INSERT"))
        co_return QueuedCreation::NotQueued;
    // Statements of other tasks wait for this transaction, so the push cannot
    // read the queue between this check and the commit; a pass that read it
    // earlier skips the withdrawn rows.
    QList<qint64> ids;
    // All rows are withdrawn and not just the creation, since the callers also delete the later
    // ones.
    for (const LocalSyncQueueItem &row : std::as_const(rows))
        ids.append(row.id);
    auto *engine = Services::find<SyncEngineService>();
    // The engine refuses when the push already has the rows in hand, and the change must then go
    // the normal way. With no engine there is no push to compete with, so the rows are free to
    // change.
    if (engine && !engine->withdrawQueuedRows(ids))
        co_return QueuedCreation::SentByPush;
    co_return QueuedCreation::Applied;
}

// Changes a branch by rewriting its queued creation, so the backend gets one INSERT with the new
// values. Any outcome but Applied means that neither the queue nor the branch row was changed and
// the caller has to choose another way.
QCoro::Task<LocalRepository::QueuedCreation> LocalRepository::updateQueuedLocation(QString id, LocationsCompanion values,
                                                                                   LocationExtras extras)
{
    // Declared outside because the transaction's lambda returns no value; the lambda writes it
    // through its reference.
    QueuedCreation outcome = QueuedCreation::NotQueued;
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        QList<LocalSyncQueueItem> rows;
        outcome = co_await withdrawLocationRows(tx, id, rows);
        if (outcome != QueuedCreation::Applied)
            co_return;
        // The queued payload fills in what this change leaves unset. If it has the name "North"
        // and the phone "1", and only the phone is set to "2", the new payload has "North" and
        // "2". A set but cleared field does not fall back to the old value.
        const Payload created = Payload::fromJson(rows.first().payload.toUtf8());
        Payload payload{{"business_id", created.value(QStringLiteral("business_id"))},
                        {"name", values.name.isPresent() ? toJson(values.name.value()) : created.value(QStringLiteral("name"))},
                        {"address", values.address.isPresent() ? toJson(values.address.value())
                                                               : created.value(QStringLiteral("address"))},
                        {"phone", values.phone.isPresent() ? toJson(values.phone.value())
                                                           : created.value(QStringLiteral("phone"))}};
        // The extras are those of this call; the ones in the queued creation are not read, so the
        // caller hands in the full set.
        addLocationExtras(payload, extras);
        const SyncQueueTable &queue = SyncQueueTable::instance();
        SyncQueueCompanion rewritten;
        // The row is updated directly and does not pass through queueRow, so the cleaning has to
        // be done here.
        rewritten.payload = QString::fromUtf8(cleanForQueue(QStringLiteral("locations"), payload).toJson());
        // Only the payload changes. The row keeps its id, and with it its place in the queue and
        // its recorded owner.
        co_await tx.update(queue, rewritten, queue.id == rows.first().id);
        // Later changes of the branch are in the creation now.
        QList<qint64> later;
        for (qsizetype i = 1; i < rows.size(); ++i)
            later.append(rows.at(i).id);
        // Guards against a delete with an empty id list when the creation is the only row.
        if (!later.isEmpty())
            co_await tx.deleteWhere(queue, queue.id.isIn(later));
        values.updatedAt = now();
        const auto &t = database->locations();
        co_await tx.update(t, values, t.id == id);
    });
    if (outcome == QueuedCreation::Applied)
        _triggerSync(); // a running pass skipped the creation
    co_return outcome;
}

// Drops a branch that the backend never received: its queue rows are deleted and the local row is
// marked as deleted. No DELETE is queued, as there is nothing to delete on the other side, and for
// the same reason no sync is started.
QCoro::Task<LocalRepository::QueuedCreation> LocalRepository::removeQueuedLocation(QString id)
{
    QueuedCreation outcome = QueuedCreation::NotQueued;
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        QList<LocalSyncQueueItem> rows;
        outcome = co_await withdrawLocationRows(tx, id, rows);
        if (outcome != QueuedCreation::Applied)
            co_return;
        // Includes the creation itself, unlike updateQueuedLocation, which keeps that row and
        // removes only the later ones.
        QList<qint64> ids;
        for (const LocalSyncQueueItem &row : std::as_const(rows))
            ids.append(row.id);
        const SyncQueueTable &queue = SyncQueueTable::instance();
        co_await tx.deleteWhere(queue, queue.id.isIn(ids));
        LocationsCompanion changes;
        changes.deletedAt = std::optional<QDateTime>(now());
        const auto &t = database->locations();
        co_await tx.update(t, changes, t.id == id);
    });
    co_return outcome;
}

// ---- stock ledger ----

Payload LocalRepository::ledgerPayload(InventoryLedgerCompanion &values, const std::optional<QString> &locationId)
{
    // Settled first because it also serves as the idempotency key below.
    const QString id = _ensureUuid(values.id.isPresent() ? std::optional(values.id.value()) : std::nullopt);
    values.id = id;
    values.createdAt = now();
    // Checks two levels, that the slot was set and that the optional in it has a value. Optional
    // fields failing either are left out of the payload and not sent as null.
    const auto present = [](const auto &slot) { return slot.isPresent() && slot.value().has_value(); };
    Payload payload;
    payload.set(QStringLiteral("business_id"), valueOrNull(values.businessId));
    payload.set(QStringLiteral("listing_id"), valueOrNull(values.listingId));
    if (present(values.supplierId))
        payload.set(QStringLiteral("supplier_id"), *values.supplierId.value());
    if (present(values.staffId))
        payload.set(QStringLiteral("staff_id"), *values.staffId.value());
    // The branch is no part of the stored entry here; it travels in the payload only.
    if (locationId && !locationId->isEmpty())
        payload.set(QStringLiteral("location_id"), *locationId);
    // The signed change, positive for stock received and negative for stock that leaves.
    payload.set(QStringLiteral("quantity"), valueOrNull(values.quantityDelta));
    if (present(values.unitCostPrice))
        payload.set(QStringLiteral("unit_cost_price"), *values.unitCostPrice.value());
    payload.set(QStringLiteral("type"), valueOrNull(values.type));
    if (present(values.reasonCode))
        payload.set(QStringLiteral("reason_code"), storage::enumName(*values.reasonCode.value()));
    if (present(values.notes))
        payload.set(QStringLiteral("notes"), *values.notes.value());
    // The entry's id is its idempotency key: a resent entry is applied once.
    payload.set(QStringLiteral("idempotency_key"), present(values.idempotencyKey) ? *values.idempotencyKey.value() : id);
    return payload;
}

// Records a movement without touching the listing's stock figures on this device;
// createLedgerEntryMovingStock does both.
QCoro::Task<QString> LocalRepository::createLedgerEntry(InventoryLedgerCompanion values,
                                                         std::optional<QString> locationId)
{
    // Must come before the next line, since it puts the id into values when the caller gave none.
    const Payload payload = ledgerPayload(values, locationId);
    const QString id = values.id.value();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->inventoryLedger(), values);
    }, QStringLiteral("inventory_ledger"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

// Records a movement and applies it to the local stock in the same transaction, so the entry, the
// listing's figure, the branch's quantity and the queue row agree. The listing id and the quantity
// must be set in values, as both are read without a check.
QCoro::Task<QString> LocalRepository::createLedgerEntryMovingStock(InventoryLedgerCompanion values,
                                                                   std::optional<QString> locationId)
{
    const Payload payload = ledgerPayload(values, locationId);
    const QString id = values.id.value();
    const QString listingId = values.listingId.value();
    const qint64 delta = values.quantityDelta.value();
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insert(database->inventoryLedger(), values);
        const auto &listings = database->listings();
        // One increment statement: a pull that rewrote the row meanwhile keeps
        // its figure and gets this movement on top. updated_at stays, so the
        // backend's next copy of the listing still wins.
        const int changed = co_await tx.increment(listings, listings.totalQuantityBought, delta,
                                                  listings.id == listingId);
        // Raising inside the transaction also takes back the ledger entry inserted above and
        // prevents the queue row, so no movement is kept for a listing that is not here.
        if (changed != 1)
            throw std::runtime_error("Listing " + listingId.toStdString() + " is not stored on this device");
        // Without a branch only the listing's total moves.
        if (locationId && !locationId->isEmpty())
            co_await moveBranchStock(tx, listingId, *locationId, delta);
    }, QStringLiteral("inventory_ledger"), QStringLiteral("INSERT"), id, payload);
    co_return id;
}

// The branch's quantity moves as the backend moves it when the entry arrives:
// never below 0, and a branch without a stock entry gets one for stock
// received. A listing that keeps no stock per branch is left as it is.
QCoro::Task<> LocalRepository::moveBranchStock(storage::Transaction &tx, QString listingId, QString locationId,
                                               qint64 delta)
{
    // Read in the same transaction as the write below, so the list cannot change between the two.
    const auto &t = database->listings();
    const auto row = co_await tx.getFirst(t.select().where(t.id == listingId));
    if (!row || !row->storeStocks)
        co_return;
    const QJsonDocument document = QJsonDocument::fromJson(row->storeStocks->toUtf8());
    // Text that is not a JSON list gives an empty array here, and the listing is then left alone
    // like one with an empty list.
    QJsonArray stocks = document.array();
    if (stocks.isEmpty())
        co_return;
    bool found = false;
    for (qsizetype i = 0; i < stocks.size(); ++i) {
        QJsonObject stock = stocks.at(i).toObject();
        // Compared as text, so a branch id stored as the number 12 also matches "12".
        if (stock.value(QStringLiteral("location_id")).toVariant().toString() != locationId)
            continue;
        const QJsonValue quantity = stock.value(QStringLiteral("quantity"));
        // The quantity may be a number or text: 7.9 counts as 7 and " 5 " as 5. A missing or
        // unreadable one counts as 0.
        qint64 current = 0;
        if (quantity.isDouble())
            current = qint64(std::trunc(quantity.toDouble()));
        else if (quantity.isString())
            current = quantity.toString().trimmed().toLongLong();
        // With 3 in stock, a movement of -5 leaves 0 and one of +4 leaves 7. The result is written
        // as a number even if it was text before, and the other fields of the entry are kept.
        stock.insert(QStringLiteral("quantity"), std::max<qint64>(0, current + delta));
        stocks.replace(i, stock);
        found = true;
        // Only the first entry for the branch is moved, so one movement is not counted twice.
        break;
    }
    if (!found) {
        // Nothing can leave a branch that has no entry, so only a positive movement creates one,
        // with the received amount as its quantity.
        if (delta <= 0)
            co_return;
        stocks.append(QJsonObject{{"location_id", locationId}, {"quantity", delta}, {"is_available", true}});
    }
    // Only the stock list is set, so updated_at stays here too.
    ListingsCompanion changes;
    changes.storeStocks = std::optional(compactJson(stocks));
    co_await tx.update(t, changes, t.id == listingId);
}

// ---- business customers ----

QCoro::Task<QList<LocalBusinessCustomer>> LocalRepository::getBusinessCustomers(QString businessId)
{
    const auto &t = database->businessCustomers();
    co_return co_await database->get(t.select().where(t.businessId == businessId));
}

// Gives no value when the customer is not on this device.
QCoro::Task<std::optional<LocalBusinessCustomer>> LocalRepository::getBusinessCustomerById(QString id)
{
    const auto &t = database->businessCustomers();
    co_return co_await database->getFirst(t.select().where(t.id == id));
}

// Stores the backend's customers with the voucher spends of still queued sales taken off, because
// the backend does not know of those yet. Customers missing from the list stay as they are.
// Nothing is queued, as the rows come from the backend.
QCoro::Task<> LocalRepository::storeServerCustomers(QList<LocalBusinessCustomer> rows)
{
    co_await database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        const auto &queue = database->syncQueue();
        // Read in the transaction that also writes the customers. A sale stored in between would
        // otherwise lower the old balance and then be overwritten by the backend's higher one.
        const QList<LocalSyncQueueItem> sales = co_await tx.get(
                queue.select().where(queue.targetTable == QStringLiteral("marketplace_checkout")));
        // The sum of unsent spends by customer id, as one customer can have several sales waiting.
        QHash<QString, qint64> unsent;
        for (const LocalSyncQueueItem &sale : sales) {
            // A sale without a voucher, or a payload that cannot be read, gives an empty object
            // here; the check below then skips it.
            const QJsonObject spend = QJsonDocument::fromJson(sale.payload.toUtf8())
                                              .object()
                                              .value(QStringLiteral("voucher_spend"))
                                              .toObject();
            const QString customerId = spend.value(QStringLiteral("business_customer_id")).toString();
            const qint64 amount = spend.value(QStringLiteral("amount")).toInteger();
            if (!customerId.isEmpty() && amount > 0)
                unsent[customerId] += amount;
        }
        for (LocalBusinessCustomer &row : rows) {
            // With 1000 from the backend and queued spends of 200 and 300, 500 is stored. With
            // only 400 from the backend the result is 0 and not -100.
            if (const qint64 spent = unsent.value(row.id); spent > 0)
                row.voucherBalance = row.voucherBalance > spent ? row.voucherBalance - spent : 0;
        }
        // Runs after the balances were adjusted, so the corrected rows are the ones stored.
        co_await tx.batch([&](storage::Batch &batch) {
            for (const LocalBusinessCustomer &row : rows)
                batch.insertOrReplace(database->businessCustomers(), row);
        });
    });
}

namespace {

// The fields that creation and update have in common; an empty phone, email or address is sent as
// null. The voucher balance is left out, so neither operation sends the device's figure to the
// backend.
Payload customerFields(const LocalBusinessCustomer &row)
{
    return {{"name", row.name},
            {"phone_number", toJson(row.phone)},
            {"email", toJson(row.email)},
            {"address", toJson(row.address)}};
}

} // namespace

QCoro::Task<> LocalRepository::insertBusinessCustomer(LocalBusinessCustomer row)
{
    // This payload carries the id itself, unlike those of the other creations here, which leave it
    // to the queue row's record id.
    Payload payload{{"id", row.id}};
    const Payload fields = customerFields(row);
    for (const auto &[key, value] : fields.entries())
        payload.set(key, value);
    // Sent only at creation, together with the creation time; updateBusinessCustomer sends
    // neither.
    payload.set(QStringLiteral("total_spent"), row.totalSpent);
    payload.set(QStringLiteral("created_at"), syncutil::wireTime(row.createdAt));
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.insertOrReplace(database->businessCustomers(), row);
    }, QStringLiteral("business_customers"), QStringLiteral("INSERT"), row.id, payload);
}

// Replaces the stored row as a whole, so the caller passes a complete customer and not just the
// changed fields. The payload holds only the contact fields, all of them, whether they changed or
// not.
QCoro::Task<> LocalRepository::updateBusinessCustomer(LocalBusinessCustomer row)
{
    co_await writeAndEnqueue([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.replace(database->businessCustomers(), row);
    }, QStringLiteral("business_customers"), QStringLiteral("UPDATE"), row.id, customerFields(row));
}
