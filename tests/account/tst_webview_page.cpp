#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "net/AppConfig.h"
#include "account/CustomWebviewController.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>

// The in-app web page on the real web engine: the page of the public site
// loads inside the application and its links stay inside the view.
class TestWebviewPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_site;
    QQmlApplicationEngine *m_engine = nullptr;

    static QQuickItem *findWebView(QQuickItem *root)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->inherits("QQuickWebEngineView"))
                return child;
            if (QQuickItem *found = findWebView(child))
                return found;
        }
        return nullptr;
    }

    // The web view's own inner items come from the engine (built without
    // the type information the sanitizer checks): the walk stays out of them.
    static QQuickItem *findNamed(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (child->inherits("QQuickWebEngineView"))
                continue;
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }

    QQuickItem *webView() const
    {
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        return QmlDriver(window).itemOfClass("QQuickWebEngineView");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_site = std::make_unique<FakeBackend>();
        m_site->serveAvatarsToTheApp();
        // The site's pages, served under the fake server's root.
        m_site->on("GET", "/terms",
                   FakeReply::raw(R"(<html><body><h1>Terms</h1><a id="next" href="privacy-policy">Privacy</a></body></html>)"));
        m_site->on("GET", "/privacy-policy", FakeReply::raw("<html><body><h1>Privacy</h1></body></html>"));
        qputenv("TRADVALE_WEB_URL", m_site->baseUrl().toString().toUtf8());
        AppConfig::reload();
        MyApp::loadFonts();
        m_engine = MyApp::build();
        QVERIFY(m_engine);
        qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0))->show();
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        Services::reset();
        m_site.reset();
        m_platform.reset();
    }

    void init()
    {
        // What the web engine's own QML types and its software rendering
        // report on their first use (in whichever test comes first); nothing
        // of ours.
        static bool firstUse = true;
        const QRegularExpression engineNotes(
            QStringLiteral("^(QWebEngine\\w+ is neither a QObject.*|No suitable graphics backend found)$"));
        for (int i = 0; firstUse && i < 4; ++i)
            QTest::ignoreMessage(QtWarningMsg, engineNotes);
        firstUse = false;
    }

    void pageLoadsAndLinksStayInside()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        CustomWebviewController::open(QStringLiteral("Terms of Service"), AppConfig::termsUrl());
        auto *page = qobject_cast<CustomWebviewController *>(nav.currentController());
        QVERIFY(page);
        QVERIFY(page->isLoading());

        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(m_site->count("GET", "/terms"), 1);

        QQuickItem *view = webView();
        QVERIFY(view);
        QSignalSpy loading(page, &CustomWebviewController::isLoadingChanged);
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, QStringLiteral("document.getElementById('next').click()")));
        QTRY_COMPARE_WITH_TIMEOUT(m_site->count("GET", "/privacy-policy"), 1, 20000);
        QTRY_VERIFY(view->property("url").toUrl().path().endsWith(QLatin1String("/privacy-policy")));
        // Followed inside the view: no new page, no spinner.
        QCOMPARE(nav.currentController(), page);
        QCOMPARE(loading.count(), 0);
    }

    // A page that cannot be loaded says so with a Retry; the retry loads it.
    void loadErrorOffersRetry()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        // Down until the test says otherwise (the engine itself retries a
        // dropped connection once).
        bool up = false;
        int served = 0;
        m_site->on("GET", "/flaky", [&up, &served](const RecordedRequest &) {
            if (!up)
                return FakeReply::dropped();
            ++served;
            return FakeReply::raw("<html><body>Back</body></html>");
        });
        // The engine's own error page reports this on its console.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^crbug/1173575, .*")));
        CustomWebviewController::open(QStringLiteral("Flaky"), m_site->baseUrl().toString() + QStringLiteral("/flaky"));
        // This page's own state view (the previous page may still be leaving).
        QObject *controller = nav.currentController();
        QTRY_VERIFY(qobject_cast<QQuickItem *>(controller->parent()));
        QQuickItem *state = findNamed(qobject_cast<QQuickItem *>(controller->parent()), QStringLiteral("webState"));
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->property("state").toString(), QStringLiteral("error"), 20000);
        QQuickItem *view = findWebView(qobject_cast<QQuickItem *>(controller->parent()));
        QVERIFY(view && !view->isVisible());

        QQuickItem *retry = findNamed(state, QStringLiteral("retryButton"));
        QVERIFY(retry && retry->isVisible());
        up = true;
        QMetaObject::invokeMethod(retry, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(served, 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(state->property("state").toString(), QString(), 20000);
        QVERIFY(view->isVisible());
    }
};

// Chromium inside the web engine deletes some objects through a base of
// another size, which AddressSanitizer reports as a type mismatch. The
// engine's own code is not ours to fix; everything else stays checked.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    // The web engine's sandbox cannot run as root (as CI does).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestWebviewPage test;
    return runTestObject(&test, argc, argv);
}

#include "tst_webview_page.moc"
