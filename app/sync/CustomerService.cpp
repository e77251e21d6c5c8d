/*
 * Exchanges a business's customers with the backend and offers linking and searching of registered
 * users. A sync reads the local rows, posts them, and stores the customers that come back;
 * syncCustomers wraps this with the progress state and error handling, while _sync does the work
 * and may throw. Linking posts the user id, runs a sync, and then reads the customer from the
 * local store. Failures are logged and turned into a status message or an empty result. Because
 * the service can be destroyed during a wait, syncCustomers checks a guard before touching itself
 * again.
 */
#include "sync/CustomerService.h"

#include "core/Clock.h"
#include "core/Services.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/CustomerApi.h"
#include "sync/LocalRepository.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

using namespace syncutil;

namespace {

// The customer family: a JSON object with a boolean "success"; anything else
// is an error the operation catches and logs.
const ReplyPolicy &customerPolicy()
{
    static const ReplyPolicy policy{
            .family = QStringLiteral("business customer"),
            .undecodable = ReplyPolicy::Undecodable::Raise,
            .undecodableText = QStringLiteral("Invalid response format"),
            .nonObject = ReplyPolicy::NonObject::AsUndecodable,
            .addStatusCode = false,
            .success = ReplyPolicy::Success::SuccessFlag,
    };
    return policy;
}

// Callers check the HTTP status first, so an error reply with another body shape does not end up
// here.
QJsonObject customerReply(const ApiResponse &response)
{
    const DecodedReply decoded = ReplyDecoder::decode(customerPolicy(), response);
    // Tests the type rather than the truth: a missing "success", 1 or "true" raises an error,
    // while false passes and is left to the caller. The later toBool() calls depend on this, as
    // toBool() would quietly give false for a non-boolean.
    if (decoded.map.value(QStringLiteral("success")).typeId() != QMetaType::Bool)
        ReplyDecoder::raise(customerPolicy(), QStringLiteral("\"success\" is not a boolean"));
    return QJsonObject::fromVariantMap(decoded.map);
}

// Optional columns keep a missing value as null, while required ones get a fallback: empty text,
// zero or the current time. The time is taken once, so a customer with neither timestamp gets the
// same value for both.
LocalBusinessCustomer customerFromReply(const QJsonObject &o)
{
    const QDateTime now = Clock::instance().nowUtc().toLocalTime();
    LocalBusinessCustomer c;
    c.id = readText(o, QStringLiteral("id"));
    c.businessId = readText(o, QStringLiteral("business_id"));
    c.userId = readOptionalText(o, QStringLiteral("user_id")).value_or(QString());
    c.name = readOptionalText(o, QStringLiteral("name")).value_or(QString());
    c.phone = readOptionalText(o, QStringLiteral("phone_number"));
    c.email = readOptionalText(o, QStringLiteral("email"));
    c.address = readOptionalText(o, QStringLiteral("address"));
    c.voucherCode = readOptionalText(o, QStringLiteral("voucher_code"));
    c.totalSpent = readOptionalReal(o, QStringLiteral("total_spent")).value_or(0.0);
    c.voucherBalance = readOptionalInteger(o, QStringLiteral("voucher_balance")).value_or(0);
    c.lastPurchaseDate = readOptionalTime(o, QStringLiteral("last_purchase_date"));
    c.createdAt = readOptionalTime(o, QStringLiteral("created_at")).value_or(now);
    c.updatedAt = readOptionalTime(o, QStringLiteral("updated_at")).value_or(now);
    return c;
}

// Keeps the key in the record with a JSON null, rather than leaving it out, when the customer has
// no such value.
QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

CustomerService::CustomerService(AppDatabase *database, QObject *parent)
    : SyncStatusSource(parent), m_database(database)
{
}

// A database given to the constructor wins; otherwise the registered one is looked up on each
// call.
AppDatabase *CustomerService::database() const
{
    return m_database ? m_database : Services::find<AppDatabase>();
}

QCoro::Task<QList<LocalBusinessCustomer>> CustomerService::getLocalCustomers()
{
    co_return co_await LocalRepository(database()).getBusinessCustomers(SessionManager::getBusinessId());
}

QCoro::Task<> CustomerService::syncCustomers()
{
    // No wait lies between this test and setSyncing(true), so a second call on the same thread
    // cannot slip in between. It returns at once and does not wait for the running sync.
    if (isSyncing())
        co_return;
    auto alive = guard(this);
    setSyncing(true);
    setProgress(0.0);
    setMessage(QStringLiteral("Syncing customers..."));
    try {
        co_await _sync();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Customer sync failed: ") + QString::fromUtf8(e.what());
        // The object may have gone while _sync was waiting, so its members are touched only if the
        // guard still holds.
        if (alive)
            setMessage(QStringLiteral("Customer sync failed"));
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike, so the busy flag cannot stay set and block later
    // syncs.
    setSyncing(false);
    setProgress(1.0);
    // Clears the text only if it is still the one set at the start, so "Customer sync failed"
    // stays visible.
    if (message() == QStringLiteral("Syncing customers..."))
        setMessage(QString());
}

QCoro::Task<> CustomerService::_sync()
{
    const QString businessId = SessionManager::getBusinessId();
    // Taken before the first wait: from there on the method uses local variables only, so it does
    // not depend on the service still existing.
    AppDatabase *db = database();
    const QList<LocalBusinessCustomer> local = co_await LocalRepository(db).getBusinessCustomers(businessId);
    QList<OrderedJson> records;
    for (const LocalBusinessCustomer &row : local) {
        OrderedJson record;
        record.add(QStringLiteral("id"), row.id)
                .add(QStringLiteral("name"), row.name)
                .add(QStringLiteral("phone_number"), orNull(row.phone))
                .add(QStringLiteral("email"), orNull(row.email))
                .add(QStringLiteral("address"), orNull(row.address))
                .add(QStringLiteral("total_spent"), row.totalSpent)
                .add(QStringLiteral("created_at"), wireTime(row.createdAt));
        records.append(record);
    }
    OrderedJson body;
    body.add(QStringLiteral("customers"), records);
    const ApiResponse response = co_await CustomerApi::syncCustomers(body);
    // Returning here stores nothing and throws nothing, so syncCustomers finishes without a
    // failure message. A reply with "success" false is treated the same way.
    if (response.statusCode != 200)
        co_return;
    const QJsonObject reply = customerReply(response);
    if (!reply.value(QStringLiteral("success")).toBool())
        co_return;
    const QJsonValue customers = reply.value(QStringLiteral("customers"));
    // A missing or null list counts as no customers, since toArray() then gives an empty array.
    // Any other type is an error, which toArray() alone would hide.
    if (!customers.isUndefined() && !customers.isNull() && !customers.isArray())
        throw ReplyFormatError("\"customers\" is not a list");
    // Stored as the backend has them, without queueing: they are its own
    // copies, and echoing them back would queue changes it refuses.
    // A malformed customer stops the list there; those before it are kept.
    QList<LocalBusinessCustomer> rows;
    // The exception is kept because co_await is not allowed inside a catch handler, and the good
    // rows must be stored first. If the third of five customers is malformed, the first two are
    // stored and the error is then rethrown, which makes syncCustomers report a failure.
    std::exception_ptr malformed;
    try {
        for (const QJsonValue &element : customers.toArray()) {
            if (!element.isObject())
                throw ReplyFormatError("A customer is not a JSON object");
            rows.append(customerFromReply(element.toObject()));
        }
    } catch (const std::exception &) {
        malformed = std::current_exception();
    }
    co_await LocalRepository(db).storeServerCustomers(rows);
    if (malformed)
        std::rethrow_exception(malformed);
}

// Returns the customer as stored locally, not as sent in the reply.
QCoro::Task<std::optional<LocalBusinessCustomer>> CustomerService::linkRegisteredUser(QString userId)
{
    try {
        const ApiResponse response = co_await CustomerApi::addRegisteredUser(userId);
        if (response.statusCode != 200 && response.statusCode != 201)
            co_return std::nullopt;
        const QJsonObject reply = customerReply(response);
        if (!reply.value(QStringLiteral("success")).toBool())
            co_return std::nullopt;
        // Brings the new customer into the local store before it is looked up below. A failed sync
        // does not throw here, because syncCustomers handles its own exceptions, so the lookup
        // still runs.
        co_await syncCustomers();
        // The reply's customer serves only to give the id. Without one the result is empty,
        // although the link was accepted and the sync has run.
        const QJsonValue customer = reply.value(QStringLiteral("customer"));
        if (customer.isUndefined() || customer.isNull())
            co_return std::nullopt;
        co_return co_await LocalRepository(database()).getBusinessCustomerById(
                readText(customer.toObject(), QStringLiteral("id")));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Link registered user failed: ") + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}

// An empty result can mean no match, a refused request or a failure; only exceptions are logged.
QCoro::Task<QVariantList> CustomerService::searchUsers(QString query)
{
    if (query.isEmpty())
        co_return QVariantList();
    try {
        const ApiResponse response = co_await CustomerApi::searchUsers(query);
        if (response.statusCode != 200)
            co_return QVariantList();
        const QJsonObject reply = customerReply(response);
        if (!reply.value(QStringLiteral("success")).toBool())
            co_return QVariantList();
        const QJsonValue users = reply.value(QStringLiteral("users"));
        // A "users" list takes precedence, even when empty. Only if it is missing or null is a
        // single "user" tried, which is wrapped in a list of one so that callers handle one shape.
        if (!users.isUndefined() && !users.isNull()) {
            if (!users.isArray())
                throw ReplyFormatError("\"users\" is not a list");
            co_return users.toArray().toVariantList();
        }
        const QJsonValue user = reply.value(QStringLiteral("user"));
        if (!user.isUndefined() && !user.isNull())
            co_return QVariantList{user.toVariant()};
        co_return QVariantList();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Search users failed: ") + QString::fromUtf8(e.what());
        co_return QVariantList();
    }
}
