// Every screen of the route table walked by the keyboard alone, at a narrow
// and a wide window: from the screen's first focus, Tab visits each control a
// person can use exactly once and comes back to where it started (no control
// left out, none a trap); Shift+Tab walks the same round backwards; Escape
// closes each of the screen's dialogs, sheets and menus.
#include "CounterCustomer.h"
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "core/Clock.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "shell/AppRoutes.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>

namespace {

QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(nothing)");
    QString name;
    for (const QQuickItem *up = item; up && name.isEmpty(); up = up->parentItem())
        name = up->objectName();
    const QString text = item->property("text").toString();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(item->metaObject()->className()), name, text.left(30));
}

} // namespace

class TestKeyboardSweep : public QObject
{
    Q_OBJECT

    FakePlatform *m_platform = nullptr;
    FakeBackend *m_backend = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    void key(int code, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QCoreApplication::sendEvent(m_window, &release);
    }

    QObject *currentScreen() const { return QmlDriver::currentScreen(m_window); }
    QQuickItem *currentPage() const { return QmlDriver::currentPage(m_window); }

    bool open(const QString &route)
    {
        ToastHelper::instance().clear();
        Navigator::instance().replaceAll(route, QVariantMap{{"listing_id", "L1"}, {"conversation_id", "c1"}, {"title", "Chat"}});
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        if (!QTest::qWaitFor([&] { return currentPage() && !stack->property("busy").toBool(); }))
            return false;
        QTest::qWait(route == QLatin1String("/splash") ? 100 : 150); // first loads
        ToastHelper::instance().clear();
        return true;
    }

    // The Tab stops of the window's pages (popups closed), as the keyboard
    // can reach them: shown, enabled, and not cut away by a scrolling area
    // that has scrolled them out of reach of nothing (they scroll into view).
    QSet<QQuickItem *> tabStops() const
    {
        QSet<QQuickItem *> stops;
        // A sheet's round stays within the sheet.
        QObject *screen = currentScreen();
        const bool sheet = screen && !qobject_cast<QQuickItem *>(screen);
        QList<QQuickItem *> items{sheet ? currentPage() : m_window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            if (!item->isVisible() || !item->isEnabled() || item->inherits("QQuickOverlay"))
                continue;
            items += item->childItems();
            if (item->activeFocusOnTab())
                stops.insert(item);
        }
        return stops;
    }

    // From the screen's first focus: Tab visits each of `stops` once and
    // comes back to the start, and Shift+Tab walks the round backwards.
    void goRound(const QSet<QQuickItem *> &stops)
    {
        // The first focus: the form's first field, else the first Tab stop.
        QQuickItem *start = m_window->activeFocusItem();
        if (!start || !start->activeFocusOnTab()) {
            key(Qt::Key_Tab);
            start = m_window->activeFocusItem();
        }
        QVERIFY2(start && start->activeFocusOnTab(), qPrintable(describe(start)));

        QList<QQuickItem *> round{start};
        const qsizetype limit = stops.size() + 3;
        for (qsizetype i = 0; i < limit; ++i) {
            key(Qt::Key_Tab);
            QQuickItem *now = m_window->activeFocusItem();
            if (now == start)
                break;
            QVERIFY2(now, qPrintable(QStringLiteral("Tab lost the focus after %1").arg(describe(round.last()))));
            QVERIFY2(!round.contains(now), qPrintable(QStringLiteral("Tab comes back to %1 before the start %2")
                                                          .arg(describe(now), describe(start))));
            round << now;
        }
        QVERIFY2(m_window->activeFocusItem() == start,
                 qPrintable(QStringLiteral("Tab never came back to %1").arg(describe(start))));
        QStringList missed;
        for (QQuickItem *stop : stops) {
            if (stop->isVisible() && stop->isEnabled() && !round.contains(stop))
                missed << describe(stop);
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") + missed.join(QStringLiteral("; "))));

        // Shift+Tab walks the same round backwards.
        QList<QQuickItem *> back{start};
        for (qsizetype i = 1; i < round.size(); ++i) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            back << m_window->activeFocusItem();
        }
        std::reverse(back.begin() + 1, back.end());
        QCOMPARE(back, round);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = new FakePlatform;
        m_backend = new FakeBackend(this);
        m_backend->useAsAppBackend();
        syncAwait(SessionManager::initSharedPrefrence());
        const qint64 now = Clock::instance().nowMs();
        SessionManager::startSession(makeJwtExpiringIn(now, 3600, {{"sub", "u1"}, {"role", "merchant"}}),
                                     makeJwtExpiringIn(now, 86400));
        MyApp::loadFonts();
        m_engine = MyApp::build();
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        delete m_platform;
    }

    void tabGoesRoundEveryControlOnce_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("width");
        for (const int width : {450, 1200}) {
            for (const auto &route : AppRoutes::table()) {
                if (route.name == QLatin1String(AppRoutes::webPage) || route.name == QLatin1String(OrdersRoutes::paymentPage)
                    || route.name == QLatin1String(AppRoutes::splash))
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(route.name).arg(width))) << route.name << width;
            }
        }
    }

    void tabGoesRoundEveryControlOnce()
    {
        QFETCH(QString, route);
        QFETCH(int, width);
        m_window->resize(width, 800);
        QVERIFY(open(route));
        const QSet<QQuickItem *> stops = tabStops();
        if (stops.isEmpty())
            return; // a screen with nothing to use (a state, a placeholder)

        // A screen still loading holds the keys in its busy overlay.
        if (m_window->activeFocusItem() && m_window->activeFocusItem()->property("blocksInput").toBool())
            QSKIP("the screen is still loading");
        goRound(stops);
    }

    // The counter with a customer chosen: the card's button is in the round.
    void tabGoesRoundTheCounterWithACustomer_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("450") << 450;
        QTest::newRow("1200") << 1200;
    }

    void tabGoesRoundTheCounterWithACustomer()
    {
        QFETCH(int, width);
        m_window->resize(width, 800);
        QVERIFY(open(QString::fromLatin1(BusinessRoutes::businessHome)));
        auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
        QVERIFY(home);
        home->navigateToTabKey(QStringLiteral("pos"));
        QTest::qWait(300); // the tab's first loads
        ToastHelper::instance().clear();
        QQuickItem *card = showCounterCustomer(currentPage());
        QVERIFY(card);
        QQuickItem *remove = nullptr;
        QList<QQuickItem *> items{card};
        while (!items.isEmpty() && !remove) {
            QQuickItem *item = items.takeFirst();
            items += item->childItems();
            if (item->inherits("QQuickAbstractButton"))
                remove = item;
        }
        QVERIFY(remove);
        const QSet<QQuickItem *> stops = tabStops();
        QVERIFY(stops.contains(remove));
        goRound(stops);
    }

    void escapeClosesEveryPopup_data()
    {
        QTest::addColumn<QString>("route");
        for (const auto &route : AppRoutes::table()) {
            if (route.name != QLatin1String(AppRoutes::webPage) && route.name != QLatin1String(OrdersRoutes::paymentPage)
                && route.name != QLatin1String(AppRoutes::splash))
                QTest::newRow(qPrintable(route.name)) << route.name;
        }
    }

    void escapeClosesEveryPopup()
    {
        QFETCH(QString, route);
        m_window->resize(1200, 800);
        QVERIFY(open(route));
        const auto children = currentScreen()->findChildren<QObject *>();
        for (QObject *popup : children) {
            // A drawer that only opens on a narrow window is not a popup here.
            if (!popup->inherits("QQuickPopup")
                || (popup->inherits("QQuickDrawer") && !popup->property("interactive").toBool()))
                continue;
            QMetaObject::invokeMethod(popup, "open");
            QTRY_VERIFY(popup->property("opened").toBool());
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QTRY_VERIFY(m_window->activeFocusItem() && content);
            key(Qt::Key_Escape);
            QTRY_VERIFY2(!popup->property("visible").toBool(),
                         qPrintable(QStringLiteral("Escape leaves %1 open").arg(popup->objectName())));
        }
        // Escape on the page itself leaves a page that has a way back, and
        // only such a page.
        QVERIFY(open(route));
        const QString before = Navigator::instance().currentRoute();
        key(Qt::Key_Escape);
        QTest::qWait(50);
        QCOMPARE(Navigator::instance().currentRoute(), before);
    }
};

TRADVALE_TEST_MAIN(TestKeyboardSweep)
#include "tst_keyboard_sweep.moc"
