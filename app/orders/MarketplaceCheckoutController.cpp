/*
 * Takes the cart through fees, order and payment. checkoutBody() turns lines, currency, payment
 * method and codes into one request, which serves the fee calculation, the order and the
 * fingerprint that recognises an order still to be paid. Changing these inputs drops the pending
 * order, and the setters start a new calculation, the latest of which decides m_totals.
 * placeOrder() runs processCheckout(), which pays a pending order or places a new one, opens the
 * payment page when there is a link, verifies the payment and empties the cart.
 */
#include "orders/MarketplaceCheckoutController.h"

#include "account/VerificationRequiredDialog.h"
#include "api/BusinessApi.h"
#include "api/BuyerOrdersApi.h"
#include "api/Listing.h"
#include "api/PaymentsApi.h"
#include "core/Async.h"
#include "core/Money.h"
#include "net/AttributionStore.h"
#include "net/SessionManager.h"
#include "orders/MarketplaceCartController.h"
#include "orders/OrderFormat.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QJsonDocument>
#include <QDebug>
#include <QJsonArray>

#include <cmath>
#include <exception>

namespace {

// Unscoped, so that the values pass to the int parameter of notice() without a cast.
enum NoticeKind { Green, Red, Amber };

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

bool present(const QVariantMap &map, const QString &name)
{
    const QVariant value = map.value(name);
    return value.isValid() && !value.isNull();
}

ApiResult<QVariantMap> failed(const QString &text) { return ApiResult<QVariantMap>::failure(text); }

// The text of the first present, non-empty value of the keys.
QString firstText(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    for (const char *name : keys) {
        const QVariant value = map.value(key(name));
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
            return value.toString();
    }
    return QString();
}

} // namespace

MarketplaceCheckoutController::MarketplaceCheckoutController(QObject *parent) : Controller(parent), m_cart(findCart())
{
    if (m_cart) {
        // An order placed for the former lines no longer fits what is shown, so this screen drops
        // it. The cart's own copy is matched by fingerprint instead and can be found again if the
        // same content returns without the cart having been emptied.
        connect(m_cart, &ShoppingCart::cartChanged, this, [this] {
            forgetPendingOrder();
            Q_EMIT cartChanged();
            Q_EMIT storeGroupsChanged();
        });
    }
    // storeGroups() reads the codes, the totals and the currency as well as the cart, so each of
    // their signals has to announce the groups too.
    connect(this, &MarketplaceCheckoutController::codesChanged, this, &MarketplaceCheckoutController::storeGroupsChanged);
    connect(this, &MarketplaceCheckoutController::totalsChanged, this, &MarketplaceCheckoutController::storeGroupsChanged);
    connect(this, &MarketplaceCheckoutController::checkoutCurrencyChanged, this,
            &MarketplaceCheckoutController::storeGroupsChanged);
    connect(this, &MarketplaceCheckoutController::checkoutCurrencyChanged, this,
            &MarketplaceCheckoutController::supportedCurrenciesChanged);
}

void MarketplaceCheckoutController::init()
{
    // The order of steps matters: currency and referral codes are part of the fingerprint, so they
    // are set before adoptUnpaidOrder() compares it and before the first calculation builds its
    // request.
    const QString stored = SessionManager::getUserCurrency();
    if (!stored.isEmpty())
        m_checkoutCurrency = stored;
    if (m_cart) {
        for (const auto &[businessId, items] : m_cart->itemsByBusiness()) {
            const std::optional<QString> code = AttributionStore::getActiveAffiliateForBusiness(businessId);
            if (code && !code->isEmpty()) {
                // A stored referral code is applied and locked together; the lock is what makes
                // removeAffiliate() refuse.
                m_appliedAffiliates.insert(businessId, *code);
                m_lockedAffiliates.insert(businessId, true);
            }
        }
    }
    Q_EMIT checkoutCurrencyChanged();
    Q_EMIT codesChanged();
    adoptUnpaidOrder();
    // Runs beside the calculation started below. If it has to switch the currency it calculates
    // again, and the counter in calculateCart() discards whichever reply is outdated.
    launch(fetchSupportedCurrencies(), QStringLiteral("Failed to fetch supported currencies"));
    startCalculation();
}

bool MarketplaceCheckoutController::cartEmpty() const
{
    return !m_cart || m_cart->lineCount() == 0;
}

Money MarketplaceCheckoutController::amount(const char *name) const
{
    return Money::fromMinorValue(m_totals.value(key(name)), m_checkoutCurrency);
}

// A field added here goes to the fee request and the order alike, and also decides whether a kept
// unpaid order still counts as the same purchase.
QVariantMap MarketplaceCheckoutController::checkoutBody() const
{
    QVariantList lines;
    if (m_cart) {
        for (const MarketplaceCartItem &item : m_cart->cartItems()) {
            // The price goes out as the line holds it, not multiplied: 1999.5 minor units with a
            // quantity of 2 are sent as 2000 and 2.
            QVariantMap line{
                {key("listing_id"), Listing(item.listing).idValue()},
                {key("business_id"), item.businessId},
                {key("quantity"), item.quantity},
                // Halves away from zero, as every amount the client rounds.
                {key("price"), qint64(std::round(item.rawPriceCents()))},
            };
            if (present(item.listing, key("quote_id")))
                line.insert(key("quote_id"), item.listing.value(key("quote_id")));
            // An empty package name is left out like a missing one, in step with
            // MarketplaceCartItem::matches, which holds the two equal.
            if (present(item.listing, key("selected_package_name"))
                && !item.listing.value(key("selected_package_name")).toString().isEmpty())
                line.insert(key("selected_package_name"), item.listing.value(key("selected_package_name")));
            // Affiliate codes are kept per store but sent per line, so two lines of one store
            // carry the same code.
            const QString affiliate = m_appliedAffiliates.value(item.businessId).toString();
            if (!affiliate.isEmpty())
                line.insert(key("affiliate_code"), affiliate);
            lines.append(line);
        }
    }
    QVariantMap body{
        {key("checkout_currency"), m_checkoutCurrency},
        {key("payment_gateway"), m_paymentGateway},
        {key("cart_items"), lines},
    };
    // Vouchers, unlike affiliate codes, travel as one map from business id to code, left out when
    // there are none.
    if (!m_appliedVouchers.isEmpty())
        body.insert(key("applied_vouchers"), m_appliedVouchers);
    return body;
}

QCoro::Task<> MarketplaceCheckoutController::fetchSupportedCurrencies()
{
    const ApiResult<QVariantList> listed = co_await guarded(BusinessApi::currencies());
    if (listed.failed())
        qDebug().noquote() << "Failed to fetch supported currencies: " << listed.message();
    if (!listed.ok())
        co_return;
    QStringList codes;
    for (const QVariant &entry : listed.value())
        codes << entry.toMap().value(key("code")).toString();
    // A failed or empty list leaves both the known currencies and the chosen one as they were.
    if (codes.isEmpty())
        co_return;
    m_supportedCurrencies = codes;
    Q_EMIT supportedCurrenciesChanged();
    // The chosen currency is not on offer, so the first listed one takes over: with EUR chosen and
    // NGN, USD listed, it becomes NGN. An order placed in the former currency is dropped before
    // the totals are calculated anew.
    if (!codes.contains(m_checkoutCurrency)) {
        m_checkoutCurrency = codes.first();
        forgetPendingOrder();
        Q_EMIT checkoutCurrencyChanged();
        co_await calculateCart();
    }
}

QCoro::Task<> MarketplaceCheckoutController::calculateCart()
{
    // Each run takes the next number, even one that ends at once for an empty cart, so that
    // replies still on their way become outdated. With runs 4 and 5 open, the reply to 4 finds 5
    // here and returns without touching the calculating flag, which run 5 still needs.
    const quint64 mine = ++m_calculation;
    if (cartEmpty() || m_checkoutCurrency.isEmpty()) {
        setTotals({});
        setCalculating(false);
        co_return;
    }
    setCalculating(true);
    // Starts as a failure, so that an exception during the request ends in the error notice below
    // just as a refusal does.
    ApiResult<QVariantMap> totals = failed({});
    try {
        totals = co_await guarded(BuyerOrdersApi::checkoutFees(checkoutBody()));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to calculate totals: " << error.what();
    }
    // A later calculation has started: its reply decides.
    if (mine != m_calculation)
        co_return;
    setCalculating(false);
    if (totals.ok()) {
        setTotals(totals.value());
        co_return;
    }
    // The former totals are emptied rather than left standing, because processCheckout() takes an
    // empty map as the sign that it must calculate first.
    setTotals({});
    notice(QStringLiteral("Calculation Error"),
           totals.messageOr(QStringLiteral("Failed to calculate totals. Please try again.")), Red);
}

void MarketplaceCheckoutController::startCalculation()
{
    launch(calculateCart(), QStringLiteral("Failed to calculate totals"));
}

QCoro::Task<ApiResult<QVariantMap>> MarketplaceCheckoutController::processCheckout()
{
    // Missing totals get one more calculation before anything is ordered. If they are still empty
    // after it, the checkout stops and no order is placed.
    if (m_totals.isEmpty())
        co_await calculateCart();
    if (m_totals.isEmpty())
        co_return failed(QStringLiteral("Calculation error. Please try again."));

    BusyScope busy = holdBusy(&MarketplaceCheckoutController::setLoading);
    try {
        // Asked again at this point because the screen may have dropped an order that fits once
        // more: going from USD to EUR and back forgets it here, while the cart still holds it
        // under the USD fingerprint.
        adoptUnpaidOrder();
        if (hasPendingOrder())
            co_return co_await payPendingOrder();

        const ApiResult<QVariantMap> placed = co_await guarded(BuyerOrdersApi::placeOrder(checkoutBody()));
        // The cart is left as it is, so the checkout can be tried again once the address is
        // verified.
        if (BuyerOrdersApi::asksForVerifiedEmail(placed)) {
            showVerificationRequiredDialog(QStringLiteral("Email Verification Required"),
                                           QStringLiteral("You must verify your email address before placing an online order."));
            co_return placed;
        }
        if (!placed.ok())
            co_return placed;
        const QVariantMap &order = placed.value();
        // Without a link there is no page to pay on, so the checkout counts as done and the cart
        // is emptied at once.
        if (!present(order, key("payment_link"))) {
            clearCart();
            co_return placed;
        }
        // The order exists from here on: keep it, so that a payment that does
        // not go through is retried on this order rather than a new one.
        const QString orderId = BuyerOrdersApi::placedOrderId(order);
        // An order without an id could not be looked up or paid later, so it is not kept.
        if (!orderId.isEmpty())
            keepPendingOrderWithCart(orderId, order);
        co_return co_await payOnHostedPage(order.value(key("payment_link")).toString(),
                                           QStringLiteral("Checkout Payment"), order, orderId);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Checkout error: " << error.what();
        co_return failed(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<QVariantMap>> MarketplaceCheckoutController::payPendingOrder()
{
    // Copies, not references: clearCart() empties both members before paidOrder() gets to use the
    // order.
    const QVariantMap placed = m_pendingOrder;
    const QString orderId = m_pendingOrderId;
    const ApiResult<OrderPayment> payment = co_await guarded(PaymentsApi::payOrder(orderId));
    if (payment.ok() && !payment.value().paymentLink.isEmpty())
        co_return co_await payOnHostedPage(payment.value().paymentLink, QStringLiteral("Complete Order Payment"),
                                           placed, orderId);
    // Settled without a page to open, so there is no transaction to verify here.
    if (payment.ok() && payment.value().completed) {
        clearCart();
        co_return ApiResult<QVariantMap>::success(co_await paidOrder(placed));
    }
    // A refusal may mean the order was paid meanwhile (its payment's return
    // never reached this window, or it was paid elsewhere): the order says.
    if (!payment.ok()) {
        // When nothing comes back, the refusal itself is reported below, also if the kept order
        // proved to be cancelled and was dropped.
        if (auto settled = co_await settledKeptOrder(orderId))
            co_return ApiResult<QVariantMap>::success(std::move(*settled));
    }
    co_return failed(payment.messageOr(QStringLiteral("Failed to initialize payment")));
}

// Returns the order when it needs no further payment, and nothing when it is still waiting, has
// ended unpaid or cannot be read. A failed read leaves the pending order in place, so that it does
// not lead to a second order.
QCoro::Task<std::optional<QVariantMap>> MarketplaceCheckoutController::settledKeptOrder(QString orderId)
{
    QVariantMap order;
    try {
        const ApiResult<Order> fresh = co_await guarded(BuyerOrdersApi::order(orderId));
        if (!fresh.ok())
            co_return std::nullopt;
        order = fresh.value().record();
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to read the kept order again: " << error.what();
        co_return std::nullopt;
    }
    // The order's own status, else what its sub-orders say together.
    QString status = order.value(key("status")).toString().toUpper();
    if (status.isEmpty()) {
        const QVariantList subs = order.value(key("sub_orders")).toList();
        bool waiting = false, closed = !subs.isEmpty();
        // One waiting sub-order outweighs the rest, and the whole is closed when each one is
        // cancelled. PENDING with CANCELLED gives PENDING, two CANCELLED give CANCELLED, and PAID
        // with CANCELLED gives PAID. A sub-order without a status counts as waiting.
        for (const QVariant &entry : subs) {
            const QString sub = entry.toMap().value(key("status")).toString().toUpper();
            waiting = waiting || sub == QLatin1String("PENDING") || sub.isEmpty();
            closed = closed && sub == QLatin1String("CANCELLED");
        }
        status = waiting ? QStringLiteral("PENDING") : closed ? QStringLiteral("CANCELLED") : QStringLiteral("PAID");
    }
    if (status == QLatin1String("PENDING"))
        co_return std::nullopt;
    // Such an order is over, and both copies of it have to go. If the cart kept its own,
    // adoptUnpaidOrder() would bring the order back on the next attempt and no new one could be
    // placed.
    if (status == QLatin1String("CANCELLED") || status == QLatin1String("FAILED") || status == QLatin1String("EXPIRED")) {
        if (m_cart)
            m_cart->forgetUnpaidOrder();
        forgetPendingOrder();
        co_return std::nullopt;
    }
    clearCart();
    // successSummary() looks for "order_id" first, so a record without it is given the id it was
    // asked for by.
    if (!present(order, key("order_id")))
        order.insert(key("order_id"), orderId);
    co_return order;
}

// The parameters are taken by value because a coroutine copies those into its frame, where they
// outlast the wait for the page; references would depend on the caller's objects.
QCoro::Task<ApiResult<QVariantMap>> MarketplaceCheckoutController::payOnHostedPage(QString link, QString title,
                                                                                   QVariantMap placed, QString orderId)
{
    const QVariant transaction = co_await guarded(Navigator::instance().pushForResult(
        QString::fromLatin1(OrdersRoutes::paymentPage),
        QVariantMap{{key("payment_link"), link},
                    {key("title"), title},
                    {key("callback_pattern"), QStringLiteral("/checkout/verify")}}));
    // The page's result is the transaction to verify. An invalid or empty one ends the attempt,
    // and the order stays pending, so the next press pays it instead of placing another.
    if (!transaction.isValid() || transaction.toString().isEmpty())
        co_return failed(QStringLiteral("Payment was cancelled or failed."));
    const ApiResult<QString> verification =
        co_await guarded(BuyerOrdersApi::verifyPayment(transaction.toString(), orderId));
    // The cart and the pending order are cleared after this test, not before it, so a payment that
    // fails verification can be tried again on the same order.
    if (!verification.ok())
        co_return ApiResult<QVariantMap>::sameAs(verification);
    clearCart();
    co_return ApiResult<QVariantMap>::success(co_await paidOrder(placed));
}

QCoro::Task<QVariantMap> MarketplaceCheckoutController::paidOrder(QVariantMap placed)
{
    // The order as placed was written before the payment: its sub-orders
    // still say "PENDING". The order is read again so that the dialog shows
    // what the payment made of it.
    QVariantMap data = placed;
    const QString orderId = BuyerOrdersApi::placedOrderId(data);
    // Set aside for the fallback at the end, which is reached when there is no id, the reload is
    // refused or it throws. A failed reload does not turn a verified payment into a failed
    // checkout.
    const QVariantList placedSubs = data.value(key("sub_orders")).toList();
    if (!orderId.isEmpty()) {
        try {
            const ApiResult<Order> fresh = co_await guarded(BuyerOrdersApi::order(orderId));
            if (fresh.ok()) {
                QVariantMap order = fresh.value().record();
                if (!present(order, key("order_id")))
                    order.insert(key("order_id"), orderId);
                co_return order;
            }
            qDebug().noquote() << "Failed to reload the paid order: " << fresh.messageOr(QStringLiteral("no order"));
        } catch (const std::exception &error) {
            qDebug().noquote() << "Failed to reload the paid order: " << error.what();
        }
    }
    // Without a fresh copy: the payment was verified, so no sub-order of it
    // is still waiting for one.
    QVariantList subs;
    for (const QVariant &entry : placedSubs) {
        QVariantMap sub = entry.toMap();
        // The match is exact and leaves other states alone: PENDING and CANCELLED become PAID and
        // CANCELLED.
        if (sub.value(key("status")).toString() == QLatin1String("PENDING"))
            sub.insert(key("status"), QStringLiteral("PAID"));
        subs.append(sub);
    }
    if (!subs.isEmpty())
        data.insert(key("sub_orders"), subs);
    co_return data;
}

QVariantMap MarketplaceCheckoutController::successSummary(const QVariantMap &data, const QString &checkoutCurrency)
{
    const QVariantList subOrders = data.value(key("sub_orders")).toList();
    // A present "checkout_currency" rules out "currency" even when it is empty; the search then
    // goes on to the first sub-order, the argument and finally "NGN". An empty "checkout_currency"
    // with a first sub-order in "GHS" gives "GHS".
    QString currency = firstText(data, {"checkout_currency"});
    if (!present(data, key("checkout_currency")))
        currency = firstText(data, {"currency"});
    if (currency.isEmpty() && !subOrders.isEmpty())
        currency = firstText(subOrders.first().toMap(), {"business_currency"});
    if (currency.isEmpty())
        currency = checkoutCurrency.isEmpty() ? QStringLiteral("NGN") : checkoutCurrency;

    // Taken from "order_id", then "id", then the first sub-order. It stays empty when none has
    // one, and viewOrderDetails() then goes to the first page instead of the order.
    QString orderId;
    if (present(data, key("order_id")))
        orderId = data.value(key("order_id")).toString();
    else if (present(data, key("id")))
        orderId = data.value(key("id")).toString();
    else if (!subOrders.isEmpty())
        orderId = subOrders.first().toMap().value(key("order_id")).toString();

    QVariantList cards;
    for (const QVariant &entry : subOrders) {
        const QVariantMap sub = entry.toMap();
        const QString id = sub.value(key("id")).toString();
        // A card uses its own store's currency when the sub-order names one, which may differ from
        // that of the total. The id is cut to eight characters, so 1234567890 shows as 12345678.
        cards.append(QVariantMap{
            {key("name"),
             present(sub, key("business_name")) ? sub.value(key("business_name")).toString()
                                                : QStringLiteral("Local Shop")},
            {key("totalText"),
             Money::fromMinorValue(
                 sub.value(key("total_amount")),
                 present(sub, key("business_currency")) ? sub.value(key("business_currency")).toString() : currency)
                 .grouped()},
            {key("statusText"),
             QStringLiteral("Status: ")
                 + (present(sub, key("status")) ? sub.value(key("status")).toString() : QStringLiteral("PAID"))},
            {key("idText"), QStringLiteral("ID: ") + (id.size() > 8 ? id.left(8) : id)},
        });
    }
    return QVariantMap{
        {key("currency"), currency},
        {key("totalText"), Money::fromMinorValue(data.value(key("total_amount")), currency).grouped()},
        {key("orderId"), orderId},
        {key("subOrders"), cards},
    };
}

QVariantList MarketplaceCheckoutController::storeGroups() const
{
    QVariantList groups;
    if (!m_cart)
        return groups;
    // These rows come from the last calculation. While there are no totals the breakdowns are
    // empty, but the lines and codes are still listed.
    const QVariantList breakdowns = m_totals.value(key("business_breakdowns")).toList();
    for (const auto &[businessId, items] : m_cart->itemsByBusiness()) {
        QVariantList lines;
        for (const MarketplaceCartItem &item : items) {
            // The price is that of one unit, with the quantity shown beside it rather than
            // multiplied in.
            lines.append(QVariantMap{
                {key("name"), item.listing.value(key("name")).toString()},
                {key("imageUrl"), item.imageUrl()},
                {key("priceText"), item.price(m_checkoutCurrency).grouped()},
                {key("quantityText"), QStringLiteral("Qty: %1").arg(item.quantity)},
            });
        }
        QVariantList breakdown;
        for (const QVariant &entry : breakdowns) {
            const QVariantMap row = entry.toMap();
            // The first row with the store's id is used and the break below ends the search, so a
            // repeated row is not added twice. The store's total is appended last, as one more
            // component.
            if (row.value(key("business_id")).toString() != businessId)
                continue;
            for (const OrderFormat::Component &component : OrderFormat::components(row))
                breakdown.append(OrderFormat::componentRow(component, m_checkoutCurrency, component.label));
            const OrderFormat::Component total{key("total_amount"), QStringLiteral("Total for this Store"),
                                               OrderFormat::minorUnits(row, key("total_amount"))};
            breakdown.append(OrderFormat::componentRow(total, m_checkoutCurrency, total.label));
            break;
        }
        groups.append(QVariantMap{
            {key("businessId"), businessId},
            {key("businessName"), items.first().businessName},
            {key("lines"), lines},
            {key("voucher"), m_appliedVouchers.value(businessId).toString()},
            {key("affiliate"), m_appliedAffiliates.value(businessId).toString()},
            {key("locked"), m_lockedAffiliates.value(businessId).toBool()},
            {key("breakdown"), breakdown},
        });
    }
    return groups;
}

QVariantList MarketplaceCheckoutController::feeRows() const
{
    // Every amount that makes up the grand total, the vouchers' discount
    // counted against it.
    const std::pair<const char *, const char *> rows[] = {{"Total Subtotal", "subtotal"},
                                                          {"Total Voucher Discount", "discount"},
                                                          {"Total Business VAT", "business_vat"},
                                                          {"Total Service Fee", "service_fee"},
                                                          {"Total Payment Gateway Fee", "payment_gateway_fee"},
                                                          {"Total Service VAT", "service_vat"}};
    QVariantList out;
    for (const auto &[label, name] : rows) {
        const qint64 value = OrderFormat::minorUnits(m_totals, key(name));
        // The discount is held as a positive amount and turned negative for its row, so 500 is
        // shown as -500.
        const bool discount = qstrcmp(name, "discount") == 0;
        QVariantMap row = OrderFormat::componentRow({key(name), key(label), discount ? -value : value}, m_checkoutCurrency,
                                                    key(label));
        // During a calculation the fee rows are shown even at 0, the discount row when a voucher
        // is applied. Afterwards a row with the amount 0 is hidden, so a "business_vat" of 0 takes
        // up no line.
        row.insert(key("shown"), discount ? value > 0 || (m_isCalculating && !m_appliedVouchers.isEmpty())
                                           : m_isCalculating || value != 0);
        out.append(row);
    }
    return out;
}

QString MarketplaceCheckoutController::grandTotalText() const { return amount("total_amount").grouped(); }

QString MarketplaceCheckoutController::placeButtonText() const
{
    // Also true for an order adopted from the cart, since pressing the button then pays that order
    // and places none.
    return hasPendingOrder() ? QStringLiteral("Pay for this order") : QStringLiteral("Place Order (Checkout)");
}

void MarketplaceCheckoutController::setCheckoutCurrency(const QString &code)
{
    if (code != m_checkoutCurrency) {
        m_checkoutCurrency = code;
        Q_EMIT checkoutCurrencyChanged();
        Q_EMIT totalsChanged();
    }
    // Outside the test above, so choosing the same currency again still calculates afresh. An
    // order dropped here is found again by processCheckout() if the content has stayed the same.
    forgetPendingOrder();
    startCalculation();
}

void MarketplaceCheckoutController::choosePaymentMethod(const QString &gateway)
{
    // The method is part of the request, so an order placed for another one no longer fits.
    // Choosing the same method keeps the pending order and merely calculates again.
    if (gateway != m_paymentGateway) {
        m_paymentGateway = gateway;
        Q_EMIT paymentGatewayChanged();
        forgetPendingOrder();
    }
    startCalculation();
}

void MarketplaceCheckoutController::applyVoucher(const QString &businessId, const QString &text)
{
    // " save10 " is kept as "SAVE10", and blank text changes nothing. A store holds one voucher,
    // so a second code replaces the first.
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty())
        return;
    m_appliedVouchers.insert(businessId, code);
    forgetPendingOrder();
    Q_EMIT codesChanged();
    // The code has not been sent yet at this point; its effect on the amounts comes with the
    // calculation started below.
    notice(QStringLiteral("Success"), QStringLiteral("Voucher added."), Green);
    startCalculation();
}

void MarketplaceCheckoutController::removeVoucher(const QString &businessId)
{
    m_appliedVouchers.remove(businessId);
    forgetPendingOrder();
    Q_EMIT codesChanged();
    startCalculation();
}

void MarketplaceCheckoutController::applyAffiliate(const QString &businessId, const QString &text)
{
    // Normalised like a voucher, so the same code typed in another case gives the same
    // fingerprint.
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty())
        return;
    m_appliedAffiliates.insert(businessId, code);
    forgetPendingOrder();
    Q_EMIT codesChanged();
    notice(QStringLiteral("Success"), QStringLiteral("Affiliate code added."), Green);
    startCalculation();
}

void MarketplaceCheckoutController::removeAffiliate(const QString &businessId)
{
    // Returns before anything is touched, so the totals and a pending order stay valid.
    if (m_lockedAffiliates.value(businessId).toBool()) {
        notice(QStringLiteral("Referral Applied"), QStringLiteral("Referral affiliate code cannot be removed."), Amber);
        return;
    }
    m_appliedAffiliates.remove(businessId);
    forgetPendingOrder();
    Q_EMIT codesChanged();
    startCalculation();
}

void MarketplaceCheckoutController::placeOrder()
{
    // A press during a checkout or a calculation is ignored, not queued: the totals may still
    // change until the reply is in.
    if (m_isLoading || m_isCalculating)
        return;
    runOnce(QStringLiteral("placeOrder"), [&] {
        // The object is a parameter rather than a capture: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, which is a temporary and is
        // gone once the coroutine has been suspended.
        return [](MarketplaceCheckoutController *self) -> QCoro::Task<> {
            const ApiResult<QVariantMap> result = co_await self->guarded(self->processCheckout());
            if (result.ok()) {
                // The summary and the flag are both set before the signal, so a listener that
                // opens the dialog finds its content ready.
                self->m_success = successSummary(result.value(), self->m_checkoutCurrency);
                self->m_successOpen = true;
                Q_EMIT self->successChanged();
                co_return;
            }
            ToastHelper::showError(result.messageOr(QStringLiteral("Checkout failed")));
        }(this);
    });
}

void MarketplaceCheckoutController::viewOrderDetails()
{
    const QString orderId = m_success.value(key("orderId")).toString();
    m_successOpen = false;
    Q_EMIT successChanged();
    clearCart();
    // With an id the order's page takes the place of the current one; without it the pages are
    // popped until one is left.
    if (!orderId.isEmpty()) {
        Navigator::instance().replace(QString::fromLatin1(OrdersRoutes::customerOrderDetail),
                                      QVariantMap{{key("order_id"), orderId}});
        return;
    }
    // Back to the first page of the stack.
    while (Navigator::instance().stack().size() > 1)
        Navigator::instance().pop();
}

void MarketplaceCheckoutController::back()
{
    Navigator::instance().pop();
}

void MarketplaceCheckoutController::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
}

void MarketplaceCheckoutController::setCalculating(bool on)
{
    if (m_isCalculating == on)
        return;
    // feeRows() uses this flag to decide which rows are shown, so a change of it has to announce
    // the totals as well.
    m_isCalculating = on;
    Q_EMIT isCalculatingChanged();
    Q_EMIT totalsChanged();
}

void MarketplaceCheckoutController::setTotals(const QVariantMap &totals)
{
    // A reply equal to the totals already held sends no signal.
    if (totals == m_totals)
        return;
    m_totals = totals;
    Q_EMIT totalsChanged();
}

// Clears this screen's copy and leaves the one kept with the cart, which adoptUnpaidOrder() may
// still find. The guard avoids a signal when nothing was pending.
void MarketplaceCheckoutController::forgetPendingOrder()
{
    if (m_pendingOrderId.isEmpty())
        return;
    m_pendingOrderId.clear();
    m_pendingOrder.clear();
    Q_EMIT pendingOrderChanged();
}

void MarketplaceCheckoutController::keepPendingOrder(const QString &orderId, const QVariantMap &placed)
{
    m_pendingOrderId = orderId;
    m_pendingOrder = placed;
    Q_EMIT pendingOrderChanged();
}

// QVariantMap holds its keys sorted, so equal content gives equal bytes. Another quantity, code,
// currency or order of the lines gives a different text, and the kept order is then not found.
QByteArray MarketplaceCheckoutController::fingerprint() const
{
    return QJsonDocument::fromVariant(checkoutBody()).toJson(QJsonDocument::Compact);
}

void MarketplaceCheckoutController::keepPendingOrderWithCart(const QString &orderId, const QVariantMap &placed)
{
    keepPendingOrder(orderId, placed);
    // Kept with the cart too: a checkout opened again for the same content
    // pays this order rather than placing a second one.
    if (m_cart)
        m_cart->keepUnpaidOrder({orderId, placed, fingerprint()});
}

void MarketplaceCheckoutController::adoptUnpaidOrder()
{
    // An order already pending on this screen is not replaced by the cart's.
    if (hasPendingOrder() || !m_cart)
        return;
    if (const auto kept = m_cart->unpaidOrder(fingerprint()))
        keepPendingOrder(kept->orderId, kept->order);
}

void MarketplaceCheckoutController::clearCart()
{
    if (m_cart)
        m_cart->clearCart();
    // The cart's signal already leads to this call, but it is not sent when the cart has no lines,
    // and there is none without a cart, so the pending order is dropped here as well.
    forgetPendingOrder();
}

void MarketplaceCheckoutController::notice(const QString &title, const QString &message, int kind)
{
    // A kind outside NoticeKind gets the Info preset. The preset's own duration is then replaced
    // by two seconds, whatever the kind.
    ToastHelper::Options options = ToastHelper::preset(kind == Green       ? ToastHelper::Kind::Success
                                                           : kind == Red   ? ToastHelper::Kind::Error
                                                           : kind == Amber ? ToastHelper::Kind::Warning
                                                                           : ToastHelper::Kind::Info);
    options.duration = std::chrono::milliseconds(2000);
    ToastHelper::show(title, message, options);
}
