/*
 * Loads the sync indicator from a one-item QML window and checks what it shows as the sync state
 * changes. Each test starts from a real manager built over three sources and registered in
 * Services, from which the widget gets its state once load() has created it. The
 * followsTheMergedState test drives only the customer source and reads the result back from the
 * QML items by object name. Registration has to come before load(), and teardown runs from the QML
 * side down to the sources.
 */
#include "TestSupport.h"

#include "core/Services.h"
#include "sync/CustomerService.h"
#include "sync/MediaSyncService.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncManagerService.h"
#include "ui/AppColor.h"
#include "ui/Theme.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>

namespace {

// A customer service whose state the test sets, as a stand-in source.
struct SettableCustomers : CustomerService
{
    using CustomerService::CustomerService;
    void set(bool busy, double progress, const QString &message)
    {
        // Busy goes last, so the new progress and message are already in place when the busy flag
        // changes.
        setProgress(progress);
        setMessage(message);
        setSyncing(busy);
    }
};

} // namespace

// The app bar's sync indicator, in a real window at both widths and in both
// colour schemes.
class StatusWidgetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by m_engine as its root object, so it dangles once the engine is reset; load() sets it
    // and cleanup() clears it.
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<SettableCustomers> m_customers;
    std::unique_ptr<MediaSyncService> m_media;
    std::unique_ptr<SyncEngineService> m_engineService;
    // Built on raw pointers to the three services above, so it is destroyed before them.
    std::unique_ptr<SyncManagerService> m_manager;

    // Null when no child has that name, and callers use the result unchecked; needs a window from
    // load().
    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(QLatin1String(name)); }

    void load(int width)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR") + QStringLiteral("/qml"));
        // The width is spliced into the source, so load(450) yields "width: 450 ; color: ...".
        m_engine->loadData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Tradvale\n"
                                      "ApplicationWindow { visible: true; height: 64; width: ")
                           + QByteArray::number(width)
                           + " ; color: \"#35A79C\"\n"
                             "  SyncStatusWidget { objectName: \"widget\"; anchors.right: parent.right;"
                             " anchors.verticalCenter: parent.verticalCenter } }");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    QString shownText() const { return item("syncText")->property("text").toString(); }

private Q_SLOTS:
    void init()
    {
        // The pattern matches any text, so a QML binding warning fails the test too. It lasts for
        // one test function, hence its place in init().
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        Services::reset();
        m_customers = std::make_unique<SettableCustomers>();
        m_media = std::make_unique<MediaSyncService>(nullptr);
        m_engineService = std::make_unique<SyncEngineService>(nullptr, nullptr);
        m_manager = std::make_unique<SyncManagerService>(m_customers.get(), m_media.get(), m_engineService.get());
        m_manager->onInit();
        Services::put(m_manager.get());
    }

    void cleanup()
    {
        // The QML items go first, while the manager they may still be bound to is alive; then the
        // registry lets go of its raw pointer before the manager is deleted.
        m_engine.reset();
        m_window = nullptr;
        Services::reset();
        m_manager.reset();
        m_engineService.reset();
        m_media.reset();
        m_customers.reset();
        // The theme is a process-wide singleton, so a dark row would otherwise leak into the next
        // test.
        Theme::instance().setMode(Theme::Mode::Light);
    }

    void followsTheMergedState_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("450 light") << 450 << false;
        QTest::newRow("450 dark") << 450 << true;
        QTest::newRow("1200 light") << 1200 << false;
        QTest::newRow("1200 dark") << 1200 << true;
    }

    void followsTheMergedState()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        load(width);
        QQuickItem *widget = item("widget");
        QVERIFY(widget->width() > 0);
        QVERIFY(widget->x() + widget->width() <= width);

        // Before any source changed the manager reads idle.
        QCOMPARE(shownText(), QStringLiteral("Synced"));
        QVERIFY(item("syncedIcon")->isVisible());
        QVERIFY(!item("syncSpinner")->isVisible());

        // Busy at progress 0 has no fraction to show: the spinner runs and the progress item stays
        // hidden.
        m_customers->set(true, 0.0, QString());
        QTRY_COMPARE(shownText(), QStringLiteral("Syncing..."));
        QVERIFY(item("syncSpinner")->isVisible());
        QVERIFY(!item("syncProgress")->isVisible());
        QVERIFY(!item("syncedIcon")->isVisible());

        // At 0.5 the two swap, and the source's own message replaces the default text.
        m_customers->set(true, 0.5, QStringLiteral("Syncing customers..."));
        QTRY_COMPARE(shownText(), QStringLiteral("Syncing customers..."));
        QVERIFY(item("syncProgress")->isVisible());
        QVERIFY(!item("syncSpinner")->isVisible());

        // NaN counts as unknown progress and brings the spinner back. The message is the same as
        // before, so the wait is on the spinner, not the text.
        m_customers->set(true, std::nan(""), QStringLiteral("Syncing customers..."));
        QTRY_VERIFY(item("syncSpinner")->isVisible());

        // Once busy is false, neither the failure message nor the progress of 1.0 reaches the
        // text, which returns to "Synced".
        m_customers->set(false, 1.0, QStringLiteral("Customer sync failed"));
        QTRY_COMPARE(shownText(), QStringLiteral("Synced"));
        QVERIFY(item("syncedIcon")->isVisible());
        QCOMPARE(item("syncText")->property("color").value<QColor>(), AppColor::onAccent());
    }

    void takesNoRoomWithoutASyncManager()
    {
        // Undoes the registration made in init(); the manager still exists, but the widget cannot
        // find it through Services.
        Services::reset();
        load(450);
        QQuickItem *widget = item("widget");
        QCOMPARE(widget->width(), 0.0);
        QCOMPARE(widget->height(), 0.0);
        QVERIFY(!widget->isVisible());
    }
};

TRADVALE_TEST_MAIN(StatusWidgetTest)
#include "tst_status_widget.moc"
