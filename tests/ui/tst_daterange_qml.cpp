/*
 * Loads a small QML window holding the picker, opens it from C++ and clicks its day cells and Save
 * button as a user would. Results come back by two routes: the picker's own properties, and the
 * window's picks array, which the onPicked handler fills. Each test gets a new engine and window,
 * so no selection carries over. Opening and closing take time, so those checks poll instead of
 * reading once.
 */
#include "QmlDriver.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The date-range picker as people use it: the current range preselected,
// two taps choose a new one, Save hands it over at 00:00 of each day, and
// dismissing it hands nothing over.
class TestDateRangeQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Both raw pointers refer to objects that live in the engine's QML tree, so they are valid
    // only between init() and the engine reset in cleanup().
    QQuickWindow *m_window = nullptr;
    QObject *m_picker = nullptr;

    QmlDriver ui() const { return QmlDriver(m_window); }

    QQuickItem *dayCell(int day) const
    {
        return ui().item(QStringLiteral("day-%1").arg(day));
    }

    void openWith(const QDateTime &start, const QDateTime &end)
    {
        // openWith is a QML function, so it is called by name and its untyped parameters must be
        // passed as QVariant.
        QMetaObject::invokeMethod(m_picker, "openWith", Q_ARG(QVariant, QVariant(start)), Q_ARG(QVariant, QVariant(end)));
        QTRY_VERIFY(m_picker->property("opened").toBool());
    }

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The Tradvale module is found through this path, so the environment variable must be set
        // and the path added before loadData() resolves the imports.
        m_engine->addImportPath(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR") + QStringLiteral("/qml"));
        m_engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Tradvale
            ApplicationWindow {
                width: 450; height: 800; visible: true
                property var picks: []
                DateRangePicker {
                    objectName: "picker"
                    lastDate: new Date(2026, 2, 20, 15, 30)
                    onPicked: (start, end) => parent.Window.window.picks = [start, end]
                }
            }
        )");
        // A QML error leaves the engine without a root object, so this stops the test before
        // first() is called on an empty list.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_picker = m_window->findChild<QObject *>(QStringLiteral("picker"));
        QVERIFY(m_picker);
    }

    void cleanup()
    {
        // Destroying the engine destroys the window too, so the pointer is cleared straight after.
        m_engine.reset();
        m_window = nullptr;
    }

    void preselectsAndPicksWholeDays()
    {
        openWith(QDateTime(QDate(2026, 3, 2), QTime(9, 15)), QDateTime(QDate(2026, 3, 10), QTime(18, 0)));
        QCOMPARE(m_picker->property("startDate").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        // Months count from zero as in JavaScript, so 2 is March; lastDate above is likewise 20
        // March 2026.
        QCOMPARE(m_picker->property("month").toInt(), 2);

        QQuickItem *cell = nullptr;
        // The assignment is repeated at each poll, because the cell may not exist or be visible
        // right after opening.
        QTRY_VERIFY((cell = dayCell(5)) && cell->isVisible());
        ui().click(cell);
        ui().click(dayCell(12));
        ui().click(ui().item(QStringLiteral("saveRange")));
        QTRY_COMPARE(m_window->property("picks").toList().size(), 2);
        const QVariantList picks = m_window->property("picks").toList();
        QCOMPARE(picks.at(0).toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        QCOMPARE(picks.at(1).toDateTime(), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
        QTRY_VERIFY(!m_picker->property("opened").toBool());
    }

    // Days after the last selectable one cannot be tapped; a tap before the
    // start starts again from there; Escape changes nothing.
    void limitsAndDismissal()
    {
        // Invalid dates mean no preselection. The picker then shows March 2026, the month of
        // lastDate, so there is no later month to go to.
        openWith(QDateTime(), QDateTime());
        QVERIFY(!m_picker->property("canGoForward").toBool());
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = dayCell(25)));
        ui().click(cell);
        // Day 25 is past the 20 March limit, so the click must leave the start unset.
        QVERIFY(!m_picker->property("startDate").toDateTime().isValid());
        ui().click(dayCell(15));
        // With 15 as the start, tapping 3 does not make a range of 3 to 15: 3 becomes the new
        // start and the end stays empty.
        ui().click(dayCell(3));
        QCOMPARE(m_picker->property("startDate").toDateTime().date(), QDate(2026, 3, 3));
        QVERIFY(!m_picker->property("endDate").toDateTime().isValid());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers at once and does not take ownership, so events on the stack are
        // fine here.
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &release);
        QTRY_VERIFY(!m_picker->property("opened").toBool());
        QCOMPARE(m_window->property("picks").toList().size(), 0);

        // The first selectable month is January 2020.
        m_picker->setProperty("year", 2020);
        m_picker->setProperty("month", 0);
        QVERIFY(!m_picker->property("canGoBack").toBool());
    }
};

TRADVALE_TEST_MAIN(TestDateRangeQml)
#include "tst_daterange_qml.moc"
