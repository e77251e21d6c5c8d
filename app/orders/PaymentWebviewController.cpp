/*
 * Watches the navigations of the hosted payment page and closes the screen with a result once the
 * payment returns to the callback address. Each requested address goes through
 * PaymentEnd::decide(), which tells whether the payment has ended and with which transaction id.
 * Both that outcome and the user's back() lead to finish(), which lets only the first result
 * through and pops the page later from the event loop.
 */
#include "orders/PaymentWebviewController.h"

#include "net/AppConfig.h"
#include "net/Http.h"

#include <QPointer>
#include <QUrlQuery>

#include <algorithm>

QList<QUrl> PaymentEnd::returnOrigins()
{
    return {QUrl(AppConfig::backendOrigin()), QUrl(AppConfig::webUrl())};
}

PaymentEnd PaymentEnd::decide(const QUrl &url, const QString &callbackPattern, const QList<QUrl> &returnOrigins)
{
    const QString scheme = url.scheme().toLower();
    // The pattern is compared as a whole path, not as a prefix or wildcard: "/done" does not match
    // "/done/". With an empty pattern no address ends the payment.
    if (callbackPattern.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.path(QUrl::FullyDecoded) != callbackPattern)
        return {};
    // The path alone is not enough: the address must also share its origin with the backend or the
    // web site, so an equal path on another host is loaded like any other page.
    if (std::none_of(returnOrigins.begin(), returnOrigins.end(),
                     [&url](const QUrl &origin) { return origin.isValid() && Http::sameOrigin(url, origin); }))
        return {};
    const QUrlQuery query(url);
    const QString status = query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    // Reaching the callback ends the payment whatever its status.
    // "status=successful&transaction_id=42" gives the id "42"; another status, or a missing or
    // empty id, ends it without one, which the opener receives as an empty result.
    PaymentEnd end{.ended = true, .transactionId = std::nullopt};
    if ((status == QLatin1String("successful") || status == QLatin1String("completed"))
        && query.hasQueryItem(QStringLiteral("transaction_id"))) {
        const QString id = query.queryItemValue(QStringLiteral("transaction_id"), QUrl::FullyDecoded);
        if (!id.isEmpty())
            end.transactionId = id;
    }
    return end;
}

PaymentWebviewController::PaymentWebviewController(QUrl paymentLink, QString title, QString callbackPattern, QObject *parent)
    : Controller(parent)
    , m_paymentLink(std::move(paymentLink))
    , m_title(std::move(title))
    , m_callbackPattern(std::move(callbackPattern))
{
}

Navigator::Page PaymentWebviewController::makePage(const QVariant &arguments, const QUrlQuery &)
{
    const QVariantMap map = arguments.toMap();
    Navigator::Page page;
    page.controller = new PaymentWebviewController(QUrl(map.value(QStringLiteral("payment_link")).toString()),
                                                 map.value(QStringLiteral("title")).toString(),
                                                 map.value(QStringLiteral("callback_pattern")).toString());
    page.transition = Navigator::Transition::Slide;
    return page;
}

bool PaymentWebviewController::navigationRequested(const QUrl &url)
{
    // The pop is only queued, so the web view may still ask for addresses after the result is set;
    // they are refused.
    if (m_finished)
        return false;
    const PaymentEnd end = PaymentEnd::decide(url, m_callbackPattern, PaymentEnd::returnOrigins());
    if (!end.ended)
        return true;
    finish(end.transactionId ? QVariant(*end.transactionId) : QVariant());
    return false;
}

void PaymentWebviewController::pageStarted()
{
    setLoading(true);
}

void PaymentWebviewController::pageFinished()
{
    setLoading(false);
}

void PaymentWebviewController::back()
{
    finish(QVariant());
}

void PaymentWebviewController::finish(const QVariant &result)
{
    // The first result wins: a back() pressed just after a successful callback cannot replace the
    // transaction id with an empty result.
    if (m_finished || isClosed())
        return;
    m_finished = true;
    // Closed after the web view has its answer: popping from inside its
    // navigation callback would tear the view down under it.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PaymentWebviewController>(this), result] {
            // Checked again because time passes before this runs: the controller may be deleted or
            // closed by then, and pop() names no page, so it could otherwise close a different
            // screen.
            if (self && !self->isClosed() && Navigator::instance().currentController() == self)
                Navigator::instance().pop(result);
        },
        Qt::QueuedConnection);
}

void PaymentWebviewController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}
