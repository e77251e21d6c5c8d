/*
 * Drives the buyer's view of one sub-order: its lines, countdown, dispute stage and timeline, and
 * the actions open to the buyer. The static functions derive display values from a record without
 * touching the controller, while the coroutines talk to the server and replace m_subOrder, the
 * state nearly everything here reads. Each replacement is followed by subOrderChanged(). After a
 * successful action the code either patches a copy of the record and passes it to setSubOrder(),
 * or fetches the order again, or does both. Actions that need an answer first open a dialog, whose
 * reply then starts the request.
 */
#include "orders/CustomerSubOrderDetailController.h"

#include "api/ApiReplies.h"
#include "api/BuyerOrdersApi.h"
#include "api/ChatApi.h"
#include "api/DisputesApi.h"
#include "api/PaymentsApi.h"
#include "orders/OrderFormat.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QRegularExpression>

#include <exception>

namespace {

using OrderFormat::text;

constexpr qint64 releaseSeconds = 259200; // three days

// Map keys, labels and some default values are written as plain literals and converted here. The
// conversion is Latin-1, so text with other characters must not go through it.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Tells a missing or null entry from one that has a value. An empty string or a 0 counts as
// present.
bool present(const QVariantMap &map, const char *name)
{
    const QVariant value = map.value(key(name));
    return value.isValid() && !value.isNull();
}

// The backend's own words for an action it accepted, or the screen's.
QString said(const ApiResult<QString> &accepted, const QString &fallback)
{
    return accepted.value().isEmpty() ? fallback : accepted.value();
}

enum class Look { Plain, Green, Red, Orange };

// The sub-order's notices show at the top, one after the other.
void notice(Look look, const QString &title, const QString &message)
{
    // Plain uses the two-argument call and returns early, so the preset and the placement set
    // below do not apply to it.
    if (look == Look::Plain) {
        ToastHelper::show(title, message);
        return;
    }
    ToastHelper::Options options = ToastHelper::preset(look == Look::Green        ? ToastHelper::Kind::Success
                                                           : look == Look::Red    ? ToastHelper::Kind::Error
                                                           : look == Look::Orange ? ToastHelper::Kind::Warning
                                                                                  : ToastHelper::Kind::Info);
    options.placement = ToastHelper::Placement::Top;
    ToastHelper::show(title, message, options);
}

} // namespace

CustomerSubOrderDetailController::CustomerSubOrderDetailController(QObject *parent) : Controller(parent) {}

void CustomerSubOrderDetailController::init()
{
    // Without arguments there is no sub-order to show: the record stays empty and nothing is
    // loaded.
    if (!arguments().isValid())
        return;
    const QVariantMap args = argumentMap();
    // The record must be in place before the two loads start, because both read the sub-order id
    // first and end at once if it is empty. Announcing it here also lets the passed-in data show
    // while the fresh copy is on its way.
    m_subOrder = SubOrder::from(args.value(key("sub_order")).toMap());
    m_defaultCurrency = args.value(key("default_currency")).toString();
    Q_EMIT subOrderChanged();
    launch(fetchTimeline(), QStringLiteral("Error loading the timeline"));
    // When this brings a newer record it loads the timeline a second time, so the launch above
    // serves to show a timeline early.
    launch(fetchDetail(), QStringLiteral("Error fetching suborder detail"));
}

QString CustomerSubOrderDetailController::id() const { return m_subOrder.id(); }

void CustomerSubOrderDetailController::setSubOrder(const QVariantMap &subOrder)
{
    // Rebuilds the typed SubOrder from the map, so its accessors and its record() stay in step.
    // Actions edit a copy of the record and pass it through here instead of changing m_subOrder
    // directly.
    m_subOrder = SubOrder::from(subOrder);
    Q_EMIT subOrderChanged();
}

// ---- Derived values --------------------------------------------------------

std::optional<CustomerSubOrderDetailController::Countdown>
CustomerSubOrderDetailController::countdownRule(const QVariantMap &sub)
{
    // An empty result means that no countdown is shown. DELIVERED counts down to the release of
    // the funds, PAID and SHIPPED to the automatic confirmation; other statuses have none.
    const QString status = text(sub, key("status"));
    // A present key decides; only an absent one lets the next one in.
    const auto timeOf = [&](const char *name) -> std::optional<std::optional<QDateTime>> {
        // The nested optional keeps two cases apart: an empty outer value means that the key is
        // absent or null, an empty inner one that the key has a value which is not a readable
        // time.
        if (!present(sub, name))
            return std::nullopt;
        const auto parsed = OrderFormat::time(sub.value(key(name)));
        return parsed ? std::optional<QDateTime>(*parsed) : std::optional<QDateTime>();
    };
    if (status == QLatin1String("DELIVERED")) {
        std::optional<QDateTime> target;
        // A present "auto_complete_at" wins even when it cannot be read. The target then stays
        // empty and there is no countdown, rather than one estimated from another date.
        if (auto complete = timeOf("auto_complete_at")) {
            target = *complete;
        } else {
            // Tries the dates from the most to the least exact and stops at the first one present,
            // readable or not. With "delivered_at" missing and "updated_at" at 1 March 10:00, the
            // target is 4 March 10:00.
            for (const char *name : {"delivered_at", "updated_at", "created_at"}) {
                if (auto base = timeOf(name)) {
                    if (*base)
                        target = (*base)->addSecs(releaseSeconds);
                    break;
                }
            }
        }
        if (!target)
            return std::nullopt;
        // The false means that a release countdown never offers an extension; that belongs to the
        // delivery phase below.
        return Countdown{*target, QStringLiteral("Auto Fund Release Countdown"), false};
    }
    if (status == QLatin1String("PAID") || status == QLatin1String("SHIPPED")) {
        const auto confirm = timeOf("auto_confirm_at");
        // There is no estimate for this phase: without a readable "auto_confirm_at" the countdown
        // is left out, and with it the offer to extend.
        if (!confirm || !*confirm)
            return std::nullopt;
        // A missing extension status reads as "NONE", so a sub-order that was never extended can
        // be offered its first extension.
        const QString extension = text(sub, key("extension_status"), key("NONE"));
        const int count = present(sub, "extension_count") ? sub.value(key("extension_count")).toInt() : 0;
        // Offered only while no request is waiting and fewer than two have been made. "ACCEPTED"
        // with a count of 1 still offers one; "ACCEPTED" with 2 does not, nor does "PENDING" with
        // any count.
        const bool offered = (extension == QLatin1String("NONE") || extension == QLatin1String("ACCEPTED")
                              || extension == QLatin1String("REJECTED"))
            && count < 2;
        return Countdown{**confirm, QStringLiteral("Delivery Protection Countdown"), offered};
    }
    return std::nullopt;
}

// Maps the dispute's turn to what the buyer reads and can do. "control" names the action to offer
// and stays empty when the buyer can only wait; "info" is true only for a resolved dispute.
QVariantMap CustomerSubOrderDetailController::disputeStage(const QVariantMap &dispute)
{
    const QString turn = text(dispute, key("current_turn"));
    QVariantMap stage{{key("info"), false}, {key("control"), QString()}, {key("countdownLabel"), QString()}};
    // Label and deadline are set together or not at all. With an unreadable time the label keeps
    // its empty default and "deadline" is missing from the map, so a reader should test the label
    // first.
    const auto countdown = [&](const char *label, const char *name) {
        if (const auto at = OrderFormat::time(dispute.value(key(name)))) {
            stage.insert(key("countdownLabel"), key(label));
            stage.insert(key("deadline"), *at);
        }
    };
    if (turn == QLatin1String("WAITING_RESPONDENT")) {
        // The respondent is the side that did not open the dispute, so the initiator decides who
        // must act. An initiator other than "BUYER", a missing one included, leads to the branch
        // that asks the buyer for evidence.
        if (text(dispute, key("initiator")) == QLatin1String("BUYER")) {
            stage.insert(key("title"), QStringLiteral("Awaiting Seller Response"));
            stage.insert(key("text"), QStringLiteral("The seller has been notified and must upload evidence before the deadline."));
            countdown("Time left for seller to respond", "deadline");
        } else {
            stage.insert(key("title"), QStringLiteral("Response Required"));
            stage.insert(key("text"), QStringLiteral("The seller has opened a dispute. Please submit your evidence before the deadline."));
            countdown("Time left to submit response", "deadline");
            stage.insert(key("control"), QStringLiteral("submitEvidence"));
        }
    } else if (turn == QLatin1String("AI_ANALYSIS")) {
        stage.insert(key("title"), QStringLiteral("AI Reviewing Case"));
        stage.insert(key("text"), QStringLiteral("Tradvale AI is currently analyzing all evidence submitted by both parties. "
                                                 "Decision will be ready in a few minutes."));
        stage.insert(key("control"), QStringLiteral("deciding"));
    } else if (turn == QLatin1String("DISPUTE_BUYER_WON")) {
        stage.insert(key("title"), QStringLiteral("Dispute Won (AI Resolution)"));
        stage.insert(key("text"), QStringLiteral("The AI decided the dispute in your favour. The seller has 3 days to appeal to "
                                                 "human support before your refund is released."));
        // The appeal here is the seller's, so the buyer gets the countdown but no control. When
        // the seller has won, the same deadline comes with "escalate".
        countdown("Seller appeal window closes in", "escalation_deadline");
    } else if (turn == QLatin1String("DISPUTE_SELLER_WON")) {
        stage.insert(key("title"), QStringLiteral("Dispute Lost (AI Resolution)"));
        stage.insert(key("text"), QStringLiteral("The AI decided the dispute in favour of the seller. If you disagree, you have "
                                                 "3 days to escalate to human review."));
        countdown("Appeal window closes in", "escalation_deadline");
        stage.insert(key("control"), QStringLiteral("escalate"));
    } else if (turn == QLatin1String("HUMAN_ESCALATED")) {
        stage.insert(key("title"), QStringLiteral("Escalated to Human Support"));
        stage.insert(key("text"), QStringLiteral("This dispute is under human specialist review. Decisions are final. We will "
                                                 "update you shortly."));
    } else if (turn == QLatin1String("RESOLVED")) {
        stage.insert(key("info"), true);
        // A winner of "NONE" means that the sub-order went back to its earlier status without a
        // decision for either side, so the buyer may open the dispute again.
        if (text(dispute, key("winner")) == QLatin1String("NONE")) {
            stage.insert(key("title"), QStringLiteral("Dispute Closed by Admin"));
            stage.insert(key("text"), QStringLiteral("Platform Admin reviewed the dispute and returned the sub-order to its initial "
                                                     "order status. Please follow the instructions on the timeline below."));
            stage.insert(key("control"), QStringLiteral("reopen"));
        } else {
            stage.insert(key("title"), QStringLiteral("Dispute Resolved"));
            stage.insert(key("text"), QStringLiteral("Resolution: Resolved in favor of ") + text(dispute, key("winner")) + u'.');
        }
    } else {
        // Catches a missing or unknown turn, so an open dispute still gets a title and a text.
        stage.insert(key("title"), QStringLiteral("Dispute Active"));
        stage.insert(key("text"), QStringLiteral("A dispute is currently open on this sub-order."));
    }
    return stage;
}

// Builds everything the screen shows as one map of ready texts and flags. It is static and depends
// only on its two arguments, so the same record and currency give the same result.
QVariantMap CustomerSubOrderDetailController::describe(const SubOrder &typed, const QString &defaultCurrency)
{
    const QVariantMap &sub = typed.record();
    // This map has no key besides "empty", so a reader must check that one before it uses another.
    if (sub.isEmpty())
        return QVariantMap{{key("empty"), true}};
    const QString status = text(sub, key("status"));
    // The sub-order's own currency wins; the default handed over by the previous screen steps in
    // only when it is null. Every amount below uses this one choice.
    const QString currency = typed.currency().isNull() ? defaultCurrency : typed.currency();
    const bool reviewable = status == QLatin1String("DELIVERED") || status == QLatin1String("COMPLETED");

    QVariantList items;
    for (const SubOrderLine &line : typed.lines()) {
        const QVariantMap &item = line.record();
        // For an item without quote details this is an empty map, so both note texts come out
        // empty and "hasQuote" tells the view to leave them out.
        const QVariantMap quote = item.value(key("quote_details")).toMap();
        items.append(QVariantMap{
            {key("listingId"), text(item, key("listing_id"))},
            {key("name"), line.name().isNull() ? key("Unknown Item") : line.name()},
            {key("imageUrl"), text(item, key("media_url"))},
            {key("unitText"),
             line.unitPrice().in(currency).grouped() + QStringLiteral(" x ") + text(item, key("quantity"), key("1"))},
            {key("lineTotalText"), line.lineTotal().in(currency).grouped()},
            {key("hasQuote"), present(item, "quote_details")},
            {key("customerNotes"), text(quote, key("customer_notes"))},
            {key("sellerReply"), text(quote, key("seller_reply"))},
            {key("canReview"), reviewable && present(item, "listing_id")},
            {key("reviewed"), item.value(key("reviewed")).toBool()},
        });
    }

    const QVariantList rows = OrderFormat::feeRows(typed, currency);

    // "shown" is there in both cases, but target, title and "canExtend" exist only when a rule
    // applies.
    QVariantMap countdown{{key("shown"), false}};
    if (const auto rule = countdownRule(sub)) {
        countdown = QVariantMap{{key("shown"), true},
                                {key("target"), rule->target},
                                {key("title"), rule->title},
                                {key("canExtend"), rule->canExtend}};
    }

    const QString extension = text(sub, key("extension_status"));
    QString area;
    QVariantMap stage;
    // Picks the one action area to show. It stays empty for completed and cancelled sub-orders,
    // even if their record still carries a dispute.
    if (status != QLatin1String("COMPLETED") && status != QLatin1String("CANCELLED")) {
        // The type check lets a null or absent dispute fall through to the other areas. An open
        // dispute goes before the payment area, so a PENDING sub-order with a dispute shows the
        // dispute.
        if (sub.value(key("active_dispute")).typeId() == QMetaType::QVariantMap) {
            area = QStringLiteral("dispute");
            stage = disputeStage(sub.value(key("active_dispute")).toMap());
        } else if (status == QLatin1String("PENDING")) {
            area = QStringLiteral("payment");
        } else {
            area = QStringLiteral("chatDispute");
        }
    }

    // The PIN shows in SHIPPED and DELIVERED, but the confirm button in PAID and SHIPPED. A
    // waiting extension is announced only for SHIPPED, although countdownRule() can offer one in
    // PAID as well.
    return QVariantMap{
        {key("empty"), false},
        {key("status"), status.isEmpty() ? QStringLiteral("UNKNOWN") : status},
        {key("storeName"), text(sub, key("business_name"), key("Store"))},
        {key("showPin"),
         (status == QLatin1String("SHIPPED") || status == QLatin1String("DELIVERED")) && present(sub, "delivery_pin")},
        {key("pin"), text(sub, key("delivery_pin"))},
        {key("items"), items},
        {key("numberText"),
         present(sub, "order_num") ? QStringLiteral("Sub-order #") + text(sub, key("order_num")) : QString()},
        {key("rows"), rows},
        {key("totalText"), typed.total().in(currency).grouped()},
        {key("countdown"), countdown},
        {key("showConfirm"), status == QLatin1String("PAID") || status == QLatin1String("SHIPPED")},
        {key("showExtensionPending"),
         status == QLatin1String("SHIPPED")
             && (extension == QLatin1String("PENDING") || extension == QLatin1String("PENDING_2"))},
        {key("area"), area},
        {key("stage"), stage},
    };
}

std::optional<int> CustomerSubOrderDetailController::extensionDays(const QString &entry)
{
    // The pattern refuses what toInt() would let through, such as "+5", and also "-3" and "1.5".
    // It is static so that it is built once.
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString trimmed = entry.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int days = trimmed.toInt(&ok);
    // Digits alone are not enough: "99999999999" matches the pattern but overflows int, so ok is
    // false. " 14 " gives 14 after trimming, while "0" and "61" fall outside the range.
    if (!ok || days < 1 || days > 60)
        return std::nullopt;
    return days;
}

// ---- Loads -----------------------------------------------------------------

QCoro::Task<> CustomerSubOrderDetailController::fetchDetail()
{
    // Both ids are read before the first suspension, because m_subOrder may be replaced while the
    // request is under way.
    const QString orderId = m_subOrder.orderId();
    const QString subId = id();
    if (orderId.isEmpty() || subId.isEmpty())
        co_return;
    try {
        const ApiResult<Order> order = co_await guarded(BuyerOrdersApi::order(orderId));
        // A failed load is silent and keeps the record already on screen.
        if (!order.ok())
            co_return;
        const SubOrder fresh = order.value().subOrder(subId);
        // An order that no longer lists this sub-order yields an empty one; skipping it keeps the
        // screen from going blank.
        if (!fresh.isEmpty()) {
            m_subOrder = fresh;
            Q_EMIT subOrderChanged();
            co_await fetchTimeline();
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching suborder detail: " << error.what();
    }
}

QCoro::Task<> CustomerSubOrderDetailController::fetchTimeline()
{
    const QString subId = id();
    if (subId.isEmpty())
        co_return;
    // The busy scope starts after the id check, so a call without a sub-order does not make the
    // loading flag flicker.
    BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
    m_timeline = co_await guarded(BuyerOrdersApi::getSubOrderTimeline(subId));
    Q_EMIT timelineChanged();
}

// ---- Receipt ---------------------------------------------------------------

void CustomerSubOrderDetailController::confirmReceipt()
{
    // Uses the same action name as runOnce() in receiptAnswered(), so the question cannot be asked
    // again while a confirmation is being sent.
    if (id().isEmpty() || isActionRunning(QStringLiteral("confirmReceipt")))
        return;
    m_receiptDialogOpen = true;
    Q_EMIT dialogsChanged();
}

void CustomerSubOrderDetailController::receiptAnswered(bool received)
{
    // The dialog closes with either answer and before the request starts; only a yes sends
    // anything.
    m_receiptDialogOpen = false;
    Q_EMIT dialogsChanged();
    if (received)
        runOnce(QStringLiteral("confirmReceipt"), [this] { return sendReceipt(); });
}

QCoro::Task<> CustomerSubOrderDetailController::sendReceipt()
{
    // Starts as a failure so that the variable exists outside the block below and cannot pass for
    // a success before the server has answered.
    ApiResult<QString> reply = ApiResult<QString>::failure({});
    {
        // The inner block ends the busy scope before the reply is handled, so it is over when the
        // timeline load takes its own.
        BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
        try {
            reply = co_await guarded(BuyerOrdersApi::confirmReceipt(id()));
        } catch (const std::exception &error) {
            qDebug().noquote() << "Failed to confirm receipt: " << error.what();
            notice(Look::Red, QStringLiteral("Error"), QStringLiteral("Failed to confirm receipt."));
            co_return;
        }
    }
    if (!reply.ok()) {
        notice(Look::Red, QStringLiteral("Error"), reply.messageOr(QStringLiteral("Failed to confirm receipt.")));
        co_return;
    }
    // The new status is written locally, without another request for the order. "DELIVERED"
    // removes the confirm button, makes the items reviewable and switches countdownRule() to the
    // release countdown.
    QVariantMap sub = m_subOrder.record();
    sub.insert(key("status"), QStringLiteral("DELIVERED"));
    setSubOrder(sub);
    // Launched rather than awaited, so the success notice does not wait for the timeline.
    launch(fetchTimeline(), QStringLiteral("Error loading the timeline"));
    notice(Look::Green, QStringLiteral("Success"), said(reply, QStringLiteral("Receipt confirmed.")));
}

// ---- Extension -------------------------------------------------------------

void CustomerSubOrderDetailController::requestExtension()
{
    if (id().isEmpty())
        return;
    m_extensionDialogOpen = true;
    Q_EMIT dialogsChanged();
}

void CustomerSubOrderDetailController::extensionEntered(const QString &entry)
{
    const auto days = extensionDays(entry);
    // A wrong entry returns with the dialog still open, so the buyer can correct it. The dialog
    // closes only once the number is accepted.
    if (!days) {
        notice(Look::Orange, QStringLiteral("Invalid Input"), QStringLiteral("Please enter a valid number of days (1 - 60)."));
        return;
    }
    m_extensionDialogOpen = false;
    Q_EMIT dialogsChanged();
    // The number is captured by value because it is a local here; reading it is valid since the
    // empty case has returned above.
    runOnce(QStringLiteral("requestExtension"), [this, days] { return sendExtension(*days); });
}

void CustomerSubOrderDetailController::extensionCancelled()
{
    m_extensionDialogOpen = false;
    Q_EMIT dialogsChanged();
}

QCoro::Task<> CustomerSubOrderDetailController::sendExtension(int days)
{
    ApiResult<QString> reply = ApiResult<QString>::failure({});
    {
        BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
        try {
            reply = co_await guarded(BuyerOrdersApi::extendDelivery(id(), days));
        } catch (const std::exception &error) {
            qDebug().noquote() << "Failed to request extension: " << error.what();
            notice(Look::Red, QStringLiteral("Error"), QStringLiteral("Failed to request extension."));
            co_return;
        }
    }
    if (!reply.ok()) {
        notice(Look::Red, QStringLiteral("Error"), reply.messageOr(QStringLiteral("Failed to request extension.")));
        co_return;
    }
    QVariantMap sub = m_subOrder.record();
    // Mirrors the request locally: a count of 0 becomes 1 with status "PENDING", so
    // countdownRule() stops offering an extension at once. After a second request the count is 2,
    // and the offer stays away even when that one is answered.
    const int count = present(sub, "extension_count") ? sub.value(key("extension_count")).toInt() : 0;
    sub.insert(key("extension_status"), QStringLiteral("PENDING"));
    sub.insert(key("requested_extension_days"), days);
    sub.insert(key("extension_count"), count + 1);
    setSubOrder(sub);
    launch(fetchTimeline(), QStringLiteral("Error loading the timeline"));
    notice(Look::Green, QStringLiteral("Success"), said(reply, QStringLiteral("Extension requested.")));
}

// ---- Review ----------------------------------------------------------------

void CustomerSubOrderDetailController::openReview(const QString &listingId, const QString &listingName)
{
    // Remembers which listing the dialog is about; submitting or cancelling clears it again.
    m_reviewing = QVariantMap{{key("listingId"), listingId}, {key("listingName"), listingName}};
    Q_EMIT dialogsChanged();
}

void CustomerSubOrderDetailController::reviewSubmitted(int rating, const QString &comment)
{
    // Must be read before the clear() below, which empties the map that holds it.
    const QString listingId = m_reviewing.value(key("listingId")).toString();
    m_reviewing.clear();
    Q_EMIT dialogsChanged();
    runOnce(QStringLiteral("submitReview"), [&] { return submitReview(listingId, rating, comment.trimmed()); });
}

void CustomerSubOrderDetailController::reviewCancelled()
{
    m_reviewing.clear();
    Q_EMIT dialogsChanged();
}

// The text parameters are taken by value, so the coroutine keeps its own copies while it is
// suspended.
QCoro::Task<> CustomerSubOrderDetailController::submitReview(QString listingId, int rating, QString comment)
{
    if (id().isEmpty())
        co_return;
    // Here the scope lasts to the end of the coroutine, so the loading state also covers the
    // reloads that follow a successful review.
    BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
    ApiResult<QString> reply = ApiResult<QString>::failure({});
    try {
        reply = co_await guarded(BuyerOrdersApi::review(id(), listingId, rating, comment));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to submit review: " << error.what();
        notice(Look::Red, QStringLiteral("Error"), QStringLiteral("An error occurred while submitting review."));
        co_return;
    }
    if (!reply.ok()) {
        notice(Look::Red, QStringLiteral("Error"), reply.messageOr(QStringLiteral("Failed to submit review.")));
        co_return;
    }
    notice(Look::Green, QStringLiteral("Success"), QStringLiteral("Review submitted successfully!"));
    QVariantMap sub = m_subOrder.record();
    QVariantList items = sub.value(key("items")).toList();
    // toMap() returns a copy, so the changed item has to be written back through the reference.
    // The loop does not stop at the first match: two lines of the same listing are both marked as
    // reviewed.
    for (QVariant &entry : items) {
        QVariantMap item = entry.toMap();
        if (text(item, key("listing_id")) == listingId) {
            item.insert(key("reviewed"), true);
            entry = item;
        }
    }
    // The list is a copy too and must go back into the record. The mark then shows at once, and
    // remains if the reload below fails.
    sub.insert(key("items"), items);
    setSubOrder(sub);
    co_await fetchDetail();
    // fetchDetail() loads the timeline only when it received a fresh record; this call covers the
    // cases where it did not.
    co_await fetchTimeline();
}

// ---- Payment ---------------------------------------------------------------

void CustomerSubOrderDetailController::payOrder()
{
    runOnce(QStringLiteral("pay"), [this] { return payOrderFlow(); });
}

QCoro::Task<> CustomerSubOrderDetailController::payOrderFlow()
{
    // Payment is made for the whole order, not for this sub-order alone, so the parent's id is
    // used here and for the verification.
    const QString orderId = m_subOrder.orderId();
    if (orderId.isEmpty())
        co_return;
    BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
    try {
        const ApiResult<OrderPayment> payment = co_await guarded(PaymentsApi::payOrder(orderId));
        // The reply has three outcomes: a link sends the buyer to the payment page, "completed"
        // means that the wallet has already paid, and the rest is an error. The link is tested
        // first, so it wins if both are set.
        if (payment.ok() && !payment.value().paymentLink.isEmpty()) {
            // Suspends until the payment page hands back its result, which is the transaction to
            // verify.
            const QVariant transaction = co_await guarded(Navigator::instance().pushForResult(
                QString::fromLatin1(OrdersRoutes::paymentPage),
                QVariantMap{{key("payment_link"), payment.value().paymentLink},
                            {key("title"), QStringLiteral("Complete Order Payment")},
                            {key("callback_pattern"), QStringLiteral("/checkout/verify")}}));
            // An empty result means that there is nothing to verify, for instance when the page
            // was closed early.
            if (transaction.isValid() && !transaction.toString().isEmpty()) {
                const ApiResult<QString> verification =
                    co_await guarded(BuyerOrdersApi::verifyPayment(transaction.toString(), orderId));
                // A refused verification says why: the buyer paid and must
                // not be left guessing.
                if (!verification.ok())
                    notice(Look::Red, QStringLiteral("Payment Error"),
                           verification.messageOr(QStringLiteral("Payment verification failed.")));
            }
            // Runs whether or not a verification took place or succeeded, so the screen shows the
            // payment state the server holds.
            co_await fetchDetail();
        } else if (payment.ok() && payment.value().completed) {
            notice(Look::Green, QStringLiteral("Success"), QStringLiteral("Order paid successfully via wallet"));
            co_await fetchDetail();
        } else {
            // Also reached by an accepted reply that has neither a link nor the completed mark;
            // the fallback text covers the case where it brings no message.
            notice(Look::Red, QStringLiteral("Payment Error"),
                   payment.messageOr(QStringLiteral("Failed to initialize payment")));
        }
    } catch (const std::exception &error) {
        notice(Look::Red, QStringLiteral("Error"),
               QStringLiteral("An error occurred initializing payment: ") + QString::fromUtf8(error.what()));
    }
}

// ---- Chat and disputes -----------------------------------------------------

void CustomerSubOrderDetailController::chatWithBusiness()
{
    launch(chatFlow(), QStringLiteral("Failed to start chat"));
}

QCoro::Task<> CustomerSubOrderDetailController::chatFlow()
{
    const QString businessId = text(m_subOrder.record(), key("business_id"));
    // The chat is started by business id, so a record without one ends here with a notice instead
    // of a request.
    if (businessId.isEmpty()) {
        notice(Look::Plain, QStringLiteral("Error"), QStringLiteral("Business information not available."));
        co_return;
    }
    BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
    const ApiResult<QString> conversation = co_await guarded(ChatApi::start(businessId));
    if (conversation.ok()) {
        Navigator::instance().push(
            QString::fromLatin1(OrdersRoutes::chatDetail),
            QVariantMap{{key("conversation_id"), conversation.value()},
                        {key("title"), text(m_subOrder.record(), key("business_name"), key("Store"))},
                        {key("is_business"), false}});
        co_return;
    }
    // Only a failed call is logged; a refusal shows the buyer the same notice without a log line.
    if (conversation.failed())
        qDebug().noquote() << "Failed to start chat: " << conversation.message();
    notice(Look::Plain, QStringLiteral("Error"), QStringLiteral("Failed to start chat"));
}

void CustomerSubOrderDetailController::openDispute()
{
    launch(openDisputeFlow(false), QStringLiteral("Failed to open the dispute"));
}

void CustomerSubOrderDetailController::submitEvidence()
{
    launch(openDisputeFlow(true), QStringLiteral("Failed to open the dispute"));
}

// Serves both opening a dispute and answering one, through the same page. The difference is
// "dispute_id", which is passed only when evidence is added to the dispute already open.
QCoro::Task<> CustomerSubOrderDetailController::openDisputeFlow(bool evidenceOnly)
{
    if (id().isEmpty())
        co_return;
    QVariantMap args{{key("sub_order_id"), id()}, {key("default_currency"), m_defaultCurrency}};
    if (evidenceOnly)
        args.insert(key("dispute_id"), m_subOrder.record().value(key("active_dispute")).toMap().value(key("id")));
    const QVariant result
        = co_await guarded(Navigator::instance().pushForResult(QString::fromLatin1(OrdersRoutes::disputeInitiation), args));
    // Only a real boolean true counts as done. The type is checked because toBool() alone would
    // also accept other values, such as the string "true" or a number other than 0.
    if (result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // For evidence the reloads run on their own and no notice follows from here.
    if (evidenceOnly) {
        launch(fetchDetail(), QStringLiteral("Error fetching suborder detail"));
        launch(fetchTimeline(), QStringLiteral("Error loading the timeline"));
        co_return;
    }
    // Awaited, unlike above, so the notice appears after the attempt to load the new dispute and
    // its timeline.
    co_await fetchDetail();
    co_await fetchTimeline();
    notice(Look::Green, QStringLiteral("Dispute Opened"), QStringLiteral("Your dispute has been initiated and is now being processed."));
}

void CustomerSubOrderDetailController::escalateDispute()
{
    runOnce(QStringLiteral("escalate"), [&] { return escalateFlow(); });
}

QCoro::Task<> CustomerSubOrderDetailController::escalateFlow()
{
    // With no open dispute the lookup gives an empty map and so an empty id, and the flow ends
    // without a request.
    const QString disputeId = text(m_subOrder.record().value(key("active_dispute")).toMap(), key("id"));
    if (disputeId.isEmpty())
        co_return;
    BusyScope busy = holdBusy(&CustomerSubOrderDetailController::setLoading);
    ApiResult<QVariant> reply = ApiResult<QVariant>::failure({});
    try {
        // The raw reply is converted to an ApiResult inside the try, so an exception from the
        // request or from the conversion ends in the same notice.
        reply = ApiReplies::read(co_await guarded(DisputesApi::escalateDispute(disputeId)));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to escalate: " << error.what();
        notice(Look::Red, QStringLiteral("Error"), QStringLiteral("An error occurred during escalation."));
        co_return;
    }
    if (!reply.ok()) {
        notice(Look::Red, QStringLiteral("Error"), reply.messageOr(QStringLiteral("Failed to escalate.")));
        co_return;
    }
    notice(Look::Green, QStringLiteral("Success"), QStringLiteral("Dispute escalated to human support."));
    // The record is not patched here: the dispute's new turn comes from the server, and
    // disputeStage() changes only after this load.
    co_await fetchDetail();
    co_await fetchTimeline();
}

void CustomerSubOrderDetailController::back()
{
    Navigator::instance().pop();
}

void CustomerSubOrderDetailController::setLoading(bool on)
{
    // Signals real changes only, and stores the value before the signal so that handlers read the
    // new state. The busy scopes in this class drive the flag through this setter.
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
}
