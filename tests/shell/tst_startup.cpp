/*
 * Runs the app's start-up steps and window preparation against fake platform, window manager and
 * backend objects, then checks what they left behind. The start-up tests run a list of steps to
 * its end and read the outcome from the run's result, the registered services, the navigation
 * stack and the recorded window calls. The window tests skip the runner: they call the window code
 * directly and compare its exact call sequence, or the position it computes. Services and
 * navigation are process-wide, so they are reset before each test.
 */
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "ui/MainWindow.h"
#include "ui/Navigator.h"
#include "shell/Startup.h"

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Without these resets, services and routes from an earlier test would carry over, and the
        // checks on exact order and on an empty stack would depend on which test ran first.
        Services::reset();
        Navigator::instance().reset();
    }

    void runnerRegistersServicesInOrder()
    {
        FakePlatform platform;
        FakeBackend backend; // nothing answers the socket: start-up must not wait for it
        backend.useAsAppBackend();
        QVERIFY(syncAwait(StartupRunner::run(StartupRunner::standardSteps())));
        // The whole list is compared, so a service that is added, dropped or moved fails here as
        // well as one that is missing.
        QCOMPARE(Services::order(), (QStringList{
                                        QStringLiteral("AppDatabase"),
                                        QStringLiteral("SyncEngineService"),
                                        QStringLiteral("CustomerService"),
                                        QStringLiteral("VoucherService"),
                                        QStringLiteral("MediaSyncService"),
                                        QStringLiteral("SyncManagerService"),
                                        QStringLiteral("SocketService"),
                                        QStringLiteral("DeepLinkService"),
                                        QStringLiteral("SignOutAction"),
                                        QStringLiteral("BusinessController"),
                                        QStringLiteral("BusinessMemberships"),
                                        QStringLiteral("BusinessDashboardSource"),
                                        QStringLiteral("ShoppingCart"),
                                        QStringLiteral("SplashController"),
                                    }));
        QCOMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/splash")});
        QVERIFY(platform.backendPlatformClient.options.has_value());
        // The window is prepared alongside the root view and shown when ready.
        QTRY_VERIFY(platform.windowManager.calls.contains(QStringLiteral("setMaximizable(0)")));
    }

    // A platform client that fails must not end the run: it still reports success, registers later
    // services such as DeepLinkService and reaches the splash route.
    void platformClientFailureIsIgnored()
    {
        FakePlatform platform;
        platform.backendPlatformClient.fails = true;
        QVERIFY(syncAwait(StartupRunner::run(StartupRunner::standardSteps())));
        QVERIFY(Services::order().contains(QStringLiteral("DeepLinkService")));
        QCOMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/splash")});
    }

    // A step that throws makes the run return false, and what follows it is not done: no later
    // service, no route, no window call.
    void failingStepEndsTheRun()
    {
        FakePlatform platform;
        QList<StartupStep> steps = StartupRunner::standardSteps();
        // The step is found by its name and replaced in this test's own list, so the steps before
        // it stay the real ones.
        const auto socket = std::find_if(steps.begin(), steps.end(),
                                         [](const StartupStep &s) { return s.name == QLatin1String("live socket"); });
        // Stops the test if no step has that name, since the end iterator must not be dereferenced
        // below.
        QVERIFY(socket != steps.end());
        // The unreachable co_return makes this lambda a coroutine, so the exception travels
        // through the returned task; without it, the lambda would throw straight from the call.
        socket->run = []() -> QCoro::Task<> {
            throw std::runtime_error("socket exploded");
            co_return;
        };
        // Must be set before the run; the test also fails if this exact message, with the step's
        // name and the exception's text, is never logged.
        QTest::ignoreMessage(QtCriticalMsg, "Start-up failed at live socket: socket exploded");
        QVERIFY(!syncAwait(StartupRunner::run(steps)));
        // DeepLinkService registers after SocketService in a full run, so its absence shows that
        // the run stopped at the failed step.
        QVERIFY(!Services::order().contains(QStringLiteral("DeepLinkService")));
        QVERIFY(Navigator::instance().stack().isEmpty());
        QVERIFY(platform.windowManager.calls.isEmpty());
    }

    void windowIsNormalisedBeforeItIsSized_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        // The extra calls expected for this starting state, in order; a normal window needs none.
        QTest::addColumn<QStringList>("normalising");
        QTest::newRow("normal") << false << false << false << QStringList{};
        QTest::newRow("full screen") << true << false << false << QStringList{QStringLiteral("setFullScreen(0)")};
        QTest::newRow("maximised") << false << true << false << QStringList{QStringLiteral("unmaximize")};
        QTest::newRow("minimised") << false << false << true << QStringList{QStringLiteral("restore")};
        // With every flag set, the row also fixes the order: leave full screen, then unmaximize,
        // then restore.
        QTest::newRow("all three") << true << true << true
                                   << QStringList{QStringLiteral("setFullScreen(0)"), QStringLiteral("unmaximize"),
                                                  QStringLiteral("restore")};
    }

    void windowIsNormalisedBeforeItIsSized()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(QStringList, normalising);
        FakeWindowManager manager;
        manager.fullScreen = fullScreen;
        manager.maximized = maximized;
        manager.minimized = minimized;
        // The visible area is 1920x1050 starting at y 30, below a top bar, and the window is
        // centred in that area, not in the full 1080 px height.
        manager.screens = {{QStringLiteral("main"), {1920, 1080}, QSizeF(1920, 1050), QPointF(0, 30)}};
        manager.primary = manager.screens.first();
        // Both stages log to the same fake, so the comparison below covers the order across them
        // as well as within each.
        syncAwait(MainWindow::prepare(manager, WindowOptions::start()));
        syncAwait(MainWindow::readyStep(manager));
        // The normalising calls must fall between the title bar style and the first resize. The
        // position comes from (1920 - 450) / 2 = 735 and 30 + (1050 - 800) / 2 = 155.
        const QStringList expected = QStringList{QStringLiteral("waitUntilReadyToShow"),
                                                 QStringLiteral("setTitleBarStyle(normal,buttons)")}
                                     + normalising
                                     + QStringList{QStringLiteral("setSize(450x800)"),
                                                   QStringLiteral("setPosition(735,155)"),
                                                   QStringLiteral("setMinimumSize(450x800)"),
                                                   QStringLiteral("setBackgroundColor(#00000000)"),
                                                   QStringLiteral("setSkipTaskbar(0)"),
                                                   QStringLiteral("setTitle(Tradvale)"),
                                                   QStringLiteral("show"),
                                                   QStringLiteral("focus"),
                                                   QStringLiteral("setResizable(0)"),
                                                   QStringLiteral("setMaximizable(0)")};
        QCOMPARE(manager.calls, expected);
    }

    void centringFollowsThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("expected");
        // Left: 1920x1080 at the origin with a 30 px top bar; right: 1280x1024
        // starting at x 1920 that reports no visible area.
        QTest::newRow("pointer on the left display") << QPointF(100, 100) << QPointF(735, 155);
        // With no visible area reported, the full 1280x1024 counts: x is 1920 + 640 - 225 = 2335
        // and y is 512 - 400 = 112.
        QTest::newRow("pointer on the right display") << QPointF(2000, 500) << QPointF(1920 + 640 - 225, 512 - 400);
        QTest::newRow("pointer on no display: primary") << QPointF(-50, -50) << QPointF(735, 155);
        // The pointer may lie between whole pixels: 1919.5 is still left of 1920, where the right
        // display starts.
        QTest::newRow("right edge of the left display belongs to it")
            << QPointF(1919.5, 10) << QPointF(735, 155);
    }

    void centringFollowsThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, expected);
        const DisplayInfo left{QStringLiteral("left"), {1920, 1080}, QSizeF(1920, 1050), QPointF(0, 30)};
        const DisplayInfo right{QStringLiteral("right"), {1280, 1024}, std::nullopt, QPointF(1920, 0)};
        // The second argument is the primary display, used when the pointer lies on none of those
        // listed.
        QCOMPARE(MainWindow::centeredPosition({left, right}, left, pointer, QSizeF(450, 800)), expected);
    }
};

TRADVALE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
