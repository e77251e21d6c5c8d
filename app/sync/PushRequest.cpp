/*
 * Sends one queued row to the backend and returns the outcome judged from the reply. pickSession()
 * must run first: it notes the business and user that checkSession() compares before each request,
 * since the session may change while a coroutine is suspended. send() picks the route by table:
 * stock entries, settings and sales have their own, the others share one built from the table's
 * name. Listings have their local pictures uploaded first, and a sale's body is built from the
 * stored order. A changed session or a failed upload leaves as an exception, not as an outcome.
 */
#include "sync/PushRequest.h"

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
    // When failed_entries has an entry, results are not consulted, even if that entry carries no
    // error text; the search goes on with the message.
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
                // The first result in error ends the search, with or without a text of its own.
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

} // namespace

void PushRequest::pickSession()
{
    m_rowBusinessId = SessionManager::getBusinessId();
    m_rowUserId = SessionManager::getUserId();
}

// The payload is taken by reference because uploading pictures rewrites its media_urls, which the
// caller then sees too. Both arguments must outlive the coroutine.
QCoro::Task<SendOutcome> PushRequest::send(const LocalSyncQueueItem &row, Payload &cleaned)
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
        // An id already among the values wins over the row's record id; the reply may name the
        // entry by either, so both go into names below.
        if (!entry.contains(QStringLiteral("id")))
            entry.set(QStringLiteral("id"), row.recordId);
        checkSession();
        const ApiResponse response = co_await SyncApi::sendLedger({entry});
        // Accepted only when the reply accounts for this entry with a success.
        const QSet<QString> names{row.recordId, cleaned.value(QStringLiteral("id")).toString(),
                                  cleaned.value(QStringLiteral("idempotency_key")).toString()};
        // Filled by accepts and read by text, so that a "failed" count that cannot be read becomes
        // the reason of the refusal. This relies on accepts having run first.
        QString conversionError;
        const auto accepts = [&](const QJsonObject &reply) {
            if (!SendRules::saysSuccess(reply))
                return false;
            try {
                // A count other than 0 refuses the entry even if a result says success; a reply
                // without the count goes on to the results.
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
                // The tests for empty texts matter because names holds an empty text when the
                // values lack an id or an idempotency key: with names {"L7", ""}, a success that
                // names no entry would otherwise match.
                if (entry.value(QStringLiteral("status")).toString() == QLatin1StringView("success")
                    && ((!id.isEmpty() && names.contains(id)) || (!key.isEmpty() && names.contains(key))))
                    return true;
            }
            // A reply that reports success but lists no matching result counts as a refusal, so
            // the entry is not taken as stored on its word alone.
            return false;
        };
        const auto text = [&](const QJsonObject &reply) {
            return conversionError.isEmpty() ? ledgerRefusal(reply) : conversionError;
        };
        co_return judge(response, accepts, text);
    }

    // The settings have one fixed address: the record id is not part of it, and an insert or a
    // delete is refused without a request.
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
            // An order gone from the local store is reported through its own flag, with no request
            // made, so the caller can tell it from a refusal.
            SendOutcome missing;
            missing.orderMissing = true;
            co_return missing;
        }
        // Checked after the body is built, since reading the order suspends and the session may
        // change meanwhile.
        checkSession();
        co_return judge(co_await SyncApi::send("POST", SyncApi::endpointUrl(QStringLiteral("marketplace/checkout")),
                                               JsonBody(*body)));
    }

    // Must come before the bodies below are made, as they copy the payload with the uploaded
    // addresses in it.
    if (target == QLatin1StringView("listings") && (isInsert || isUpdate))
        co_await uploadListingMedia(row.recordId, cleaned);

    QString endpoint = target;
    // The table name gives the path: business_customers becomes business-customers.
    endpoint.replace(u'_', u'-');
    const QString recordUrl = SyncApi::endpointUrl(endpoint) + u'/' + ApiClient::pathSegment(row.recordId);
    // An unknown action sends nothing, so it skips the check and reaches the refusal at the end.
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

// Throws when nobody is logged in or when either id differs from those noted by pickSession(), so
// a row is not sent under another business or user. It belongs right before a request, with no
// suspension between them.
void PushRequest::checkSession() const
{
    if (!SessionManager::isLoggedIn() || SessionManager::getBusinessId() != m_rowBusinessId
        || SessionManager::getUserId() != m_rowUserId)
        throw SessionChanged();
}

// Replaces local picture paths with the addresses the backend returns, in the payload and then in
// the store. The payload changes only after every upload has succeeded, and a failure in any step
// keeps send() from sending the listing.
QCoro::Task<> PushRequest::uploadListingMedia(QString listingId, Payload &cleaned)
{
    const QJsonValue media = cleaned.value(QStringLiteral("media_urls"));
    if (media.isUndefined() || media.isNull())
        co_return;
    try {
        QJsonArray entries;
        // The list may be stored as a JSON array or as a text holding one; both are brought to the
        // same form.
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
            // A path outside the media folder does not stop the listing: it is sent as it stands,
            // like an entry that does not start with a slash.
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
                // A picture listed twice is uploaded once, and both places get the same address.
                if (!uploaded.contains(text)) {
                    checkSession();
                    const std::optional<QString> url = co_await SyncApi::uploadMedia(text);
                    // Addresses already received in this call are dropped with the exception, so a
                    // later try uploads those pictures again.
                    if (!url)
                        throw std::runtime_error(("Media upload failed for " + text).toStdString());
                    uploaded.insert(text, *url);
                }
                sent.append(uploaded.value(text));
            } else {
                sent.append(entry);
            }
        }
        // With no local picture the payload keeps media_urls in the form it came in, and the store
        // is not written.
        if (uploaded.isEmpty())
            co_return;
        // The new list goes out as a compact JSON text, even if it came in as an array.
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
        // Rethrown as the same exception, so the caller can still tell CannotBeSent from a failed
        // upload.
        throw;
    }
}

// Builds the sale from the stored order, its sub-orders and its items; of the queued values only
// the VAT rate is used. Returns nothing when the order is not in the store.
QCoro::Task<std::optional<OrderedJson>> PushRequest::checkoutBody(QString orderId, Payload details)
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
    // The customer, branch and pricing mode of the whole sale are those of the first sub-order
    // read. Without sub-orders the first two are null and the mode is "selling".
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
        // An item takes the affiliate code of the sub-order it belongs to; when there is none, the
        // key is left out rather than sent as null.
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
        // Vouchers are keyed by business, so if two sub-orders of one business each carry one, the
        // later one read stays.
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
    // Only a number is passed on, 0 included; when the rate is missing or is a text, the key is
    // left out.
    if (vat.isDouble())
        body.add(QStringLiteral("vat_percentage"), vat.toDouble());
    if (!vouchers.isEmpty())
        body.add(QStringLiteral("applied_vouchers"), vouchers.toOrderedJson());
    co_return body;
}
