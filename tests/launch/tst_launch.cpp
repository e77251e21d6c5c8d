/*
 * Tests the path from the splash to the first screen with a fake clock, backend and platform. The
 * launch helper prepares preferences, session and version answer, then opens the splash; a test
 * advances the clock and compares the navigation stack, the requests and the window calls. Time
 * moves only when a test says so, which makes limits such as 2499 against 2500 ms exact.
 * Navigator, update service and update dialog are process-wide, so they are reset around each
 * test.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "launch/ForceUpdateService.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"
#include "launch/SoftUpdateDialog.h"
#include "launch/SplashController.h"

#include <QJsonObject>

#include <optional>

namespace {

const QString versionPath = QStringLiteral("/health/app-version");
const QString splash = QStringLiteral("/splash");

// Builds the backend's answer: "force" demands at least 2.0.0, "soft" offers 1.1.0, and any other
// word gives an empty object, which means no update.
QJsonObject versionDocument(const QString &update)
{
    if (update == QLatin1String("force"))
        return {{"force_update_enabled", true}, {"min_required_version", "2.0.0"}};
    if (update == QLatin1String("soft"))
        return {{"soft_update_enabled", true}, {"latest_version", "1.1.0"}};
    return {};
}

// The working window on the fake's one 1920 x 1080 display (visible area
// 1920 x 1050 from y = 30): relaxed, resized, then centred.
const QStringList workingWindowCalls{
    QStringLiteral("setResizable(1)"),
    QStringLiteral("setMaximizable(1)"),
    QStringLiteral("setMaximumSize(9999x9999)"),
    QStringLiteral("setMinimumSize(200x200)"),
    QStringLiteral("setSize(1200x800)"),
    QStringLiteral("setPosition(360,155)"),
};

} // namespace

// The launch decision: the splash waits 2.5 s, asks the update gate, shapes the
// window and chooses the first screen.
class TestLaunch : public QObject
{
    Q_OBJECT

    std::optional<FakeAppEnvironment> m_app;

    // Opens the splash on a fresh installation state and forgets the calls
    // made so far.
    void launch(bool onboardingDone, const QString &session, const QString &role, const QString &update)
    {
        // Replaces any earlier environment, so stored preferences, requests and clock start anew.
        m_app.emplace();
        m_app->backend.on("GET", versionPath, FakeReply::json(versionDocument(update)));
        if (onboardingDone)
            m_app->platform.preferences.values.insert(QStringLiteral("onboardingCompleted"), true);
        // Runs after the preference is set and before a session is started, so the stored state is
        // in place when it loads.
        syncAwait(SessionManager::initSharedPrefrence());
        if (session != QLatin1String("none")) {
            // Tokens are dated by the fake clock, so their expiry agrees with the time the tests
            // advance.
            const qint64 now = m_app->clock.nowMs();
            // In seconds: -1 is already past, 86'400 is a day. The access token lasts 600 s in
            // both cases, so only the refresh token separates "expired" from "live".
            const qint64 refreshLifetime = session == QLatin1String("expired") ? -1 : 86'400;
            QJsonObject claims{{"sub", "u1"}};
            if (!role.isEmpty())
                claims.insert("role", role);
            SessionManager::startSession(makeJwtExpiringIn(now, 600, claims),
                                         makeJwtExpiringIn(now, refreshLifetime, {{"sub", "u1"}}));
        }
        // The splash opens last, with everything it will ask about already in place.
        Navigator::instance().replaceAll(splash);
        m_app->platform.windowManager.calls.clear();
    }

private Q_SLOTS:
    // These objects outlive a single test, so an earlier update answer or an open dialog would
    // otherwise carry over.
    void init()
    {
        resetToAppRoutes();
        ForceUpdateService::instance().reset();
        SoftUpdateDialog::instance().later();
    }

    // The navigator lets go of its screens while the fake environment still exists.
    void cleanup()
    {
        Navigator::instance().reset();
        m_app.reset();
    }

    // Each row gives the saved state and the update answer, then the expected stack and window
    // calls. Except for the forced update, each outcome shapes the window in the same way.
    void decision_data()
    {
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<QString>("session"); // none, live or expired refresh token
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QStringList>("windowCalls");

        const QStringList onboarding{QStringLiteral("/onboarding")};
        const QStringList business{QStringLiteral("/business-home")};
        const QStringList marketplace{QStringLiteral("/marketplace-home")};
        const QStringList updateRequired{QStringLiteral("/update-required")};

        QTest::newRow("first launch") << false << "none" << "" << "none" << onboarding << workingWindowCalls;
        // Unfinished onboarding comes before the role, so even a signed-in merchant sees it.
        QTest::newRow("first launch of a merchant") << false << "live" << "merchant" << "none" << onboarding
                                                    << workingWindowCalls;
        QTest::newRow("signed-in merchant") << true << "live" << "merchant" << "none" << business << workingWindowCalls;
        // The capital letter makes it a different role, which leads to the marketplace.
        QTest::newRow("role compared exactly") << true << "live" << "Merchant" << "none" << marketplace
                                               << workingWindowCalls;
        QTest::newRow("signed-in staff") << true << "live" << "CASHIER" << "none" << marketplace << workingWindowCalls;
        QTest::newRow("signed in without role") << true << "live" << "" << "none" << marketplace << workingWindowCalls;
        // Once the refresh token has expired the merchant role no longer counts, and the result is
        // that of a signed-out user.
        QTest::newRow("expired merchant session") << true << "expired" << "merchant" << "none" << marketplace
                                                  << workingWindowCalls;
        QTest::newRow("signed out") << true << "none" << "" << "none" << marketplace << workingWindowCalls;
        QTest::newRow("soft update goes on") << true << "live" << "merchant" << "soft" << business
                                             << workingWindowCalls;
        // The forced update wins over unfinished onboarding and a live session, and not one window
        // call is made.
        QTest::newRow("forced update keeps the start window")
            << false << "live" << "merchant" << "force" << updateRequired << QStringList{};
    }

    void decision()
    {
        QFETCH(bool, onboardingDone);
        QFETCH(QString, session);
        QFETCH(QString, role);
        QFETCH(QString, update);
        QFETCH(QStringList, stack);
        QFETCH(QStringList, windowCalls);
        launch(onboardingDone, session, role, update);
        Navigator &navigator = Navigator::instance();

        // Not a moment before 2.5 s, however fast the backend is.
        m_app->clock.advance(2499);
        // Lets pending events run, so that an early decision would show up in the two checks
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(navigator.stack(), QStringList{splash});
        // The version is not even requested before the wait is over.
        QCOMPARE(m_app->backend.count("GET", versionPath), 0);

        // 2499 + 1 = 2500 ms, the exact moment of the decision.
        m_app->clock.advance(1);
        QTRY_COMPARE(navigator.stack(), stack);
        QCOMPARE(m_app->platform.windowManager.calls, windowCalls);
        // Leaving the splash also removes its controller from the services.
        QVERIFY(!Services::isRegistered<SplashController>());
    }

    // Neither a pop nor the screen's own back action may uncover another screen.
    void forcedUpdateCannotBeLeft()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("force"));
        m_app->clock.advance(2500);
        Navigator &navigator = Navigator::instance();
        QTRY_COMPARE(navigator.stack(), QStringList{QStringLiteral("/update-required")});
        navigator.pop();
        // Called by name through the meta-object, so the test needs no type for this controller.
        QMetaObject::invokeMethod(navigator.currentController(), "back");
        QCOMPARE(navigator.stack(), QStringList{QStringLiteral("/update-required")});
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
    }

    // The first screen appears without the dialog, which follows exactly 500 ms later: still
    // hidden at 499, shown one millisecond after.
    void softUpdateDialogFollowsHalfASecondLater()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("soft"));
        m_app->clock.advance(2500);
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
        m_app->clock.advance(499);
        QCoreApplication::processEvents();
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
        m_app->clock.advance(1);
        QTRY_VERIFY(SoftUpdateDialog::instance().isShowing());
        SoftUpdateDialog::instance().later();
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
    }

    void slowVersionCheckCountsAsNoUpdate()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("none"));
        // The late answer would force an update, so reaching the marketplace proves that it was
        // not waited for.
        FakeReply late = FakeReply::json(versionDocument(QStringLiteral("force")));
        late.delayMs = 60'000;
        // Replaces the quick answer set up by the launch helper, before the splash has asked for
        // it.
        m_app->backend.on("GET", versionPath, late);
        m_app->clock.advance(2500);
        // The request has to be under way before the clock moves on, or the 4 s would pass before
        // there was anything to give up on.
        QTRY_COMPARE(m_app->backend.count("GET", versionPath), 1);
        // 4 s are enough for the check to give up, long before the answer due after 60 s.
        m_app->clock.advance(4000);
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
    }

    // Another screen takes the place of the splash before its wait ends. 3000 ms is well past the
    // 2500, yet there is no navigation, no request and no window call.
    void closedSplashDecidesNothing()
    {
        launch(false, QStringLiteral("none"), QString(), QStringLiteral("none"));
        Navigator::instance().replaceAll(QStringLiteral("/login"));
        m_app->clock.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/login")});
        QCOMPARE(m_app->backend.count("GET", versionPath), 0);
        QVERIFY(m_app->platform.windowManager.calls.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
