/*
 * Shows the sub-orders of one status at a time as ready-made cards and runs the two actions that
 * move an order on. setTab(), refresh() and a successful action all lead to fetchOrders(), which
 * asks for m_currentStatus, turns each sub-order into a card and replaces the whole list. Loads
 * may overlap, so m_loadSeq numbers them and only the newest may change the list or end the
 * loading state.
 */
#include "finance/BusinessOrdersController.h"

#include "api/BusinessOrdersApi.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/BusinessOrderText.h"
#include "finance/FinanceRouteNames.h"
#include "ui/AppColor.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QDateTime>

// "id" comes straight from the record; the other nine names are keys that cardOf() writes, so the
// two lists must stay in step.
BusinessOrdersController::BusinessOrdersController(QObject *parent)
    : Controller(parent)
    , m_orders(QStringLiteral("id"),
               {"id", "title", "badge", "badge_fg", "badge_bg", "customer", "date", "total", "countdown", "action"})
{
}

BusinessOrdersController::~BusinessOrdersController()
{
    // Called here because this class's members are already gone by the time the base class
    // destructor runs.
    shutDown();
}

BusinessOrdersController *BusinessOrdersController::obtain()
{
    if (auto *registered = Services::find<BusinessOrdersController>())
        return registered;
    // The context becomes the QObject parent, so the controller is deleted with it; when none is
    // registered, it has no parent.
    auto *made = new BusinessOrdersController(Services::find<BusinessContext>());
    Services::add<BusinessOrdersController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void BusinessOrdersController::init()
{
    launch(fetchOrders(), QStringLiteral("Failed to load orders"));
}

QVariantList BusinessOrdersController::tabs()
{
    static const QVariantList list = [] {
        QVariantList made;
        const std::pair<const char *, const char *> entries[] = {
            {"Packaging", "PAID"},    {"In-Transit", "SHIPPED"}, {"Delivered", "DELIVERED"},
            {"Completed", "COMPLETED"}, {"Disputed", "DISPUTED"}, {"Cancelled", "CANCELLED"},
        };
        for (const auto &[label, status] : entries)
            made << QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                                {QStringLiteral("status"), QString::fromLatin1(status)}};
        return made;
    }();
    return list;
}

QVariantMap BusinessOrdersController::cardOf(const SubOrder &sub)
{
    using namespace BusinessOrderText;
    const QVariantMap &summary = sub.record();
    const QString status = summary.value(QStringLiteral("status"), QStringLiteral("UNKNOWN")).toString();
    const QString customer = summary.value(QStringLiteral("customer_name")).toString();
    // Starts as a copy so that "id" and the other record fields stay on the card. Values are read
    // from summary and not from card, since display text may overwrite a raw field of the same
    // name.
    QVariantMap card = summary;
    card[QStringLiteral("title")] = QStringLiteral("Order #") + summary.value(QStringLiteral("order_num")).toString();
    card[QStringLiteral("badge")] = status;
    card[QStringLiteral("badge_fg")] = AppColor::getStatusTextColor(status);
    card[QStringLiteral("badge_bg")] = AppColor::getStatusBgColor(status);
    card[QStringLiteral("customer")] =
        QStringLiteral("Customer: ") + (customer.isEmpty() ? QStringLiteral("Unknown") : customer);
    card[QStringLiteral("date")] = QStringLiteral("Date: ") + localDate(summary.value(QStringLiteral("created_at")));
    card[QStringLiteral("total")] = money(sub, sub.total());
    // An invalid date stands for no countdown; it stays so unless the order is delivered and has a
    // release target.
    QDateTime countdown;
    if (status == QLatin1String("DELIVERED"))
        countdown = fundReleaseTarget(summary).value_or(QDateTime());
    card[QStringLiteral("countdown")] = countdown;
    // PAID leads to in-transit and SHIPPED to delivered; other statuses leave the text empty.
    QString action;
    if (status == QLatin1String("PAID"))
        action = QStringLiteral("Mark as In-Transit");
    else if (status == QLatin1String("SHIPPED"))
        action = QStringLiteral("Mark as Delivered");
    card[QStringLiteral("action")] = action;
    return card;
}

QCoro::Task<> BusinessOrdersController::fetchOrders()
{
    // If load 1 is pending when a tab change starts load 2, m_loadSeq becomes 2. The reply to load
    // 1 then finds 1 != 2 and changes neither the cards nor the loading state, whichever reply
    // comes first.
    const quint64 seq = ++m_loadSeq;
    setIsLoading(true);
    // Checks that the controller still exists before touching its members, as it may be destroyed
    // while the request is pending.
    const auto settle = [this, seq, page = guard(this)] {
        if (page && seq == m_loadSeq)
            setIsLoading(false);
    };
    ApiResult<BusinessOrderPage> page = ApiResult<BusinessOrderPage>::failure({});
    try {
        page = co_await guarded(BusinessOrdersApi::orders(m_currentStatus));
    } catch (const std::exception &) {
        // A list that cannot be loaded keeps what it showed, silently.
        settle();
        co_return;
    }
    settle();
    // A reply for a tab the user has since left, or overtaken by a newer load,
    // must not replace what is now shown.
    if (seq != m_loadSeq || !page.ok())
        co_return;
    QList<QVariantMap> cards;
    for (const SubOrder &sub : page.value().items)
        cards << cardOf(sub);
    m_orders.replaceAll(cards);
}

QCoro::Task<bool> BusinessOrdersController::runAction(QCoro::Task<ApiResult<QString>> call, QString success,
                                                      QString failure, QString raised)
{
    // Held until the reload below has finished, so the updating state covers both the action and
    // the fresh list.
    auto busy = holdBusy(&BusinessOrdersController::setIsUpdating);
    const std::optional<QString> said = co_await BusinessOrderText::outcome(guarded(std::move(call)), failure, raised);
    if (!said)
        co_return false;
    ToastHelper::showSuccess(said->isEmpty() ? success : *said);
    // The order may no longer belong to the current tab, so the list is reloaded. A load that
    // fails is kept silent by fetchOrders(), and the action still reports true.
    co_await fetchOrders();
    co_return true;
}

QCoro::Task<bool> BusinessOrdersController::updateStatus(QString subOrderId)
{
    return runAction(BusinessOrdersApi::markInTransit(subOrderId), QStringLiteral("Status updated successfully"),
                     QStringLiteral("Failed to update status"), QStringLiteral("An error occurred"));
}

QCoro::Task<bool> BusinessOrdersController::verifyDeliveryPin(QString subOrderId, QString pin)
{
    return runAction(
        BusinessOrdersApi::verifyPin(subOrderId, pin), QStringLiteral("Delivery PIN verified successfully"),
        QStringLiteral("Failed to verify delivery PIN"), QStringLiteral("An error occurred during PIN verification"));
}

void BusinessOrdersController::refresh()
{
    launch(fetchOrders(), QStringLiteral("Failed to load orders"));
}

void BusinessOrdersController::setTab(const QString &status)
{
    if (status == m_currentStatus)
        return;
    // Set before the load starts, because fetchOrders() reads it to choose which orders to ask
    // for.
    assignAndNotify(this, m_currentStatus, status, &BusinessOrdersController::currentStatusChanged);
    launch(fetchOrders(), QStringLiteral("Failed to load orders"));
}

void BusinessOrdersController::markInTransit(const QString &subOrderId)
{
    // A lambda's captures die with the lambda object, while a coroutine's parameters are copied
    // into its frame. The controller pointer and the id are therefore passed as arguments, so they
    // last across the await.
    runOnce(QStringLiteral("updateStatus"), [&] { return [](BusinessOrdersController *self, QString id) -> QCoro::Task<> { co_await self->updateStatus(id); }(this, subOrderId); });
}

// True means that the entry had the right length and was handed on, not that the PIN was accepted.
// Only the length after trimming is tested: " 1234 " passes, "123" does not.
bool BusinessOrdersController::submitPin(const QString &subOrderId, const QString &entry)
{
    const QString pin = entry.trimmed();
    if (pin.size() != 4) {
        ToastHelper::showError(QStringLiteral("Please enter a valid 4-digit PIN"));
        return false;
    }
    runOnce(QStringLiteral("verifyPin"), [&] { return [](BusinessOrdersController *self, QString id, QString code) -> QCoro::Task<> {
        co_await self->verifyDeliveryPin(id, code);
    }(this, subOrderId, pin); });
    return true;
}

void BusinessOrdersController::openDetails(const QString &subOrderId)
{
    Navigator::instance().push(QString::fromLatin1(FinanceRoutes::businessSubOrderDetail),
                               QVariantMap{{QStringLiteral("subOrderId"), subOrderId}});
}

// fetchOrders() calls this directly and not through holdBusy(), since an older load that ends must
// not switch off the state a newer one still needs.
void BusinessOrdersController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &BusinessOrdersController::isLoadingChanged);
}

void BusinessOrdersController::setIsUpdating(bool updating)
{
    assignAndNotify(this, m_isUpdating, updating, &BusinessOrdersController::isUpdatingChanged);
}
