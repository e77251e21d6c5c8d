/*
 * Holds the buyer's list of service quotes and turns the raw maps from QuotesApi into display
 * cards. A load fills m_quotes, quoteCards() derives the cards, and m_rows receives them, so a
 * row's place in the model is also its index in m_quotes. Accepting works on the raw map at that
 * index and hands a cart line to the shared ShoppingCart. Rejecting goes to the server and then
 * loads the whole list again, so no quote is edited in place.
 */
#include "orders/CustomerQuotesController.h"

#include "api/QuotesApi.h"
#include "core/JsonWriter.h"
#include "core/KeyedListModel.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/ShoppingCart.h"
#include "orders/MarketplaceCartController.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

namespace {

// Upper-cases the status so that later comparisons need one spelling. A quote with no status
// counts as "PENDING" rather than as an unknown state.
QString statusOf(const QVariantMap &quote)
{
    const QString status = quote.value(QStringLiteral("status")).toString().toUpper();
    return status.isEmpty() ? QStringLiteral("PENDING") : status;
}

// The fallback replaces a missing or null value only. A string that is present but empty comes
// back empty, which is why quoteCards() tests the notes again before it shows its placeholder.
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const QVariant value = map.value(key);
    return value.isNull() || !value.isValid() ? fallback : value.toString();
}

} // namespace

CustomerQuotesController::CustomerQuotesController(QObject *parent)
    : Controller(parent)
    , m_rows(new KeyedListModel(
          QStringLiteral("row"),
          {"id", "name", "badge", "badgeTone", "provider", "notes", "hasPrice", "priceText", "reply", "canAnswer"},
          this))
{}

void CustomerQuotesController::init()
{
    // The load is launched, not awaited, so init() returns while the list is still empty; the rows
    // arrive later through m_rows and quotesChanged().
    launch(fetchMyQuotes(), QStringLiteral("Loading quotes"));
}

void CustomerQuotesController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &CustomerQuotesController::isLoadingChanged);
}

void CustomerQuotesController::setIsSubmitting(bool submitting)
{
    assignAndNotify(this, m_isSubmitting, submitting, &CustomerQuotesController::isSubmittingChanged);
}

// The three answerable statuses share one badge. A status that is not listed here, for example
// "EXPIRED", shows as "PENDING", so a new server status needs its own case here and a tone in
// quoteCards().
QString CustomerQuotesController::badgeOf(const QString &status)
{
    const QString upper = status.toUpper();
    if (canAnswer(upper))
        return QStringLiteral("PRICE QUOTED");
    if (upper == QLatin1String("ACCEPTED") || upper == QLatin1String("REJECTED"))
        return upper;
    return QStringLiteral("PENDING");
}

bool CustomerQuotesController::canAnswer(const QString &status)
{
    // Upper-cased here as well because the method is public and static, and may be called with a
    // status that has not gone through statusOf().
    const QString upper = status.toUpper();
    return upper == QLatin1String("REPLIED") || upper == QLatin1String("QUOTED") || upper == QLatin1String("PRICE_QUOTED");
}

QVariantMap CustomerQuotesController::cartListingOf(const QVariantMap &quote)
{
    // The offer in minor units, as the cart keeps every price.
    const qint64 price = Money::fromMinorValue(quote.value(QStringLiteral("quoted_price"))).minor();
    // The offered price fills both price fields, so the cart line carries the quoted amount as its
    // selling price. "quote_id" ties the line to the quote, and the quantity is fixed at one.
    QVariantMap listing{
        {QStringLiteral("id"), quote.value(QStringLiteral("listing_id"))},
        {QStringLiteral("name"), textOr(quote, QStringLiteral("listing_name"), QStringLiteral("Custom Service Quote"))},
        {QStringLiteral("selling_price"), price},
        {QStringLiteral("quoted_price"), price},
        {QStringLiteral("quantity"), 1},
        {QStringLiteral("item_type"), QStringLiteral("SERVICE")},
        {QStringLiteral("quote_id"), quote.value(QStringLiteral("id"))},
        {QStringLiteral("business_id"), quote.value(QStringLiteral("business_id"))},
        {QStringLiteral("business_name"), quote.value(QStringLiteral("business_name"))},
    };
    // The cart line keeps the offer's currency for the checkout and the cart's totals.
    if (quote.contains(QStringLiteral("currency")))
        listing.insert(QStringLiteral("currency"), quote.value(QStringLiteral("currency")));
    return listing;
}

QVariantList CustomerQuotesController::quoteCards() const
{
    QVariantList cards;
    for (int i = 0; i < m_quotes.size(); ++i) {
        const QVariantMap quote = m_quotes.at(i).toMap();
        const QString status = statusOf(quote);
        const QString badge = badgeOf(status);
        // The tone follows the badge, not the raw status: "replied" becomes "REPLIED", then "PRICE
        // QUOTED", and so gets "info". What is left over is "PENDING", shown as "warning".
        const QString tone = badge == QLatin1String("PRICE QUOTED") ? QStringLiteral("info")
                           : badge == QLatin1String("ACCEPTED")     ? QStringLiteral("success")
                           : badge == QLatin1String("REJECTED")     ? QStringLiteral("danger")
                                                                    : QStringLiteral("warning");
        const QVariant price = quote.value(QStringLiteral("quoted_price"));
        // Tests for presence, not for amount: an offer of 0 still counts as a price and is
        // formatted, while a null or missing one leaves "priceText" empty. An offer without a
        // currency is shown in NGN.
        const bool hasPrice = price.isValid() && !price.isNull();
        const QString currency = textOr(quote, QStringLiteral("currency"), QString());
        const QString notes = textOr(quote, QStringLiteral("customer_notes"), QString());
        cards.append(QVariantMap{
            {QStringLiteral("id"), quote.value(QStringLiteral("id")).toString()},
            {QStringLiteral("index"), i},
            // Two quotes may come without an id: the place in the list keys the row.
            {QStringLiteral("row"), i},
            {QStringLiteral("name"), textOr(quote, QStringLiteral("listing_name"), QStringLiteral("Custom Service"))},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("badgeTone"), tone},
            {QStringLiteral("provider"),
             QStringLiteral("Provider: ") + textOr(quote, QStringLiteral("business_name"), QStringLiteral("Merchant"))},
            {QStringLiteral("notes"), notes.isEmpty() ? QStringLiteral("No requirements provided.") : notes},
            {QStringLiteral("hasPrice"), hasPrice},
            {QStringLiteral("priceText"),
             hasPrice ? Money::fromMinorValue(price, currency.isEmpty() ? QStringLiteral("NGN") : currency).grouped()
                      : QString()},
            {QStringLiteral("reply"), textOr(quote, QStringLiteral("seller_reply"), QString())},
            {QStringLiteral("canAnswer"), canAnswer(status)},
        });
    }
    return cards;
}

void CustomerQuotesController::refresh()
{
    launch(fetchMyQuotes(), QStringLiteral("Loading quotes"));
}

// The order matters: quoteCards() reads m_quotes, so that is replaced first, then the rows, and
// only then are listeners told. They never see the signal while the rows still belong to the
// previous list. It is emitted after a failed load too.
QCoro::Task<> CustomerQuotesController::fetchMyQuotes()
{
    const BusyScope busy = holdBusy(&CustomerQuotesController::setIsLoading);
    // A failed load shows the empty list, without a notice.
    m_quotes = (co_await guarded(QuotesApi::myQuotes())).value();
    QList<QVariantMap> rows;
    for (const QVariant &card : quoteCards())
        rows.append(card.toMap());
    m_rows->replaceAll(rows);
    Q_EMIT quotesChanged();
}

void CustomerQuotesController::acceptQuoteAt(int index)
{
    // The index comes from the view and may be stale after a reload, so one outside the list is
    // ignored.
    if (index >= 0 && index < m_quotes.size())
        acceptQuote(m_quotes.at(index).toMap());
}

void CustomerQuotesController::acceptQuote(const QVariantMap &quote)
{
    // Without an id the cart line would have no "quote_id" to link it to the offer, so such a
    // quote is dropped silently.
    const QVariant id = quote.value(QStringLiteral("id"));
    if (!id.isValid() || id.isNull() || id.toString().isEmpty())
        return;
    // The cart is made on first use and registered before the item goes in, so later lookups of
    // ShoppingCart find this same cart and its contents.
    auto *cart = Services::find<ShoppingCart>();
    if (!cart) {
        cart = new MarketplaceCartController;
        Services::put<ShoppingCart>(cart);
    }
    cart->addToCart(cartListingOf(quote));
    ToastHelper::showSuccess(QStringLiteral("Quoted item added to your cart."));
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::marketplaceCart));
}

void CustomerQuotesController::rejectQuote(const QString &quoteId)
{
    runOnce(QStringLiteral("rejectQuote"), [&] { return sendRejection(quoteId); });
}

// Takes the id by value: the coroutine suspends on the request and needs its own copy, since the
// caller's string may be gone by then.
QCoro::Task<> CustomerQuotesController::sendRejection(QString quoteId)
{
    // Must come before holdBusy(), which drives the same flag; the other way round, the check
    // would see this call's own mark and end it.
    if (m_isSubmitting)
        co_return;
    const BusyScope busy = holdBusy(&CustomerQuotesController::setIsSubmitting);
    const ApiResult<QVariant> rejected = co_await guarded(QuotesApi::reject(quoteId));
    if (rejected.ok()) {
        ToastHelper::showSuccess(QStringLiteral("Quote rejected."));
        // Awaited inside the busy scope, so the submitting scope also covers the reload and ends
        // once the rows are new. A refused or failed rejection leaves the list as it was.
        co_await fetchMyQuotes();
    } else if (rejected.refused()) {
        ToastHelper::showError(rejected.messageOr(QStringLiteral("Failed to reject quote.")));
    } else {
        ToastHelper::showError(QStringLiteral("An error occurred."));
    }
}
