#pragma once

#include "ui/Controller.h"
#include "ui/Navigator.h"

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One web page shown inside the application (the legal pages of the public
// web site) under an app bar with a title and a back arrow: the route
// AccountRoutes::webPage with the arguments "title" and "url". Its controller
// is registered under the page's address. Links inside the page open inside
// the view.
class CustomWebviewController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with CustomWebviewController::open")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit CustomWebviewController(QString title, QObject *parent = nullptr);

    // Pushes the page for the address with the app bar's title, unless a page
    // for that address is open already.
    static void open(const QString &title, const QString &url);
    // The route's controller factory.
    static Navigator::Page makePage(const QVariant &arguments, const QUrlQuery &query);

    // Starts loading the address (a plain GET) with the spinner up.
    void initWebViewController(const QString &url);

    // The view's load of the first page has ended; later navigations inside
    // the page bring no spinner back.
    Q_INVOKABLE void pageFinished();
    Q_INVOKABLE void back();

    QString title() const { return m_title; }
    QUrl url() const { return m_url; }
    bool isLoading() const { return m_isLoading; }

Q_SIGNALS:
    void urlChanged();
    void isLoadingChanged();

private:
    QString m_title;
    QUrl m_url;
    bool m_isLoading = true;
};
