/*
 * Loads a single sub-order by id, turns its record into ready-made texts and flags for the page,
 * and sends the seller's actions to the backend. A successful load goes through setSubOrder, which
 * has viewOf and disputeBanner build the map the page binds to. The invokable methods check their
 * input and start coroutines; an accepted PIN, extension answer, escalation or piece of evidence
 * is followed by a reload rather than a local edit of the record. Escalating a dispute and
 * messaging the buyer take their ids from the loaded record, so before a load they do nothing.
 */
#include "finance/BusinessSubOrderDetailController.h"

#include "api/BusinessOrdersApi.h"
#include "api/ChatApi.h"
#include "api/DisputesApi.h"
#include "core/Observable.h"
#include "finance/BusinessOrderText.h"
#include "orders/OrdersRouteNames.h"
#include "ui/AppColor.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QDateTime>
#include <QDebug>

#include <stdexcept>

namespace {

// Tells a field that is missing or null from one that holds a value. A zero or an empty string
// still counts as present, unlike in textOr.
bool present(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    return value.isValid() && !value.isNull();
}

// Falls back on empty text as well as on a missing field, so a record with customer_name set to ""
// still shows "Unknown".
QString textOr(const QVariantMap &record, const QString &key, const QString &fallback)
{
    const QString text = record.value(key).toString();
    return text.isEmpty() ? fallback : text;
}

// Reuses the parsing of fundReleaseTarget by wrapping the time in a small record under the key
// that function is meant to read. The result always holds a QDateTime, an invalid one when the
// input is not a string or gives no target, and disputeBanner relies on that to drop the countdown
// label.
QVariant targetOf(const QVariant &time)
{
    if (time.typeId() != QMetaType::QString)
        return QDateTime();
    const QVariantMap holder{{QStringLiteral("auto_complete_at"), time}};
    return BusinessOrderText::fundReleaseTarget(holder).value_or(QDateTime());
}

void showFailure(const QString &, const QString &text)
{
    ToastHelper::showError(text);
}

} // namespace

BusinessSubOrderDetailController::BusinessSubOrderDetailController(QObject *parent) : Controller(parent) {}

BusinessSubOrderDetailController::~BusinessSubOrderDetailController()
{
    // Has to be called here, while this class's members still exist: they are already destroyed by
    // the time the base destructor runs.
    shutDown();
}

void BusinessSubOrderDetailController::init()
{
    m_subOrderId = argumentMap().value(QStringLiteral("subOrderId")).toString();
    // The loading flag starts as true, and without an id no load would run to clear it.
    if (m_subOrderId.isEmpty()) {
        // Nothing to load: say so instead of spinning for ever.
        setIsLoading(false);
        return;
    }
    // The two loads are started separately, so the timeline can arrive even when the detail
    // request fails.
    launch(fetchDetail(), QStringLiteral("Failed to load the sub-order"));
    launch(fetchTimeline(), QStringLiteral("Failed to load the sub-order timeline"));
}

// Replaces the stored record only on success. A failed load shows a toast, leaves the earlier
// sub-order on the page and ends before the timeline is fetched.
QCoro::Task<> BusinessSubOrderDetailController::fetchDetail()
{
    if (m_subOrderId.isEmpty())
        co_return;
    // The holder stays in scope to the end of the coroutine, so the busy state also covers the
    // timeline fetch below.
    auto busy = holdBusy(&BusinessSubOrderDetailController::setIsLoading);
    // Declared outside the try block so that a refusal, a failure and an exception all meet in the
    // one check below.
    ApiResult<SubOrder> loaded = ApiResult<SubOrder>::failure({});
    try {
        loaded = co_await guarded(BusinessOrdersApi::subOrder(m_subOrderId));
    } catch (const std::exception &) {
        // Not sent: said below with the general text.
        loaded = ApiResult<SubOrder>::failure({});
    }
    if (!loaded.ok()) {
        // The result's own message wins. The fallback depends on the kind of failure: a refusal by
        // the backend reads "Failed to load details", everything else "An error occurred".
        ToastHelper::showError(loaded.messageOr(loaded.refused() ? QStringLiteral("Failed to load details")
                                                                 : QStringLiteral("An error occurred")));
        co_return;
    }
    // Set before the timeline is awaited, so the page can show the details without waiting for the
    // second request.
    setSubOrder(loaded.value());
    co_await fetchTimeline();
}

// Leaves the loading flag alone and catches nothing: an exception passes on to the coroutine that
// awaits this one.
QCoro::Task<> BusinessSubOrderDetailController::fetchTimeline()
{
    if (m_subOrderId.isEmpty())
        co_return;
    const QVariantList events = co_await guarded(BusinessOrdersApi::getSubOrderTimeline(m_subOrderId));
    // Actions can fetch the timeline twice in a row, once inside fetchDetail and once after it.
    // Comparing first means an identical reply does not make the page rebuild its list.
    if (events != m_timeline) {
        m_timeline = events;
        Q_EMIT timelineChanged();
    }
}

// Shared course of the PIN check and the extension answer: wait for the call, report it, then
// reload. The parameters are taken by value because the coroutine goes on after its caller has
// returned, when references to the caller's strings would dangle.
QCoro::Task<> BusinessSubOrderDetailController::runConfirmation(QCoro::Task<ApiResult<QString>> call, QString success,
                                                                QString failure, QString raised)
{
    auto busy = holdBusy(&BusinessSubOrderDetailController::setIsLoading);
    const std::optional<QString> said = co_await BusinessOrderText::outcome(guarded(std::move(call)), failure, raised);
    // No value means the action did not succeed, so there is nothing new to load.
    if (!said)
        co_return;
    // An empty text still means success, just without words from the backend. For a PIN check that
    // gives "Delivery PIN verified"; a reply with its own text is shown as it is.
    ToastHelper::showSuccess(said->isEmpty() ? success : *said);
    co_await fetchDetail();
    // fetchDetail returns before its own timeline fetch when the detail load fails, so this call
    // still brings the new events in that case.
    co_await fetchTimeline();
}

// Not a coroutine itself: it starts the request and hands back the task of runConfirmation, adding
// only the texts for this action.
QCoro::Task<> BusinessSubOrderDetailController::verifyDeliveryPin(QString pin)
{
    return runConfirmation(BusinessOrdersApi::verifyPin(m_subOrderId, pin), QStringLiteral("Delivery PIN verified"),
                           QStringLiteral("Failed to verify PIN"),
                           QStringLiteral("An error occurred while verifying PIN"));
}

QCoro::Task<> BusinessSubOrderDetailController::respondToExtension(bool accept)
{
    // A plain function must still return a task, and a co_return here would turn the whole
    // function into a coroutine that could no longer return the one below. The empty lambda
    // supplies a task that finishes at once; it captures nothing, so nothing can dangle.
    if (m_subOrderId.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    return runConfirmation(
        BusinessOrdersApi::answerExtension(m_subOrderId, accept), QStringLiteral("Extension response recorded"),
        QStringLiteral("Failed to respond to extension"), QStringLiteral("An error occurred while responding"));
}

QCoro::Task<> BusinessSubOrderDetailController::escalateDispute()
{
    // The dispute id is read from the record as it is now, not passed in by the page. A missing or
    // null dispute becomes an empty map, so the id is empty and nothing is sent.
    const QVariantMap dispute = m_subOrder.record().value(QStringLiteral("active_dispute")).toMap();
    const QString disputeId = dispute.value(QStringLiteral("id")).toString();
    if (disputeId.isEmpty())
        co_return;
    auto busy = holdBusy(&BusinessSubOrderDetailController::setIsLoading);
    const ApiResult<bool> escalated = co_await guarded(DisputesApi::escalate(disputeId));
    // Tested before the general failure so that a refusal can show the backend's reason; other
    // failures get a fixed text.
    if (escalated.refused()) {
        showFailure(QStringLiteral("Error"), escalated.messageOr(QStringLiteral("Failed to escalate.")));
        co_return;
    }
    if (escalated.failed()) {
        showFailure(QStringLiteral("Error"), QStringLiteral("An error occurred during escalation."));
        co_return;
    }
    // The fixed text on purpose: the reply's own words are not shown here.
    ToastHelper::showSuccess(QStringLiteral("Dispute escalated to human support."));
    co_await fetchDetail();
    co_await fetchTimeline();
}

// Suspends until the evidence page closes, without holding the loading flag meanwhile.
QCoro::Task<> BusinessSubOrderDetailController::respondToDispute(QString disputeId)
{
    const QVariant result = co_await guarded(Navigator::instance().pushForResult(
        QString::fromLatin1(OrdersRoutes::disputeInitiation),
        QVariantMap{{QStringLiteral("dispute_id"), disputeId}, {QStringLiteral("sub_order_id"), m_subOrderId}}));
    // Only a real boolean true counts as accepted evidence. The type is checked first because
    // QVariant would also turn a text such as "done" into true.
    if (result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    co_await fetchDetail();
    co_await fetchTimeline();
}

// Three outcomes are possible: a conversation, which opens the chat page; a failure, which is
// thrown so that it shares the catch block with request errors; and a reply that is neither, which
// is written out in the toast.
QCoro::Task<> BusinessSubOrderDetailController::chatWithCustomer(QString userId, QString title)
{
    auto busy = holdBusy(&BusinessSubOrderDetailController::setIsLoading);
    QString failure;
    try {
        const QVariantMap reply = co_await guarded(
            // The business side names the buyer only: the request carries "user_id".
            ChatApi::initiateConversation(std::nullopt, userId));
        const ApiResult<QString> conversation = ChatApi::conversationOf(reply);
        if (conversation.failed())
            throw std::runtime_error(conversation.message().toStdString());
        if (conversation.ok()) {
            const QString conversationId = conversation.value();
            // Released by hand so that the loading state ends before the chat page is pushed, not
            // when the coroutine finishes.
            busy.release();
            Navigator::instance().push(QString::fromLatin1(OrdersRoutes::chatDetail),
                                       QVariantMap{{QStringLiteral("conversation_id"), conversationId},
                                                   {QStringLiteral("title"), title},
                                                   {QStringLiteral("is_business"), true}});
            co_return;
        }
        // For example, a reply with status "error" and message "x" ends up as "Failed to start
        // chat {status: error, message: x}".
        failure = describeReply(reply);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to start chat:" << error.what();
        // Matches the toStdString above, which encodes as UTF-8, so text outside ASCII survives
        // the trip through the exception.
        failure = QString::fromUtf8(error.what());
    }
    ToastHelper::showError(QStringLiteral("Failed to start chat ") + failure);
}

// True means the entry was passed on, not that the PIN was right: the backend's answer comes later
// as a toast from runConfirmation.
bool BusinessSubOrderDetailController::submitPin(const QString &entry)
{
    const QString pin = entry.trimmed();
    // Counted after trimming, so " 1234 " passes as "1234" while "123" gets the notice.
    if (pin.size() != 4) {
        ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Error);
        options.placement = ToastHelper::Placement::Top;
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Please enter a valid 4-digit PIN."), options);
        return false;
    }
    // The lambda borrows pin by reference and so must be called before this method returns;
    // verifyDeliveryPin then takes its own copy.
    runOnce(QStringLiteral("verifyPin"), [&] { return verifyDeliveryPin(pin); });
    return true;
}

void BusinessSubOrderDetailController::answerExtension(bool accept)
{
    runOnce(QStringLiteral("respondExtension"), [&] { return respondToExtension(accept); });
}

// "escalate" sends a request straight away, while every other action opens the evidence page.
// "respond" and "reopen" therefore take the same path, and both need a dispute id.
void BusinessSubOrderDetailController::disputeAction(const QString &action)
{
    const QString disputeId =
        m_subOrder.record().value(QStringLiteral("active_dispute")).toMap().value(QStringLiteral("id")).toString();
    if (action == QLatin1String("escalate"))
        runOnce(QStringLiteral("escalate"), [&] { return escalateDispute(); });
    else if (!disputeId.isEmpty())
        launch(respondToDispute(disputeId), QStringLiteral("Failed to open the dispute evidence"));
}

void BusinessSubOrderDetailController::messageCustomer()
{
    // The chat request needs the buyer's id, so without one the call ends silently; viewOf offers
    // can_message for the page to check beforehand.
    const QString userId = m_subOrder.record().value(QStringLiteral("user_id")).toString();
    if (userId.isEmpty())
        return;
    launch(chatWithCustomer(userId,
                            textOr(m_subOrder.record(), QStringLiteral("customer_name"), QStringLiteral("Unknown"))),
           QStringLiteral("Failed to start chat"));
}

// Calls itself for nested maps and lists, so a list of true and null comes out as "[true, null]".
QString BusinessSubOrderDetailController::describeReply(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::QVariantMap) {
        // The decoded map keeps no order of its own: the envelope's keys come
        // first, as the backend writes them, then the rest.
        const QVariantMap map = value.toMap();
        QStringList keys;
        for (const char *key : {"status", "message", "data"}) {
            if (map.contains(QString::fromLatin1(key)))
                keys << QString::fromLatin1(key);
        }
        // QVariantMap iterates in key order, so the remaining keys follow alphabetically. The keys
        // code, message and status are written as status, message, code.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!keys.contains(it.key()))
                keys << it.key();
        }
        QStringList entries;
        for (const QString &key : keys)
            entries << key + QStringLiteral(": ") + describeReply(map.value(key));
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList entries;
        for (const QVariant &entry : value.toList())
            entries << describeReply(entry);
        return u'[' + entries.join(QStringLiteral(", ")) + u']';
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// Chooses the banner from current_turn. A button text and its action are set together or both left
// empty, and the action is the word disputeAction expects back.
QVariantMap BusinessSubOrderDetailController::disputeBanner(const QVariantMap &dispute, const QString &status)
{
    const QString turn = dispute.value(QStringLiteral("current_turn")).toString();
    QString title;
    QString text;
    QString countdownLabel;
    QVariant countdownTarget = QDateTime();
    QString button;
    QString action;
    bool spinner = false;
    if (turn == QLatin1String("WAITING_RESPONDENT")) {
        countdownTarget = targetOf(dispute.value(QStringLiteral("deadline")));
        // Any initiator other than "SELLER", a missing one included, is treated as the buyer, and
        // the seller is then asked for evidence.
        if (dispute.value(QStringLiteral("initiator")) == QLatin1String("SELLER")) {
            title = QStringLiteral("Awaiting Buyer Response");
            text = QStringLiteral("You have opened a dispute. The buyer must submit their evidence before the deadline.");
            countdownLabel = QStringLiteral("Time left for buyer to respond");
        } else {
            title = QStringLiteral("Response Required");
            text = QStringLiteral("The buyer has opened a dispute. Please submit your evidence before the deadline.");
            countdownLabel = QStringLiteral("Time left to submit response");
            button = QStringLiteral("Submit Evidence");
            action = QStringLiteral("respond");
        }
    } else if (turn == QLatin1String("AI_ANALYSIS")) {
        title = QStringLiteral("AI Reviewing Case");
        text = QStringLiteral("Tradvale AI is currently analyzing all evidence submitted by both parties. Decision will be "
                              "ready in a few minutes.");
        spinner = true;
    } else if (turn == QLatin1String("DISPUTE_SELLER_WON")) {
        title = QStringLiteral("Dispute Won (AI Resolution)");
        text = QStringLiteral("The AI decided the dispute in your favour. The buyer has 3 days to appeal to human support. "
                              "Payout will proceed normally if they do not appeal.");
        // Only a countdown and no button: at this stage the appeal is the buyer's to make.
        countdownLabel = QStringLiteral("Buyer appeal window closes in");
        countdownTarget = targetOf(dispute.value(QStringLiteral("escalation_deadline")));
    } else if (turn == QLatin1String("DISPUTE_BUYER_WON")) {
        title = QStringLiteral("Dispute Lost (AI Resolution)");
        text = QStringLiteral("The AI decided the dispute in favour of the buyer. If you disagree, you have 3 days to "
                              "escalate to human review before the buyer is refunded.");
        countdownLabel = QStringLiteral("Appeal window closes in");
        // The 3 days in the text are fixed wording; the countdown itself runs to the
        // escalation_deadline of the dispute.
        countdownTarget = targetOf(dispute.value(QStringLiteral("escalation_deadline")));
        button = QStringLiteral("Escalate to Human Review");
        action = QStringLiteral("escalate");
    } else if (turn == QLatin1String("HUMAN_ESCALATED")) {
        title = QStringLiteral("Escalated to Human Support");
        text = QStringLiteral("This dispute is under human specialist review. Decisions are final. We will update you "
                              "shortly.");
    } else if (turn == QLatin1String("RESOLVED")) {
        const QString winner = dispute.value(QStringLiteral("winner")).toString();
        if (winner == QLatin1String("NONE")) {
            title = QStringLiteral("Dispute Closed by Admin");
            text = QStringLiteral("Platform Admin reviewed the dispute and returned the sub-order to its initial order "
                                  "status. Please follow the instructions on the timeline below.");
            // A finished sub-order cannot be disputed again from here, while one that is back in
            // "SHIPPED", say, gets the button.
            if (status != QLatin1String("COMPLETED") && status != QLatin1String("CANCELLED")) {
                button = QStringLiteral("Re-open Dispute");
                action = QStringLiteral("reopen");
            }
        } else {
            title = QStringLiteral("Dispute Resolved");
            text = QStringLiteral("Resolution: Resolved in favor of ") + winner + u'.';
        }
    } else {
        // Also reached by a missing or unfamiliar turn, so an open dispute always gets some
        // banner.
        title = QStringLiteral("Dispute Active");
        text = QStringLiteral("A dispute is currently open on this sub-order.");
    }
    // A label without a time to count to would stand alone on the page, so it goes when the
    // deadline was missing or unreadable.
    if (!countdownTarget.toDateTime().isValid())
        countdownLabel.clear();
    return {{QStringLiteral("resolved"), turn == QLatin1String("RESOLVED")},
            {QStringLiteral("title"), title},
            {QStringLiteral("text"), text},
            {QStringLiteral("countdown_label"), countdownLabel},
            {QStringLiteral("countdown"), countdownTarget},
            {QStringLiteral("spinner"), spinner},
            {QStringLiteral("button"), button},
            {QStringLiteral("action"), action}};
}

// An empty record gives an empty map; any other gives the full set of keys, with empty texts,
// false or invalid dates where the record has nothing.
QVariantMap BusinessSubOrderDetailController::viewOf(const SubOrder &typed)
{
    using namespace BusinessOrderText;
    const QVariantMap &subOrder = typed.record();
    if (subOrder.isEmpty())
        return {};
    // Kept as the backend wrote it, because the comparisons below are case-sensitive; only the
    // badge is upper-cased.
    const QString status = subOrder.value(QStringLiteral("status"), QStringLiteral("UNKNOWN")).toString();
    QVariantMap view;
    view[QStringLiteral("title")] = QStringLiteral("Order #") + subOrder.value(QStringLiteral("order_num")).toString();
    view[QStringLiteral("badge")] = status.toUpper();
    view[QStringLiteral("badge_fg")] = AppColor::getStatusTextColor(status);
    view[QStringLiteral("badge_bg")] = AppColor::getStatusBgColor(status);
    view[QStringLiteral("customer")] = textOr(subOrder, QStringLiteral("customer_name"), QStringLiteral("Unknown"));
    view[QStringLiteral("date")] = localDate(subOrder.value(QStringLiteral("created_at")), true);

    const auto card = deadlineCard(subOrder);
    view[QStringLiteral("deadline_title")] = card ? card->title : QString();
    view[QStringLiteral("deadline")] = card ? card->target : QDateTime();

    // Item prices are minor units like every other amount of the record.
    QVariantList items;
    for (const SubOrderLine &line : typed.lines()) {
        const QVariantMap &item = line.record();
        // Without quote details this is an empty map and both quote texts are empty; has_quote
        // tells the page whether to show them.
        const QVariantMap quote = item.value(QStringLiteral("quote_details")).toMap();
        const QVariant quantity = item.value(QStringLiteral("quantity"));
        // A missing or null quantity reads "Qty: 1", but a zero counts as present and reads "Qty:
        // 0".
        items << QVariantMap{
            {QStringLiteral("name"), textOr(item, QStringLiteral("package_name"), QStringLiteral("Unknown Item"))},
            {QStringLiteral("quantity"),
             QStringLiteral("Qty: ")
                 + (present(item, QStringLiteral("quantity")) ? quantity.toString() : QStringLiteral("1"))},
            {QStringLiteral("unit"), money(typed, line.unitPrice()) + QStringLiteral(" each")},
            {QStringLiteral("total"), money(typed, line.lineTotal())},
            {QStringLiteral("media_url"), item.value(QStringLiteral("media_url")).toString()},
            {QStringLiteral("has_quote"), present(item, QStringLiteral("quote_details"))},
            {QStringLiteral("quote_requirement"), quote.value(QStringLiteral("customer_notes")).toString()},
            {QStringLiteral("quote_terms"), quote.value(QStringLiteral("seller_reply")).toString()},
        };
    }
    view[QStringLiteral("items")] = items;

    // The subtotal row is always there. Fees follow in the fixed order below and only when above
    // zero: with a service fee and nothing else, the rows are Subtotal and Service Fee.
    QVariantList totals{QVariantMap{{QStringLiteral("label"), QStringLiteral("Subtotal")},
                                    {QStringLiteral("amount"), money(typed, typed.subtotal())}}};
    const std::pair<const char *, Money> fees[] = {
        {"Transaction Fee", typed.transactionFee()}, {"Business VAT", typed.businessVat()},
        {"Payment Fee", typed.gatewayFee()},         {"Service Fee", typed.serviceFee()},
        {"Service VAT", typed.serviceVat()},
    };
    for (const auto &[label, amount] : fees) {
        if (amount.isPositive())
            totals << QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                                  {QStringLiteral("amount"), money(typed, amount)}};
    }
    view[QStringLiteral("totals")] = totals;
    // Taken from the sub-order itself, not added up from the rows above.
    view[QStringLiteral("total")] = money(typed, typed.total());

    view[QStringLiteral("can_verify_pin")] = status == QLatin1String("SHIPPED");
    view[QStringLiteral("can_message")] = present(subOrder, QStringLiteral("user_id"));

    const bool delivered = status == QLatin1String("DELIVERED");
    view[QStringLiteral("delivered")] = delivered;
    // An invalid date in every status but DELIVERED, so no release countdown has a target before
    // delivery.
    view[QStringLiteral("release")] = delivered ? fundReleaseTarget(subOrder).value_or(QDateTime()) : QDateTime();

    const QVariant dispute = subOrder.value(QStringLiteral("active_dispute"));
    // The type is checked, not just the key, so a null dispute counts as none.
    view[QStringLiteral("has_dispute")] = dispute.typeId() == QMetaType::QVariantMap;
    view[QStringLiteral("dispute")] =
        dispute.typeId() == QMetaType::QVariantMap ? disputeBanner(dispute.toMap(), status) : QVariantMap();

    const QString extension = subOrder.value(QStringLiteral("extension_status")).toString();
    const bool extensionPending = extension == QLatin1String("PENDING") || extension == QLatin1String("PENDING_2");
    // Seven days stand in when the record names no number. The texts are built even when no
    // request is pending, so the page has to go by extension_pending.
    const QString days = present(subOrder, QStringLiteral("requested_extension_days"))
                             ? subOrder.value(QStringLiteral("requested_extension_days")).toString()
                             : QStringLiteral("7");
    view[QStringLiteral("extension_pending")] = extensionPending;
    view[QStringLiteral("extension_title")] = QStringLiteral("Delivery Extension Requested (") + days + QStringLiteral(" Days)");
    view[QStringLiteral("extension_text")] = QStringLiteral("The buyer requested to extend the delivery deadline by ") + days
                                             + QStringLiteral(" days. You can accept or decline this request.");
    return view;
}

void BusinessSubOrderDetailController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &BusinessSubOrderDetailController::isLoadingChanged);
}

// The record and the view share one change signal, so both must be in place before it is emitted;
// otherwise a binding could read the new record beside the old view.
void BusinessSubOrderDetailController::setSubOrder(const SubOrder &subOrder)
{
    m_subOrder = subOrder;
    m_view = viewOf(subOrder);
    Q_EMIT subOrderChanged();
}
