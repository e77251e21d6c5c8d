#include "FakeBackend.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Clock.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"

#include "core/Services.h"
#include "shell/AppRoutes.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

// Every route's page opens with its controller in the real shell, on the fake
// platform and backend, without a single QML warning.
class TestQmlLoad : public QObject
{
    Q_OBJECT

    FakePlatform *m_platform = nullptr;
    FakeBackend *m_backend = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;

    QQuickItem *pageStack() const
    {
        QObject *root = m_engine->rootObjects().value(0);
        return root ? root->findChild<QQuickItem *>(QStringLiteral("pageStack")) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = new FakePlatform;
        m_backend = new FakeBackend(this);
        m_backend->useAsAppBackend();
        // Signed in, so that screens which need a session stay open.
        syncAwait(SessionManager::initSharedPrefrence());
        const qint64 now = Clock::instance().nowMs();
        SessionManager::startSession(makeJwtExpiringIn(now, 3600, {{"sub", "u1"}, {"role", "merchant"}}),
                                     makeJwtExpiringIn(now, 86400));
        MyApp::loadFonts();
        m_engine = MyApp::build();
        QVERIFY(m_engine);
        QVERIFY(pageStack());
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        delete m_platform;
    }

    void everyRouteOpens_data()
    {
        QTest::addColumn<QString>("route");
        for (const auto &route : AppRoutes::table()) {
            // The web engine must be started before the application object:
            // tst_webview_page opens that page on the real engine.
            if (route.name == QLatin1String(AppRoutes::webPage) || route.name == QLatin1String(OrdersRoutes::paymentPage))
                continue;
            QTest::newRow(qPrintable(route.name)) << route.name;
        }
    }

    void everyRouteOpens()
    {
        QFETCH(QString, route);
        Navigator &nav = Navigator::instance();
        nav.replaceAll(route, QVariantMap{{"listing_id", "L1"}, {"conversation_id", "c1"}, {"title", "Chat"}});
        QCOMPARE(nav.currentRoute(), route);
        QObject *controller = nav.currentController();
        // A sheet rises over the page stack instead of joining it.
        QObject *page = nullptr;
        const auto shown = [&] {
            page = m_engine->rootObjects().value(0)->property("currentSheet").value<QObject *>();
            if (!page)
                page = pageStack()->property("currentItem").value<QQuickItem *>();
            return page && page->property("controller").value<QObject *>() == controller;
        };
        QTRY_VERIFY(shown());
        // The page's controller lives as long as the page item.
        QCOMPARE(controller->parent(), page);
    }
};

TRADVALE_TEST_MAIN(TestQmlLoad)
#include "tst_qmlload.moc"
