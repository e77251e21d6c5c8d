/*
 * Builds the application once in a real window, on a fake platform and a fake backend, and checks
 * the business home from the outside. A session is started before the build, then the navigator is
 * sent to the home page and the setup waits for its body. The test functions share that window,
 * engine and navigator, so the size or tab one of them leaves is what the next one starts from.
 */
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The business home in a real window: drawer below 600 pixels, rail from 600,
// and the open tab's view following the navigation.
class TestBusinessHomePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_backend;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QmlDriver> m_ui;

    QQuickItem *item(const char *name) const { return m_ui->item(QLatin1String(name)); }
    // An item that does not exist counts as not shown, so a layout may either hide the item or
    // leave it out.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
        syncAwait(SessionManager::initSharedPrefrence());
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}, {"role", "CASHIER"}, {"user_name", "Ada Obi"}}),
                                     makeLongLivedJwt({{"sub", "u1"}}));
        MyApp::loadFonts();
        m_engine = MyApp::build();
        QVERIFY(m_engine);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_ui = std::make_unique<QmlDriver>(m_window);
        Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        // The page loads after the navigation call. Waiting here lets the tests read tabBody
        // without a null check.
        QTRY_VERIFY(item("tabBody"));
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        // The engine is a plain pointer that this class must delete, and it goes while the fakes
        // it was built on still exist.
        delete m_engine;
        Services::reset();
        m_backend.reset();
        m_platform.reset();
    }

    void theFrameFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 599 and 600 stand on both sides of the switch. The last row, 450 after 1200, also takes
        // the window from wide back to narrow.
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
        QTest::newRow("1200") << 1200 << true;
        QTest::newRow("450") << 450 << false;
    }

    void theFrameFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        m_window->resize(width, 800);
        // A resize takes effect later, so the width is awaited before the layout is judged.
        QTRY_COMPARE(m_window->width(), width);
        QTRY_COMPARE(shown("navigationRail"), wide);
        QCOMPARE(shown("drawerButton"), !wide);
        QCOMPARE(shown("avatarName"), wide);
    }

    void theBodyShowsTheOpenTab()
    {
        auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
        QVERIFY(home);
        QTRY_VERIFY(item("tabBody")->property("source").toUrl().toString().endsWith("DashboardTab.qml"));
        home->navigateToTabKey(QStringLiteral("orders"));
        QTRY_VERIFY(item("tabBody")->property("source").toUrl().toString().endsWith("finance/BusinessOrdersView.qml"));
        // Going back to the dashboard shows that the view follows a second change too.
        home->navigateToTabKey(QStringLiteral("dashboard"));
        QTRY_VERIFY(item("tabBody")->property("source").toUrl().toString().endsWith("DashboardTab.qml"));
    }
};

TRADVALE_TEST_MAIN(TestBusinessHomePage)
#include "tst_business_home_page.moc"
