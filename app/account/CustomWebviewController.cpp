#include "account/CustomWebviewController.h"

#include "ui/Navigator.h"

CustomWebviewController::CustomWebviewController(QString title, QObject *parent)
    : Controller(parent)
    , m_title(std::move(title))
{
}

void CustomWebviewController::open(const QString &title, const QString &url)
{
    // One page per address: a page already open for it keeps its controller
    // and its load, and a second page must not share that controller.
    if (Services::isRegistered<CustomWebviewController>(url))
        return;
    Navigator::Page page = makePage<CustomWebviewController>(
        QStringLiteral("qrc:/Tradvale/account/CustomWebviewActivity.qml"), Navigator::Transition::Slide, url, title);
    static_cast<CustomWebviewController *>(page.controller)->initWebViewController(url);
    Navigator::instance().pushPage(pageName(), std::move(page));
}

void CustomWebviewController::initWebViewController(const QString &url)
{
    const QUrl parsed(url);
    if (m_url == parsed)
        return;
    m_url = parsed;
    Q_EMIT urlChanged();
}

void CustomWebviewController::pageFinished()
{
    if (!m_isLoading)
        return;
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

void CustomWebviewController::back()
{
    Navigator::instance().pop();
}
