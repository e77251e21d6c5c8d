#pragma once

#include "ui/Controller.h"
#include "ui/Navigator.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the hosted payment flow ends. The page goes on until it is sent to an
// http(s) address whose path is the caller's pattern, on one of the return
// origins (the backend's and the web site's, as the installation names
// them); that address's "status" says whether the payment went through
// ("successful" or "completed", exactly) and "transaction_id" names it. A
// pattern anywhere else (in a query, inside a longer path, on another origin,
// in a data: or file: address) is a page like any other: the provider's or
// anyone's pages cannot end the flow with a made-up transaction.
struct PaymentEnd
{
    bool ended = false;
    std::optional<QString> transactionId;

    static PaymentEnd decide(const QUrl &url, const QString &callbackPattern, const QList<QUrl> &returnOrigins);
    static QList<QUrl> returnOrigins();
};

// The hosted payment page (route OrdersRoutes::paymentPage, arguments
// {"payment_link", "title", "callback_pattern"}). It keeps its own state and
// is not registered in the container. It pops with the transaction id when
// the provider reports a payment, and with nothing otherwise (another status,
// no id, the back arrow). The ending navigation is refused, so the callback
// address is never loaded.
class PaymentWebviewController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the payment page route")
    Q_PROPERTY(QUrl paymentLink READ paymentLink CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString callbackPattern READ callbackPattern CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    PaymentWebviewController(QUrl paymentLink, QString title, QString callbackPattern, QObject *parent = nullptr);

    static Navigator::Page makePage(const QVariant &arguments, const QUrlQuery &query);

    QUrl paymentLink() const { return m_paymentLink; }
    QString title() const { return m_title; }
    QString callbackPattern() const { return m_callbackPattern; }
    bool isLoading() const { return m_isLoading; }

    // Every navigation of every frame, redirects included. False: refuse it
    // (the flow has ended and the page is closing).
    Q_INVOKABLE bool navigationRequested(const QUrl &url);
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished();
    // The back arrow: no result.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void isLoadingChanged();

private:
    void finish(const QVariant &result);
    void setLoading(bool loading);

    QUrl m_paymentLink;
    QString m_title;
    QString m_callbackPattern;
    bool m_isLoading = true;
    bool m_finished = false;
};
