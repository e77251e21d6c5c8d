/*
 * Shows a web address as a page of the navigator and follows its first load. open pushes the route
 * with the title and address as arguments, and makePage builds the controller from them, sets the
 * address and registers the controller. That registration is what a later open looks for.
 */
#include "account/CustomWebviewController.h"

#include "account/AccountRouteNames.h"
#include "core/Observable.h"
#include "ui/Navigator.h"

CustomWebviewController::CustomWebviewController(QString title, QObject *parent)
    : Controller(parent)
    , m_title(std::move(title))
{
}

void CustomWebviewController::open(const QString &title, const QString &url)
{
    // One page per address: a page already open for it keeps its controller
    // and its load.
    if (Services::isRegistered<CustomWebviewController>(url))
        return;
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::webPage),
                               QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("url"), url}});
}

Navigator::Page CustomWebviewController::makePage(const QVariant &arguments, const QUrlQuery &)
{
    const QVariantMap map = arguments.toMap();
    const QString url = map.value(QStringLiteral("url")).toString();
    auto *controller = new CustomWebviewController(map.value(QStringLiteral("title")).toString());
    controller->initWebViewController(url);
    Navigator::Page page;
    page.controller = controller;
    // The key is the text of the argument, the same one open tests. Two spellings of one address
    // therefore count as two pages.
    page.unregister = registerScreen<CustomWebviewController>(controller, url);
    return page;
}

void CustomWebviewController::initWebViewController(const QString &url)
{
    const QUrl parsed(url);
    assignAndNotify(this, m_url, parsed, &CustomWebviewController::urlChanged);
}

void CustomWebviewController::pageFinished()
{
    // The flag starts true and is lowered here once, so the signal goes out for the first load
    // only.
    if (!m_isLoading)
        return;
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

void CustomWebviewController::back()
{
    Navigator::instance().pop();
}
