/*
 * Shows the wholesale sheet in the real application window and drives it with key presses, clicks
 * and wheel events. The application is built once, signed in and brought to the inventory tab;
 * each data row then opens the sheet, scrolls it and leaves it in a different way. The rows share
 * that window and the navigator, so each must leave the inventory as it found it for the next one
 * to start properly. Visible items are found by walking the item tree, while the navigator's stack
 * tells which routes are open.
 */
#include "FinanceFixture.h"
#include "QmlDriver.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "finance/FinanceRouteNames.h"
#include "finance/WholesalePortalController.h"
#include "shell/MyApp.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <memory>

// The wholesale hub in the application's own window: it rises as a sheet
// over the inventory that opened it, which stays beneath; the mouse wheel and
// Tab scroll its content; Close, Escape and a press outside take it away and
// leave the inventory as it was.
class TestWholesaleSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<FinanceFixture> f;
    // Owned by the test and deleted in cleanupTestCase(); the window is one of its root objects
    // and goes with it.
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QmlDriver> m_ui;

    // The page on the visual stack, or null while the stack is not there. It differs from the
    // navigator's current route while a sheet is open.
    QQuickItem *currentPage() const
    {
        auto *stack = m_ui->item(QStringLiteral("pageStack"));
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    // The first item under `root` (depth first) that `match` accepts.
    template<class Match>
    static QQuickItem *find(QQuickItem *root, Match match)
    {
        QList<QQuickItem *> items{root};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            // A null root is allowed and finds nothing, so callers can pass currentPage() while
            // the page is still being built.
            if (!item)
                continue;
            if (match(item))
                return item;
            // Children go in front of the waiting items, which makes the walk depth first: with a
            // and b waiting, the children of a are all visited before b.
            items = item->childItems() + items;
        }
        return nullptr;
    }

    QQuickItem *lockButton() const
    {
        return find(currentPage(), [](QQuickItem *item) {
            return item->isVisible() && item->property("accessibleName").toString() == "Wholesale Price List & Link";
        });
    }

    // The open hub: the popup, the frame it draws in and its scrolling part.
    QObject *openHub() const
    {
        // A closed popup can linger until it is destroyed, so having the right name is not enough;
        // only one reporting itself opened counts.
        const auto popups = m_window->contentItem()->findChildren<QObject *>(QStringLiteral("wholesaleSheet"));
        for (QObject *popup : popups) {
            if (popup->property("opened").toBool())
                return popup;
        }
        return nullptr;
    }
    // The parent of the content item spans the whole sheet, so the Close button and the scrolling
    // part can both be searched for from it.
    static QQuickItem *frameOf(QObject *popup)
    {
        return popup->property("contentItem").value<QQuickItem *>()->parentItem();
    }
    static QQuickItem *flickOf(QObject *popup)
    {
        return find(frameOf(popup), [](QQuickItem *item) { return item->inherits("QQuickFlickable"); });
    }

private Q_SLOTS:
    // Runs once for all rows. The reply and the session have to be in place before the application
    // is built and its pages begin to ask for data.
    void initTestCase()
    {
        f = std::make_unique<FinanceFixture>();
        f->backend.on("GET", "/business/wholesale-portal",
                      FakeReply::json(QJsonObject{{"status", "success"},
                                                  {"data", QJsonObject{{"subdomain", "harbor"},
                                                                       {"wholesale_token", "tok-1"},
                                                                       {"wholesale_terms", "Cash only."},
                                                                       {"default_currency", "NGN"}}}}));
        SessionManager::startSession(
            makeLongLivedJwt({{"sub", "user-1"}, {"role", "merchant"}, {"business_id", "biz-1"}}),
            makeLongLivedJwt({{"sub", "user-1"}}));
        MyApp::loadFonts();
        m_engine = MyApp::build();
        QVERIFY(m_engine);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->resize(450, 800);
        m_window->show();
        m_window->requestActivate();
        // Keyboard focus is given only in an active window; without this wait the focus checks
        // could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_ui = std::make_unique<QmlDriver>(m_window);
        Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        QTRY_VERIFY(m_ui->item(QStringLiteral("tabBody")));
        auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
        QVERIFY(home);
        home->navigateToTabKey(QStringLiteral("inventory"));
        // The tab builds its content after the switch, so the button is the sign that the
        // inventory is ready.
        QTRY_VERIFY(lockButton());
    }

    void cleanupTestCase()
    {
        // The navigator lets go of its pages while the engine is still alive, and the fixture that
        // served them goes last.
        Navigator::instance().reset();
        delete m_engine;
        m_ui.reset();
        f.reset();
    }

    // Together the rows cover the three ways out, on a narrow and a wide window.
    void risesOverTheInventoryAndScrolls_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("Close at 450") << 450 << "close";
        QTest::newRow("Escape at 1200") << 1200 << "escape";
        QTest::newRow("a press outside at 450") << 450 << "outside";
    }

    void risesOverTheInventoryAndScrolls()
    {
        QFETCH(int, width);
        QFETCH(QString, leaveBy);
        m_window->resize(width, 800);
        QTRY_COMPARE(m_window->width(), width);
        // Kept to prove later that this very page stayed, not a rebuilt one that looks the same.
        QQuickItem *inventory = currentPage();
        QVERIFY(inventory);
        const QStringList underneath = Navigator::instance().stack();

        // Opened from the keyboard: the lock button, then Enter.
        QQuickItem *lock = lockButton();
        QVERIFY(lock);
        lock->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(lock->hasActiveFocus());
        m_ui->key(Qt::Key_Return);
        QTRY_VERIFY(openHub());
        // Both this and the controller's pointer turn null when their object is destroyed, which
        // is how the end of the test can tell destroyed from merely hidden.
        const QPointer<QObject> sheet = openHub();
        // Opening adds exactly one route, although the visual page stays the same.
        QCOMPARE(Navigator::instance().stack(), underneath + QStringList{QString::fromLatin1(FinanceRoutes::wholesalePortal)});
        const QPointer<WholesalePortalController> controller
            = qobject_cast<WholesalePortalController *>(Navigator::instance().currentController());
        QVERIFY(controller);
        QTRY_VERIFY(!controller->loading());

        // The inventory is still the page, shown beneath the sheet.
        QCOMPARE(currentPage(), inventory);
        QVERIFY(inventory->isVisible());
        QQuickItem *frame = frameOf(sheet);
        // In scene coordinates. The top must lie below the window's edge, both to show a sheet
        // rather than a full page and to leave a strip for the press outside. Half a pixel allows
        // for fractional layout.
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        QVERIFY2(box.top() > 0 && box.bottom() <= m_window->height() + 0.5,
                 qPrintable(QStringLiteral("the sheet lies from %1 to %2").arg(box.top()).arg(box.bottom())));

        // The wheel over the content scrolls it.
        QQuickItem *flick = flickOf(sheet);
        QVERIFY(flick);
        // The content must be taller than its view, or neither the wheel nor Tab would have
        // anything to scroll.
        QTRY_VERIFY(flick->property("contentHeight").toReal() > flick->height());
        const QPointF middle = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
        // Qt counts wheel turns in eighths of a degree, so -120 is one ordinary notch of 15
        // degrees, towards the user, which moves the content down.
        QWheelEvent wheel(middle, m_window->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
        QTRY_VERIFY(flick->property("contentY").toReal() > 0);
        // Back to the top, so that the position checked after the Tab walk is owed to the focus
        // alone.
        flick->setProperty("contentY", 0);

        // Tab walks down to "Save Settings", each control scrolled into view
        // as it takes the focus.
        QQuickItem *focused = nullptr;
        // The limit makes a focus chain that never reaches the button fail instead of looping for
        // ever.
        for (int step = 0; step < 30; ++step) {
            m_ui->key(Qt::Key_Tab);
            focused = m_window->activeFocusItem();
            QVERIFY(focused);
            // Focus may pass through controls of the sheet that do not scroll, and these have no
            // need to be brought into view.
            if (!flick->isAncestorOf(focused))
                continue;
            // Both rectangles are put into scene coordinates, as the control may sit several items
            // deep in the content.
            const QRectF at = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            const QRectF shown = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
            QVERIFY2(at.top() >= shown.top() - 0.5 && at.bottom() <= shown.bottom() + 0.5,
                     qPrintable(QStringLiteral("\"%1\" at %2..%3 outside %4..%5")
                                    .arg(focused->property("text").toString())
                                    .arg(at.top())
                                    .arg(at.bottom())
                                    .arg(shown.top())
                                    .arg(shown.bottom())));
            if (focused->property("text").toString() == "Save Settings")
                break;
        }
        // The loop also ends when its steps run out, so the goal is checked again here.
        QCOMPARE(focused->property("text").toString(), QStringLiteral("Save Settings"));
        QVERIFY(flick->property("contentY").toReal() > 0);

        if (leaveBy == "close") {
            QQuickItem *close = find(frame, [](QQuickItem *item) { return item->objectName() == "sheetCancelButton"; });
            QVERIFY(close);
            QCOMPARE(close->property("text").toString(), QStringLiteral("Close"));
            m_ui->click(close);
        } else if (leaveBy == "escape") {
            m_ui->key(Qt::Key_Escape);
        } else {
            // Half-way down the strip above the sheet: with its top at 80, the press lands at 40,
            // outside at any width.
            m_ui->click(QPointF(m_window->width() / 2.0, box.top() / 2));
        }
        QTRY_VERIFY(!openHub());
        // Closing and destroying are separate steps, so destruction is waited for; by then the
        // controller must be gone too.
        QTRY_VERIFY(!sheet);
        QVERIFY(!controller);
        QCOMPARE(Navigator::instance().stack(), underneath);
        // The inventory as it was: the same page, shown, the keyboard back
        // on the button that opened the sheet.
        QCOMPARE(currentPage(), inventory);
        QVERIFY(inventory->isVisible());
        QTRY_VERIFY(lock->hasActiveFocus());
    }
};

TRADVALE_TEST_MAIN(TestWholesaleSheet)
#include "tst_wholesale_sheet.moc"
