/*
 * Lists the queued changes that were set aside and lets the user send each one again or discard
 * it. load() joins the queue rows with their owner records, filters them by business and turns
 * them into maps with a readable title; changes in either table trigger it again. Retry and
 * discard find their item by its text id and share m_workingId, which admits one action at a time.
 * A discard takes two steps, askDiscard and then confirmDiscard, and moves the row to a journal.
 * Both actions finish by refreshing the engine's queue state and the list.
 */
#include "sync/NeedsAttentionController.h"

#include "core/Async.h"
#include "core/Money.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"
#include "ui/BusinessContext.h"
#include "ui/ToastHelper.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

namespace {

// A missing key and a value that is not text both give an empty string, so callers need a single
// emptiness test before falling back.
QString textOf(const QJsonObject &payload, const char *key)
{
    const QJsonValue value = payload.value(QLatin1StringView(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// What each table holds, for "New supplier Acme", "Changes to branch Ikeja".
QString nounOf(const QString &table)
{
    static const QHash<QString, QString> nouns{
            {QStringLiteral("categories"), QStringLiteral("category")},
            {QStringLiteral("subcategories"), QStringLiteral("subcategory")},
            {QStringLiteral("listings"), QStringLiteral("listing")},
            {QStringLiteral("suppliers"), QStringLiteral("supplier")},
            {QStringLiteral("staff"), QStringLiteral("staff member")},
            {QStringLiteral("locations"), QStringLiteral("branch")},
            {QStringLiteral("business_customers"), QStringLiteral("customer")},
    };
    // A table without an entry is shown under its own name.
    return nouns.value(table, table);
}

// Any action other than INSERT or DELETE reads as a change. Without a name the noun stands alone:
// DELETE with "branch" and no name gives "Removal of branch".
QString described(const QString &action, const QString &noun, const QString &name)
{
    const QString what = name.isEmpty() ? noun : noun + u' ' + name;
    if (action == QLatin1StringView("INSERT"))
        return QStringLiteral("New ") + what;
    if (action == QLatin1StringView("DELETE"))
        return QStringLiteral("Removal of ") + what;
    return QStringLiteral("Changes to ") + what;
}

// Gives an empty string for an empty id or a listing no longer stored; callers then use a general
// wording. The id is taken by value because it must outlive the await.
QCoro::Task<QString> listingName(AppDatabase *db, QString id)
{
    if (id.isEmpty())
        co_return QString();
    const auto &t = db->listings();
    const auto listing = co_await db->getFirst(t.select().where(t.id == id));
    co_return listing ? listing->name : QString();
}

} // namespace

NeedsAttentionController::NeedsAttentionController(QObject *parent) : Controller(parent) {}

void NeedsAttentionController::init()
{
    if (auto *db = Services::find<AppDatabase>()) {
        // Both tables are watched because being set aside is recorded with the owner, apart from
        // the queue row itself.
        m_watch = connect(db, &AppDatabase::tablesChanged, this, [this](const QStringList &tables) {
            if (tables.contains(QStringLiteral("sync_queue")) || tables.contains(SyncQueueOwners::tableName))
                reload();
        });
    }
    reload();
}

void NeedsAttentionController::close()
{
    // Ends the reloads caused by table changes. If init found no database the connection is empty
    // and this does nothing.
    disconnect(m_watch);
}

// Requests made during a load are merged: however many arrive, they set one flag and the running
// load makes another pass. Two loads therefore never overlap and write m_items out of order.
void NeedsAttentionController::reload()
{
    if (m_loadRunning) {
        m_loadAgain = true;
        return;
    }
    launch(load(), QStringLiteral("Loading the changes that need attention"));
}

// Case and surrounding spaces do not matter, so " owner " passes; an empty or unknown role does
// not. The answer decides who may discard a counter sale.
bool NeedsAttentionController::maySettleSales(const QString &role)
{
    const QString upper = role.trimmed().toUpper();
    return upper == QLatin1StringView("ADMIN") || upper == QLatin1StringView("OWNER")
            || upper == QLatin1StringView("MERCHANT");
}

QString NeedsAttentionController::currentRole()
{
    // The role in the business context wins; the session's role is used when there is no context
    // or its role is empty.
    if (auto *context = Services::find<BusinessContext>(); context && !context->userRole().isEmpty())
        return context->userRole();
    return SessionManager::getUserRole();
}

// Builds the title shown for a row. Tables with their own wording return early; the rest fall
// through to a name from the payload and described(). A payload that is not a JSON object becomes
// an empty one, so the title turns general instead of failing.
QCoro::Task<QString> NeedsAttentionController::describe(AppDatabase *db, LocalSyncQueueItem row)
{
    const QJsonObject payload = QJsonDocument::fromJson(row.payload.toUtf8()).object();
    const QString &table = row.targetTable;
    if (table == QLatin1StringView("marketplace_checkout")) {
        // A sale is titled from the local order, not from the payload; if that order is gone, the
        // record id still identifies it.
        const auto order = co_await db->getFirst(db->orders().withId(row.recordId));
        if (!order)
            co_return QStringLiteral("Counter sale ") + row.recordId;
        const QString number = order->orderNum.isEmpty() ? order->id : order->orderNum;
        const QString currency = order->checkoutCurrency.value_or(QStringLiteral("NGN"));
        co_return QStringLiteral("Counter sale %1, %2").arg(number, Money(order->totalAmount, currency).grouped());
    }
    if (table == QLatin1StringView("business_settings"))
        co_return QStringLiteral("Store settings");
    if (table == QLatin1StringView("staff/resend"))
        co_return QStringLiteral("Invitation resend");
    if (table == QLatin1StringView("inventory_ledger")) {
        const QString name = co_await listingName(db, textOf(payload, "listing_id"));
        // The signed quantity_delta is preferred, with quantity as the fallback when that key is
        // absent.
        const QJsonValue quantity = payload.contains(QStringLiteral("quantity_delta"))
                ? payload.value(QStringLiteral("quantity_delta"))
                : payload.value(QStringLiteral("quantity"));
        const QString kind = textOf(payload, "type") == QLatin1StringView("RESTOCK") ? QStringLiteral("Restock of ")
                                                                                   : QStringLiteral("Stock change of ");
        QString text = kind + (name.isEmpty() ? QStringLiteral("a listing") : name);
        // A negative number brings its own sign, so just positive ones get a plus: 5 gives " (+5)"
        // and -3 gives " (-3)". A quantity that is not a number is left out.
        if (quantity.isDouble())
            text += QStringLiteral(" (%1%2)").arg(quantity.toDouble() > 0 ? QStringLiteral("+") : QString()).arg(quantity.toInteger());
        co_return text;
    }
    // The first text that is not empty wins, in the order name, user_name, user_email.
    QString name = textOf(payload, "name");
    if (name.isEmpty())
        name = textOf(payload, "user_name");
    if (name.isEmpty())
        name = textOf(payload, "user_email");
    if (table == QLatin1StringView("listings")) {
        // An update may carry just the changed fields, so the name is then read from the local
        // listing.
        if (name.isEmpty())
            name = co_await listingName(db, row.recordId);
        // The timestamp is ignored when deciding whether the price alone changed: selling_price
        // with updated_at gives "Price of ...", while selling_price with name gives "Changes to
        // listing ...".
        QStringList keys = payload.keys();
        keys.removeAll(QStringLiteral("updated_at"));
        if (row.action == QLatin1StringView("UPDATE") && keys == QStringList{QStringLiteral("selling_price")})
            co_return QStringLiteral("Price of ") + (name.isEmpty() ? QStringLiteral("a listing") : name);
    }
    co_return described(row.action, nounOf(table), name);
}

QCoro::Task<> NeedsAttentionController::load()
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        co_return;
    // Raised after the database check, because the early return above comes before the scope that
    // lowers it. Left raised, it would make reload() merely note its requests and never start a
    // load.
    m_loadRunning = true;
    // Lowers the flag when the coroutine ends, also through an exception. The controller may be
    // destroyed while a read is pending, hence the QPointer.
    BusyScope running([self = QPointer<NeedsAttentionController>(this)](bool on) {
        if (self && !on)
            self->m_loadRunning = false;
    });
    // The loading state is announced just for an empty list; a list with items stays on screen
    // until its replacement is ready.
    if (m_items.isEmpty() && !m_loading) {
        m_loading = true;
        Q_EMIT itemsChanged();
    }
    do {
        // Cleared before the reads, so a change reported while they run asks for another pass.
        // Clearing it after them would lose that request.
        m_loadAgain = false;
        // Business and role are read anew in each pass, so a repeated pass follows a switch made
        // during the one before.
        const QString businessId = SessionManager::getBusinessId();
        const bool settlesSales = maySettleSales(currentRole());
        const QList<LocalSyncQueueItem> rows = co_await guarded(db->get(db->syncQueue().inQueueOrder()));
        const QHash<qint64, SyncQueueOwners::Owner> owners = co_await guarded(SyncQueueOwners::all(*db));
        QVariantList items;
        for (const LocalSyncQueueItem &row : rows) {
            // Rows without an owner record, or not set aside, are still ordinary queue entries and
            // do not belong in this list.
            const auto owner = owners.find(row.id);
            if (owner == owners.end() || !owner->isSetAside())
                continue;
            // A row recorded for another business is hidden; one with no recorded business is
            // shown whichever business is signed in.
            if (owner->businessId && *owner->businessId != businessId)
                continue;
            const QString title = co_await guarded(describe(db, row));
            const bool isSale = row.targetTable == QLatin1StringView("marketplace_checkout");
            QString when;
            // Month names are English whatever the system language, and the time is the device's
            // local time. Without a recorded time the text stays empty.
            if (owner->setAsideAtSecs)
                when = QLocale(QLocale::English).toString(QDateTime::fromSecsSinceEpoch(*owner->setAsideAtSecs),
                                                          QStringLiteral("d MMM yyyy, HH:mm"));
            // The id travels as text: itemWithId compares it as text and the actions turn it back
            // into a number. canDiscard is true for anything but a sale; for a sale it depends on
            // the role at load time.
            items << QVariantMap{{QStringLiteral("id"), QString::number(row.id)},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("message"), owner->setAsideReason.value_or(QString())},
                                 {QStringLiteral("when"), when},
                                 {QStringLiteral("tries"), owner->tries},
                                 {QStringLiteral("isSale"), isSale},
                                 {QStringLiteral("canDiscard"), !isSale || settlesSales}};
        }
        // Replaced in one step after all titles are ready, so the interface does not see a
        // half-built list between awaits.
        m_items = items;
        m_loading = false;
        Q_EMIT itemsChanged();
    } while (m_loadAgain);
}

// An empty map means the id is not in the current list; callers treat that as an item that can no
// longer be acted on.
QVariantMap NeedsAttentionController::itemWithId(const QString &id) const
{
    for (const QVariant &item : m_items) {
        const QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("id")).toString() == id)
            return map;
    }
    return {};
}

// An empty id means no action is running. The signal is sent just when the value changes.
void NeedsAttentionController::setWorking(const QString &id)
{
    if (m_workingId != id) {
        m_workingId = id;
        Q_EMIT workingChanged();
    }
}

void NeedsAttentionController::retry(const QString &id)
{
    // One action at a time, each once per press.
    if (!m_workingId.isEmpty() || itemWithId(id).isEmpty())
        return;
    // Set before the coroutine is launched, so a second press is already turned away by the check
    // above.
    setWorking(id);
    launch(retryAsync(id), QStringLiteral("Retrying a change"));
}

// Puts the row back in the queue, runs a push and then reads the row again, because the outcome
// shows in what is left of it. The scope frees m_workingId on each way out, including the early
// return.
QCoro::Task<> NeedsAttentionController::retryAsync(QString id)
{
    BusyScope working([self = QPointer<NeedsAttentionController>(this)](bool on) {
        if (self && !on)
            self->setWorking(QString());
    });
    auto *db = Services::find<AppDatabase>();
    auto *engine = Services::find<SyncEngineService>();
    if (!db || !engine)
        co_return;
    // Taken before the first await: requeueing can trigger a reload that drops the item from the
    // list, and the notices still need its title.
    const QString title = itemWithId(id).value(QStringLiteral("title")).toString();
    const qint64 queueId = id.toLongLong();
    try {
        co_await guarded(SyncQueueOwners::requeue(*db, queueId));
        co_await guarded(engine->processSyncQueue());
        // Three outcomes are told apart: the row is gone (sent), it is set aside again (refused,
        // with the recorded reason), or it is still waiting in the queue, for example when the
        // push could not deliver it.
        const QList<LocalSyncQueueItem> left = co_await guarded(db->get(db->syncQueue().select().where(db->syncQueue().id == queueId)));
        const QHash<qint64, SyncQueueOwners::Owner> owners = co_await guarded(SyncQueueOwners::all(*db));
        if (left.isEmpty()) {
            ToastHelper::showNotice(ToastHelper::Kind::Success, QStringLiteral("Sent"),
                                    title + QStringLiteral(" reached the server."));
        } else if (const auto owner = owners.find(queueId); owner != owners.end() && owner->isSetAside()) {
            ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Still refused"),
                                    owner->setAsideReason.value_or(QString()));
        } else {
            ToastHelper::showNotice(ToastHelper::Kind::Info, QStringLiteral("Queued"),
                                    title + QStringLiteral(" is queued again and goes out as soon as it can."));
        }
    } catch (const std::exception &e) {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                                QStringLiteral("The change could not be retried: ") + QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, since the row may have been requeued before the error came.
    engine->refreshQueueState();
    reload();
}

// Prepares the question and remembers the id; nothing is removed until confirmDiscard.
void NeedsAttentionController::askDiscard(const QString &id)
{
    const QVariantMap item = itemWithId(id);
    if (!m_workingId.isEmpty() || item.isEmpty())
        return;
    if (!item.value(QStringLiteral("canDiscard")).toBool()) {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Not allowed"),
                                QStringLiteral("Only an admin or the owner can discard a counter sale."));
        return;
    }
    const QString title = item.value(QStringLiteral("title")).toString();
    const QString loss = item.value(QStringLiteral("isSale")).toBool()
            ? QStringLiteral("The sale will never reach the server: it stays out of the business's sales and stock "
                             "figures there.")
            : QStringLiteral("This change will never reach the server: the server keeps what it has now.");
    m_pendingDiscard = id;
    // Passing both texts to one arg() call fills them in a single pass, so a title that itself
    // contains "%2" is left as it is.
    m_confirmText = QStringLiteral("Discard \u201c%1\u201d? %2 A copy is kept in this device's journal.").arg(title, loss);
    Q_EMIT confirmChanged();
}

void NeedsAttentionController::cancelDiscard()
{
    // With nothing pending no signal is sent.
    if (m_pendingDiscard.isEmpty())
        return;
    m_pendingDiscard.clear();
    m_confirmText.clear();
    Q_EMIT confirmChanged();
}

void NeedsAttentionController::confirmDiscard()
{
    // Copied first, because cancelDiscard() below clears m_pendingDiscard.
    const QString id = m_pendingDiscard;
    if (id.isEmpty() || !m_workingId.isEmpty())
        return;
    cancelDiscard();
    setWorking(id);
    launch(discardAsync(id), QStringLiteral("Discarding a change"));
}

// Moves the row to the journal in one transaction and then lets the queue continue. The item is
// looked up again, since the list may have been reloaded after the question was asked.
QCoro::Task<> NeedsAttentionController::discardAsync(QString id)
{
    BusyScope working([self = QPointer<NeedsAttentionController>(this)](bool on) {
        if (self && !on)
            self->setWorking(QString());
    });
    auto *db = Services::find<AppDatabase>();
    if (!db)
        co_return;
    const QVariantMap item = itemWithId(id);
    // Checked again at the moment of the discard: the role may have changed.
    if (item.isEmpty() || (item.value(QStringLiteral("isSale")).toBool() && !maySettleSales(currentRole()))) {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Not allowed"),
                                QStringLiteral("Only an admin or the owner can discard a counter sale."));
        co_return;
    }
    const QString title = item.value(QStringLiteral("title")).toString();
    const qint64 queueId = id.toLongLong();
    // The user is read before the transaction starts and captured by value, so the journal names
    // whoever was signed in when the discard began.
    const QString by = SessionManager::getUserId();
    try {
        const bool moved = co_await guarded(db->transaction([queueId, title, by](storage::Transaction &tx) -> QCoro::Task<bool> {
            co_return co_await SyncQueueOwners::moveToJournal(tx, queueId, title, by);
        }));
        // When nothing was moved no notice appears, but the refresh below still runs and brings
        // the list up to date.
        if (moved)
            ToastHelper::showNotice(ToastHelper::Kind::Plain, QStringLiteral("Discarded"),
                                    title + QStringLiteral(" was discarded; a copy stays in this device's journal."));
    } catch (const std::exception &e) {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                                QStringLiteral("The change could not be discarded: ") + QString::fromUtf8(e.what()));
        // After an error the queue is not pushed and the list is not reloaded.
        co_return;
    }
    // The changes of its record that waited behind it may go out now.
    if (auto *engine = Services::find<SyncEngineService>()) {
        engine->refreshQueueState();
        // The push is not awaited, so the item stops showing as being worked on without waiting
        // for the network. The engine is passed as a QPointer parameter, kept in the coroutine
        // frame and tested before use.
        runDetached([](QPointer<SyncEngineService> e) -> QCoro::Task<> {
            if (e)
                co_await e->processSyncQueue();
        }(engine), QStringLiteral("Failed to process sync queue"));
    }
    reload();
}
