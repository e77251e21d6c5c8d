/*
 * Loads the business's quote requests, turns each record into a card for the list model, and sends
 * replies and rejections. fetchQuotes() replaces the model's rows as a whole. Both actions go
 * through runAction(), which reports the outcome and, after a success, loads the list again, so
 * the rows are never edited in place. QML enters by refresh(), submitPrice() and confirmReject(),
 * which start coroutines and return at once.
 */
#include "finance/QuotesController.h"

#include "api/QuotesApi.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "finance/BusinessOrderText.h"
#include "ui/AppColor.h"
#include "ui/BusinessContext.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QColor>

#include <cmath>

namespace {

// The first of the keys that the record holds (present, even when empty).
QVariant firstPresent(const QVariantMap &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QVariant value = record.value(QString::fromLatin1(key));
        // A null counts as absent and the search goes on: with "customer_notes" null and "notes"
        // set, the text of "notes" is found.
        if (value.isValid() && !value.isNull())
            return value;
    }
    return {};
}

} // namespace

QuotesController::QuotesController(QObject *parent)
    : Controller(parent)
    , m_quotes(QStringLiteral("id"),
               {"id", "title", "badge", "badge_color", "badge_text", "from", "requirement", "pending", "price", "reply", "currency"})
{
}

QuotesController::~QuotesController()
{
    // Called here and not left to the base destructor, which runs when m_quotes is already
    // destroyed.
    shutDown();
}

QuotesController *QuotesController::obtain()
{
    if (auto *registered = Services::find<QuotesController>())
        return registered;
    auto *made = new QuotesController(Services::find<BusinessContext>());
    // Registered before init(), so a lookup made while the first load is under way finds this
    // instance and makes no second one.
    Services::add<QuotesController>(made);
    SessionScope::endWithOwner(made, DataOwner::Business);
    made->init();
    return made;
}

void QuotesController::init()
{
    launch(fetchQuotes(), QStringLiteral("Failed to load quotes"));
}

QVariantMap QuotesController::cardOf(const QVariantMap &quote)
{
    // Starting from the whole record brings along "id", the model's row key. The keys set below
    // replace those of the same name.
    QVariantMap card = quote;
    const QString status = quote.value(QStringLiteral("status"), QStringLiteral("UNKNOWN")).toString();
    QString currency = quote.value(QStringLiteral("currency")).toString().trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("NGN");
    const QString listing = quote.value(QStringLiteral("listing_name")).toString();
    const QString customer = quote.value(QStringLiteral("customer_name")).toString();
    card[QStringLiteral("title")] = listing.isEmpty() ? QStringLiteral("Custom Request") : listing;
    card[QStringLiteral("badge")] = status;
    const QColor fill = AppColor::quoteStatusColor(status);
    card[QStringLiteral("badge_color")] = fill;
    // Derived from the badge's fill, so a new status colour needs no matching text colour here.
    card[QStringLiteral("badge_text")] = AppColor::readableOn(fill);
    card[QStringLiteral("from")] = QStringLiteral("From: ") + (customer.isEmpty() ? QStringLiteral("Customer") : customer)
                                   + QStringLiteral(" • ")
                                   + BusinessOrderText::localDate(quote.value(QStringLiteral("created_at")));
    card[QStringLiteral("requirement")] =
        firstPresent(quote, {"customer_notes", "request_message", "notes"}).toString();
    // Only this exact word may be answered: any other spelling is shown as it came.
    card[QStringLiteral("pending")] = status == QLatin1String("PENDING");
    QString price;
    QString reply;
    if (status == QLatin1String("REPLIED") || status == QLatin1String("PRICE_QUOTED")
        || status == QLatin1String("ACCEPTED")) {
        // Both keys are read as minor units; "quoted_price" wins when both hold a value.
        const Money quoted =
            Money::fromMinorValue(firstPresent(quote, {"quoted_price", "quoted_price_cents"}), currency);
        price = QStringLiteral("Quoted Price: ") + quoted.grouped();
        const QString message = firstPresent(quote, {"seller_reply", "reply_message"}).toString();
        if (!message.isEmpty())
            reply = QStringLiteral("Your Reply: ") + message;
    }
    // Written even when empty, so a "price" or "reply" that came with the record does not show for
    // a status without a quotation.
    card[QStringLiteral("price")] = price;
    card[QStringLiteral("reply")] = reply;
    card[QStringLiteral("currency")] = currency;
    return card;
}

std::optional<qint64> QuotesController::parsePrice(const QString &text)
{
    const auto minor = Money::parse(text);
    // Zero parses as an amount but is not positive, so "0" is refused just like text that is no
    // number.
    if (!minor || !minor->isPositive())
        return std::nullopt;
    return minor->minor();
}

QCoro::Task<> QuotesController::fetchQuotes()
{
    auto busy = holdBusy(&QuotesController::setIsLoading);
    QList<QVariantMap> cards;
    // A list that cannot be loaded shows as empty, without a notice.
    const ApiResult<QVariantList> quotes = co_await guarded(QuotesApi::businessQuotes());
    for (const QVariant &quote : quotes.value())
        cards << cardOf(quote.toMap());
    // The old rows stay until the reply has come and its cards are built, then all change in one
    // step.
    m_quotes.replaceAll(cards);
}

// The task and the texts are taken by value because they must outlive the caller's frame while the
// request is suspended.
QCoro::Task<bool> QuotesController::runAction(QCoro::Task<ApiResult<QVariant>> call, QString success, QString failure)
{
    auto busy = holdBusy(&QuotesController::setIsSubmitting);
    const ApiResult<QVariant> result = co_await guarded(std::move(call));
    if (!result.ok()) {
        // A refusal shows the server's own message, or the action's failure text without one;
        // other failures get the general notice.
        ToastHelper::showError(result.refused() ? result.messageOr(failure) : QStringLiteral("An error occurred"));
        co_return false;
    }
    // Released before the reload, so isSubmitting covers the action itself and the reload shows as
    // isLoading.
    busy.release();
    ToastHelper::showSuccess(success);
    co_await fetchQuotes();
    co_return true;
}

QCoro::Task<bool> QuotesController::replyToQuote(QString quoteId, qint64 priceMinor, QString message)
{
    const QVariantMap body{{QStringLiteral("quoted_price"), priceMinor},
                           {QStringLiteral("seller_reply"), message.trimmed()}};
    // This function is no coroutine: it builds the body at once and hands on the task of
    // runAction().
    return runAction(QuotesApi::reply(quoteId, body), QStringLiteral("Reply sent successfully"),
                     QStringLiteral("Failed to send reply"));
}

QCoro::Task<bool> QuotesController::rejectQuote(QString quoteId)
{
    return runAction(QuotesApi::reject(quoteId), QStringLiteral("Quote rejected"),
                     QStringLiteral("Failed to reject quote"));
}

void QuotesController::refresh()
{
    launch(fetchQuotes(), QStringLiteral("Failed to load quotes"));
}

bool QuotesController::submitPrice(const QString &quoteId, const QString &priceText, const QString &message)
{
    const std::optional<qint64> price = parsePrice(priceText);
    if (!price) {
        ToastHelper::showError(QStringLiteral("Enter a valid price"));
        return false;
    }
    // The values go in as parameters, which the coroutine keeps in its own frame. Captures would
    // belong to the temporary lambda and be gone after the first suspension.
    runOnce(QStringLiteral("replyQuote"), [&] { return [](QuotesController *self, QString id, qint64 minor, QString text) -> QCoro::Task<> {
        co_await self->replyToQuote(id, minor, text);
    }(this, quoteId, *price, message); });
    // True tells that the price was accepted for sending; the server's answer comes later, as a
    // notice.
    return true;
}

void QuotesController::confirmReject(const QString &quoteId)
{
    runOnce(QStringLiteral("rejectQuote"), [&] { return [](QuotesController *self, QString id) -> QCoro::Task<> { co_await self->rejectQuote(id); }(this, quoteId); });
}

void QuotesController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &QuotesController::isLoadingChanged);
}

void QuotesController::setIsSubmitting(bool submitting)
{
    assignAndNotify(this, m_isSubmitting, submitting, &QuotesController::isSubmittingChanged);
}
