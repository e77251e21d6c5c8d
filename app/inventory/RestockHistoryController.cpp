/*
 * Turns a live query of restock entries into formatted rows for a list model, with an optional
 * filter by supplier. Two watches feed it: one refills the supplier choices, the other converts
 * each entry to a variant map and keeps them all, unfiltered, in m_events. When the events or the
 * user's filter change, rebuild formats the matching events and syncs them into the model by id.
 * Nothing arrives until init has bound the watches, and a change of business binds them again.
 */
#include "inventory/RestockHistoryController.h"

#include "core/ListSync.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "ui/BusinessContext.h"

#include <QLocale>

#include <limits>

// The role names given to the model have to match the keys that rebuild writes, with "id" as the
// row key.
RestockHistoryController::RestockHistoryController(QObject *parent)
    : Controller(parent)
    , m_database(Services::find<AppDatabase>())
    , m_filtered(QStringLiteral("id"), {"id", "date_text", "itemName", "supplierName", "staffName", "quantity_text",
                                        "unit_cost_text", "total_text", "notes"})
{
    m_options = {QVariantMap{{"value", QStringLiteral("ALL")}, {"name", QStringLiteral("All Suppliers")}}};
}

RestockHistoryController::~RestockHistoryController() = default;

void RestockHistoryController::init()
{
    if (!m_database)
        return;
    bindStreams();
    // Another business's token (a switch) brings that business's restocks.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this](const QString &) {
        // A token change within the same business keeps the running watches and the filter. The
        // pointer check also stops a closed page from binding again, because close resets the
        // watches but leaves this connection in place.
        if (m_suppliersWatch && SessionManager::getBusinessId() != m_businessId) {
            // A supplier id of the previous business would match nothing in the new one. The rows
            // are rebuilt when the new events watch reports.
            assignAndNotify(this, m_filter, QStringLiteral("ALL"), &RestockHistoryController::supplierFilterChanged);
            bindStreams();
        }
    });
}

void RestockHistoryController::bindStreams()
{
    const QString business = SessionManager::getBusinessId();
    // Remembered so that the token handler can tell a switch of business from a mere new token.
    m_businessId = business;
    AppDatabase &db = *m_database;
    // Assigning here destroys the previous watch together with its connection, so binding again
    // does not double the updates.
    m_suppliersWatch = db.watch(storage::liveRowsOf(db.suppliers(), business));
    connect(m_suppliersWatch.get(), &storage::QueryWatch::updated, this, [this] {
        QVariantList options{QVariantMap{{"value", QStringLiteral("ALL")}, {"name", QStringLiteral("All Suppliers")}}};
        for (const LocalSupplier &s : m_suppliersWatch->value())
            options.append(QVariantMap{{"value", s.id}, {"name", s.name}});
        m_options = options;
        Q_EMIT supplierOptionsChanged();
    });
    m_eventsWatch = db.watch(db.inventoryLedger().restockHistory(business));
    connect(m_eventsWatch.get(), &storage::QueryWatch::updated, this, [this] {
        QList<QVariantMap> events;
        for (const RestockHistoryEntry &entry : m_eventsWatch->value())
            events.append(eventOf(entry));
        // Stored before the rebuild, which reads m_events through filteredEvents.
        m_events = events;
        rebuild();
    });
}

void RestockHistoryController::close()
{
    m_suppliersWatch.reset();
    m_eventsWatch.reset();
}

void RestockHistoryController::setSupplierFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    assignAndNotify(this, m_filter, filter, &RestockHistoryController::supplierFilterChanged);
    rebuild();
}

QString RestockHistoryController::dateText(const QDateTime &date)
{
    // The locale is fixed, so month names and AM/PM do not follow the device's language, while the
    // time is converted to the device's zone: 14:07 local is shown as 2:07 PM.
    return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(date.toLocalTime(), QStringLiteral("MMM d, yyyy • h:mm AP"));
}

QVariantMap RestockHistoryController::eventOf(const RestockHistoryEntry &entry)
{
    // A missing staff row, a row without a user name and an empty name all end up here as an empty
    // string, shown below as "Admin".
    const QString staffName = entry.staff ? entry.staff->userName.value_or(QString()) : QString();
    // Date, quantity and cost stay raw values and are formatted in rebuild. An entry whose
    // supplier is missing gets an empty supplier id, so choosing a supplier from the list hides it
    // and "ALL" shows it.
    return {
            {"id", entry.entry.id},
            {"date", entry.entry.createdAt.toLocalTime()},
            {"itemName", entry.listing ? entry.listing->name : QStringLiteral("Unknown Item")},
            {"supplierId", entry.supplier ? entry.supplier->id : QString()},
            {"supplierName", entry.supplier ? entry.supplier->name : QStringLiteral("Unknown Supplier")},
            {"quantity", entry.entry.quantityDelta},
            {"unitCost", entry.entry.unitCostPrice.value_or(0)},
            {"staffName", staffName.isEmpty() ? QStringLiteral("Admin") : staffName},
            {"notes", entry.entry.notes.value_or(QString())},
    };
}

QList<QVariantMap> RestockHistoryController::filteredEvents() const
{
    if (m_filter == QLatin1String("ALL"))
        return m_events;
    QList<QVariantMap> matching;
    for (const QVariantMap &event : m_events) {
        if (event.value(QStringLiteral("supplierId")).toString() == m_filter)
            matching.append(event);
    }
    return matching;
}

void RestockHistoryController::rebuild()
{
    auto *context = Services::find<BusinessContext>();
    const QString currency = context ? context->businessCurrency() : QString();
    QList<QVariantMap> rows;
    for (const QVariantMap &event : filteredEvents()) {
        const qint64 quantity = event.value(QStringLiteral("quantity")).toLongLong();
        // The ledger's unit cost is in major units already.
        const Money unitCost = Money::fromMajor(event.value(QStringLiteral("unitCost")).toDouble(), currency);
        // A unit cost of 12.50 and a quantity of 4 give a total of 50.00. When times yields no
        // value, the row says "Too large" instead of an amount.
        const auto total = unitCost.times(quantity, std::numeric_limits<qint64>::max());
        rows.append({{"id", event.value(QStringLiteral("id"))},
                     {"date_text", dateText(event.value(QStringLiteral("date")).toDateTime())},
                     {"itemName", event.value(QStringLiteral("itemName"))},
                     {"supplierName", event.value(QStringLiteral("supplierName"))},
                     {"staffName", event.value(QStringLiteral("staffName"))},
                     {"quantity_text", QStringLiteral("+") + QString::number(quantity)},
                     {"unit_cost_text", unitCost.grouped()},
                     {"total_text", total ? total->grouped() : QStringLiteral("Too large")},
                     {"notes", event.value(QStringLiteral("notes"))}});
    }
    syncRows(m_filtered, rows, QStringLiteral("id"));
}
