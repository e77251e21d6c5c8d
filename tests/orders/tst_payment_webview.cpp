#include "FakeBackend.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "core/Async.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "orders/OrdersRouteNames.h"
#include "orders/PaymentWebviewController.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>
#include <optional>

// The hosted payment page on the real web engine: the provider's page loads,
// its redirect to the callback ends the page with the transaction id, and
// the callback address itself is never fetched.
class TestPaymentWebview : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_provider;
    QQmlApplicationEngine *m_engine = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_provider = std::make_unique<FakeBackend>();
        m_provider->serveAvatarsToTheApp();
        // The provider's page sends the browser on by script once it has
        // shown, as a hosted page does after the payment.
        m_provider->on("GET", "/hosted",
                       FakeReply::raw("<html><body><h1>Pay</h1><script>setTimeout(function () {"
                                      "location.href = '/checkout/verify?status=successful&transaction_id=TX-42';"
                                      "}, 200);</script></body></html>"));
        m_provider->on("GET", "/checkout/verify", FakeReply::raw("<html><body>callback</body></html>"));
        // The payment returns to the web site, as the installation names it.
        qputenv("TRADVALE_WEB_URL", m_provider->baseUrl().toString().toUtf8());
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
        m_provider.reset();
        m_platform.reset();
    }

    void redirectEndsThePageWithTheId()
    {
        // What the web engine's own QML types and its software rendering
        // report on their first use; nothing of ours.
        const QRegularExpression engineNotes(
            QStringLiteral("^(QWebEngine\\w+ is neither a QObject.*|No suitable graphics backend found)$"));
        for (int i = 0; i < 4; ++i)
            QTest::ignoreMessage(QtWarningMsg, engineNotes);
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        auto result = std::make_shared<std::optional<QVariant>>();
        runDetached(
            [](std::shared_ptr<std::optional<QVariant>> out, QString link) -> QCoro::Task<> {
                *out = co_await Navigator::instance().pushForResult(
                    OrdersRoutes::paymentPage,
                    QVariantMap{{"payment_link", link}, {"title", "Checkout Payment"}, {"callback_pattern", "/checkout/verify"}});
            }(result, m_provider->baseUrl().toString() + QStringLiteral("/hosted")),
            "payment page test");
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 30000);
        QCOMPARE(result->value().toString(), QStringLiteral("TX-42"));
        QCOMPARE(m_provider->count("GET", "/hosted"), 1);
        QCOMPARE(m_provider->count("GET", "/checkout/verify"), 0);
        QCOMPARE(nav.currentRoute(), QStringLiteral("/marketplace-home"));
    }
};

// Chromium inside the web engine deletes some objects through a base of
// another size, which AddressSanitizer reports as a type mismatch.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestPaymentWebview test;
    return runTestObject(&test, argc, argv);
}

#include "tst_payment_webview.moc"
