/*
 * Checks the in-app web page at controller level, without a web engine: the legal links of the
 * registration form, the loading flag, and the lifetime of the page's controller. Each test starts
 * with the marketplace and registration screens on the stack, and a web page opens above them.
 * Controllers are found through the navigator, or through the service registry under the page's
 * address.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "net/AppConfig.h"
#include "shell/AppRoutes.h"
#include "account/CustomWebviewController.h"
#include "ui/Navigator.h"
#include "account/RegisterController.h"

#include <QPointer>

#include <memory>

class TestWebview : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> m_env;

    // Gives null when the screen on top has a different kind of controller, so callers can test
    // whether the web page is showing.
    static CustomWebviewController *current()
    {
        return qobject_cast<CustomWebviewController *>(Navigator::instance().currentController());
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ScreenEnvironment>();
        qputenv("TRADVALE_WEB_URL", "https://tradvale.example");
        // The configuration is reloaded after the variable is set so that the new address takes
        // effect before a link is built.
        AppConfig::reload();
        Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::marketplaceHome));
        Navigator::instance().push(QString::fromLatin1(AppRoutes::registration));
    }

    void cleanup()
    {
        m_env.reset();
    }

    void legalLinksOpenTheSitePagesInside_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::newRow("privacy") << true << "Privacy Policy" << "https://tradvale.example/privacy-policy";
        QTest::newRow("terms") << false << "Terms of Service" << "https://tradvale.example/terms";
    }

    void legalLinksOpenTheSitePagesInside()
    {
        QFETCH(bool, privacy);
        QFETCH(QString, title);
        QFETCH(QString, url);
        auto *form = qobject_cast<RegisterController *>(Navigator::instance().currentController());
        privacy ? form->openPrivacyPolicy() : form->openTerms();

        CustomWebviewController *page = current();
        QVERIFY(page);
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/web-page"));
        QCOMPARE(page->title(), title);
        QCOMPARE(page->url(), QUrl(url));
        // The address doubles as the registration key, so pages with different addresses can be
        // told apart.
        QCOMPARE(Services::find<CustomWebviewController>(url), page);
        QVERIFY(page->isLoading());
        // The test reports the end of loading itself, in place of a web view.
        page->pageFinished();
        QVERIFY(!page->isLoading());
    }

    void reopeningLoadsAfresh()
    {
        const QString url = AppConfig::termsUrl();
        CustomWebviewController::open(QStringLiteral("Terms of Service"), url);
        QPointer<CustomWebviewController> first = current();
        // Opening it again while it shows keeps the one page.
        CustomWebviewController::open(QStringLiteral("Terms of Service"), url);
        QCOMPARE(current(), first.data());
        // Home, registration and one web page: the second open() added nothing.
        QCOMPARE(Navigator::instance().stack().size(), 3);

        current()->back();
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/register"));
        // The registration is gone as soon as back() returns, but the object may be deleted a
        // little later, so that is waited for.
        QVERIFY(!Services::isRegistered<CustomWebviewController>(url));
        QTRY_VERIFY(!first);

        CustomWebviewController::open(QStringLiteral("Terms of Service"), url);
        // The new page starts in the loading state again, as nothing is carried over from the
        // closed one.
        QVERIFY(current()->isLoading());
    }
};

TRADVALE_TEST_MAIN(TestWebview)
#include "tst_webview.moc"
