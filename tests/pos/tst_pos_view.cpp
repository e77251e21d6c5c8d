/*
 * Drives the counter screen with key events sent to a real window and checks the result through
 * item properties and the controller behind the view. The window, the engine and the database are
 * built once and shared, so cart and layout carry over: the line scanned in one test is the line
 * edited in the next, and the tests depend on their order. Key handling runs at once, while
 * look-ups, layout and focus settle in the event loop, which is why many checks wait with QTRY.
 */
#include "CounterWindow.h"
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/DesktopScannerController.h"
#include "pos/PosScannerController.h"
#include "shell/MyApp.h"
#include "storage/AppDatabase.h"
#include "ui/Navigator.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

// The counter screen as the business home's "pos" tab in a real window: its
// two layouts, the wedge scanner on the window, and the cart redrawn.
class TestPosView : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_backend;
    // Removed with its contents when the test object goes. The database file lies in it, and
    // cleanupTestCase closes that first.
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    // Set by openCounterWindow and deleted by hand in cleanupTestCase; the window pointer is not
    // deleted separately.
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QmlDriver> m_ui;

    QQuickItem *item(const char *name) const { return m_ui->item(QLatin1String(name)); }
    // An item that does not exist counts as not shown, so a layout that is not loaded needs no
    // special case.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // Asks the view each time because the view is destroyed and rebuilt as tabs change. Null means
    // that the counter tab is not on screen.
    PosScannerController *pos() const
    {
        QQuickItem *view = item("posView");
        return view ? view->property("pos").value<PosScannerController *>() : nullptr;
    }

    // The price is in minor units even though it is a double: 150000 is shown as ₦1500.00.
    static LocalListing product(const QString &id, const QString &name, double sellingPrice)
    {
        LocalListing listing;
        listing.id = id;
        listing.businessId = QStringLiteral("biz-1");
        listing.itemType = QStringLiteral("PRODUCT");
        listing.pricingModel = QStringLiteral("FIXED");
        listing.name = name;
        listing.sellingPrice = sellingPrice;
        listing.mediaUrls = QStringLiteral("[]");
        listing.createdAt = QDateTime::currentDateTime();
        listing.updatedAt = listing.createdAt;
        return listing;
    }

private Q_SLOTS:
    // The fakes, the database and its listing must be in place before the window opens, since the
    // screen uses them from the start.
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
        m_db = std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("tradvale.db")));
        // Registers a plain pointer while m_db keeps ownership, so Services has to be reset before
        // the database is destroyed.
        Services::put(m_db.get());
        LocalListing listing = product(QStringLiteral("rice"), QStringLiteral("Rice 5kg"), 150000);
        listing.barcode = QStringLiteral("5012345678900");
        syncAwait(m_db->insertOrReplace(m_db->listings(), listing));

        openCounterWindow(m_engine, m_window, m_ui);
        // A failed check inside the helper leaves only the helper, so the failure is looked up
        // here before the window is used.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pos());
    }

    // Takes things down from users to what they use: navigation and the QML engine first, then the
    // service registry, and the database, backend and platform last.
    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        Services::reset();
        m_db.reset();
        m_backend.reset();
        m_platform.reset();
    }

    // One width on each side of the 900 at which the view changes its layout.
    void layoutFollowsTheGivenWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1200") << 1200;
        QTest::newRow("450") << 450;
    }
    void layoutFollowsTheGivenWidth()
    {
        QFETCH(int, width);
        m_window->resize(width, 800);
        QTRY_COMPARE(m_window->width(), width);
        QQuickItem *view = item("posView");
        // The limit applies to the view's own width, which may be less than the window's, so the
        // expectation is computed from the view.
        QTRY_COMPARE(shown("posTwoColumns"), view->width() > 900);
        QCOMPARE(shown("posOneColumn"), view->width() <= 900);
        QTRY_VERIFY(shown("productSearchField"));
    }

    // A burst typed faster than a person adds the line; the Return is
    // consumed, so the focused field sees only the characters.
    void aWedgeBurstOnTheWindowAddsTheLine()
    {
        m_window->resize(1200, 800);
        QTRY_VERIFY(shown("posTwoColumns"));
        QQuickItem *field = item("productSearchField");
        m_ui->click(field);
        // Events are sent straight to the window one after the other without pauses, which is what
        // makes them look like a scanner and not like typing.
        const auto press = [this](int key, const QString &text) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_window, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_window, &up);
        };
        // The digit keys have consecutive codes, so the digit's value added to Key_0 gives its
        // key.
        for (const QChar digit : QStringLiteral("5012345678900"))
            press(Qt::Key_0 + digit.digitValue(), QString(digit));
        press(Qt::Key_Return, QStringLiteral("\r"));
        // The Return ends the burst and starts a look-up of the barcode in the database, so the
        // line arrives a little later.
        QTRY_COMPARE(pos()->cartCount(), 1);
        QTRY_COMPARE(item("totalText")->property("text").toString(), QStringLiteral("₦1500.00"));
    }

    // A dialog over the counter keeps its keys: a fast burst and its Return
    // typed into "Edit Price" go to the price field and accept the dialog;
    // the scanner never sees them.
    void keysInADialogNeverReachTheScanner()
    {
        // Needs the line added by the scanner test before this one.
        QTRY_COMPARE(pos()->cartCount(), 1);
        QObject *dialog = item("posView")->findChild<QObject *>(QStringLiteral("editPriceDialog"));
        QVERIFY(dialog);
        // Functions declared in QML take their arguments as QVariant when they are called from
        // C++.
        QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QStringLiteral("rice")),
                                  Q_ARG(QVariant, QStringLiteral("Rice 5kg")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject *field = dialog->findChild<QObject *>(QStringLiteral("editPriceField"));
        QVERIFY(field);
        field->setProperty("text", QString());
        // Keys go to whatever has focus, so the test waits until the focus lies inside the popup.
        // Sent earlier, the digits could land in the search field behind it.
        QTRY_VERIFY(m_window->activeFocusItem() && dialog->property("contentItem").value<QQuickItem *>()
                    && dialog->property("contentItem").value<QQuickItem *>()->parentItem()
                    && dialog->property("contentItem").value<QQuickItem *>()->parentItem()->isAncestorOf(
                            m_window->activeFocusItem()));
        const auto press = [this](int key, const QString &text) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_window, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(m_window, &up);
        };
        for (const QChar digit : QStringLiteral("2500"))
            press(Qt::Key_0 + digit.digitValue(), QString(digit));
        press(Qt::Key_Return, QStringLiteral("\r"));
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QCOMPARE(pos()->cartCount(), 1);
        // A burst taken for a scan could have changed the cart; the quantity stays 1 and only the
        // price changes, 2500 typed becoming 250000 minor units.
        QCOMPARE(pos()->cart().constFirst().quantity, 1);
        QCOMPARE(pos()->cart().constFirst().unitPrice, qint64(250000));
        QVERIFY(pos()->scanner()->keyBuffer().isEmpty());
    }

    // A switch to wholesale prices that would take the sale past the largest
    // amount is refused, and the picker shows the mode that stays; one that
    // fits goes through.
    void aRefusedModeSwitchShowsTheModeKept()
    {
        m_window->resize(450, 800);
        QTRY_VERIFY(shown("posOneColumn"));
        pos()->clearCart();
        LocalListing bulk = product(QStringLiteral("bulk"), QStringLiteral("Cement by the ship"), 1000);
        // 6,000,000,000,000.00 for one unit. Two units make twelve million million, past the
        // largest sale of ten, while one unit fits, so the quantity alone decides whether the
        // switch is allowed.
        bulk.wholesalePrice = 6.0e14;
        pos()->addToCart(bulk);
        pos()->incrementQuantity(QStringLiteral("bulk"));
        QQuickItem *box = item("pricingModeBox");
        QVERIFY(box);
        box->forceActiveFocus(Qt::TabFocusReason);
        const auto press = [this](int key) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &up);
        };
        press(Qt::Key_Down);
        QCOMPARE(pos()->pricingMode(), QStringLiteral("selling"));
        // The key press has moved the box itself, so it must be set back to the mode in force;
        // otherwise it would show wholesale over selling prices.
        QTRY_COMPARE(box->property("currentIndex").toInt(), 0);
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Selling"));
        QCOMPARE(pos()->cart().constFirst().unitPrice, qint64(1000));

        pos()->decrementQuantity(QStringLiteral("bulk"));
        // With one unit left the same key is accepted, which also shows that the refusal did not
        // break the box's link to the mode.
        press(Qt::Key_Down);
        QTRY_COMPARE(pos()->pricingMode(), QStringLiteral("wholesale"));
        QCOMPARE(box->property("currentIndex").toInt(), 1);
        press(Qt::Key_Up);
        QTRY_COMPARE(pos()->pricingMode(), QStringLiteral("selling"));
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        pos()->clearCart();
    }

    // The counter belongs to the business home: its cart and customer stay
    // while another tab is shown (and its scanner stops listening), and they
    // go with the business.
    void theCounterLivesWithItsBusinessNotItsTab()
    {
        auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
        QVERIFY(home);
        home->navigateToTabKey(QStringLiteral("pos"));
        QTRY_VERIFY(pos());
        // Becomes null when the controller is destroyed, so the test can tell a living counter
        // from a deleted one.
        QPointer<PosScannerController> counter = pos();
        syncAwait(counter->addScanResultAsync(QStringLiteral("5012345678900")));
        const int lines = counter->cartCount();
        QVERIFY(lines > 0);

        home->navigateToTabKey(QStringLiteral("dashboard"));
        QTRY_VERIFY(!item("posView"));
        // Time for a delayed deletion to happen. Without it the checks below could pass just
        // before the counter is destroyed.
        QTest::qWait(100);
        QVERIFY(counter);
        QVERIFY(!counter->isClosed());
        home->navigateToTabKey(QStringLiteral("pos"));
        QTRY_VERIFY(pos());
        // The rebuilt view must receive the very same controller, not a new one with a copied
        // cart.
        QCOMPARE(pos(), counter.data());
        QCOMPARE(pos()->cartCount(), lines);

        // Signing in for another business ends the old counter: it is closed or already gone
        // before the home is replaced.
        SessionManager::setAuth(
                makeLongLivedJwt({{"sub", "u1"}, {"role", "CASHIER"}, {"business_id", "biz-2"}}));
        QTRY_VERIFY(!counter || counter->isClosed());
        Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        QTRY_VERIFY(!counter);
        // The old home was replaced along with its counter, so the pointer is fetched again before
        // use.
        home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
        QVERIFY(home);
        home->navigateToTabKey(QStringLiteral("pos"));
        QTRY_VERIFY(pos());
        QCOMPARE(pos()->cartCount(), 0);
    }
};

TRADVALE_TEST_MAIN(TestPosView)
#include "tst_pos_view.moc"
