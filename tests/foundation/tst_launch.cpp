/*
 * Runs the app's start on a fake platform, clock and backend and checks which screen, window calls
 * and update dialog come out of it. A test calls launch(), which builds the fakes, stores the
 * starting state and opens the splash; the test then moves the fake clock by hand and reads the
 * result from the Navigator's stack, the recorded window calls and the backend's request count.
 * Navigator, SoftUpdateDialog and the services are shared by the whole process, so init() clears
 * what an earlier test left behind. launch() has to come before any step that uses the fakes.
 */
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "foundation/AppRoutes.h"
#include "foundation/ForceUpdateService.h"
#include "foundation/Navigator.h"
#include "foundation/SessionManager.h"
#include "foundation/SoftUpdateDialog.h"
#include "foundation/SplashController.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString versionPath = QStringLiteral("/health/app-version");
const QString splash = QStringLiteral("/splash");

// An unsigned token whose payload holds the given claims.
QString token(const QJsonObject &claims)
{
    // Base64url without padding, the way the parts of a JWT are written. The result is plain
    // ASCII, so fromLatin1 loses nothing.
    const auto part = [](const QByteArray &json) {
        return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The signature is constant text, not computed from the claims, so these tokens suit only code
    // that reads claims without verifying them.
    return part(R"({"alg":"HS256","typ":"JWT"})") + u'.' + part(QJsonDocument(claims).toJson(QJsonDocument::Compact))
           + QStringLiteral(".signature");
}

// Any word other than "force" or "soft" gives an empty object, which is how the rows say that the
// backend asks for no update.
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

    std::unique_ptr<FakePlatform> m_platform;
    // The fakes are null between tests: launch() builds them and cleanup() drops them.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;

    // Opens the splash on a fresh installation state and forgets the calls
    // made so far.
    void launch(bool onboardingDone, const QString &session, const QString &role, const QString &update)
    {
        m_platform = std::make_unique<FakePlatform>();
        m_clock = std::make_unique<FakeClock>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
        m_backend->on("GET", versionPath, FakeReply::json(versionDocument(update)));
        // Stored before initSharedPrefrence() runs, so the flag is already there whenever the
        // preferences are first read. When onboarding is not done the key is absent, not false.
        if (onboardingDone)
            m_platform->preferences.values.insert(QStringLiteral("onboardingCompleted"), true);
        syncAwait(SessionManager::initSharedPrefrence());
        if (session != QLatin1String("none")) {
            // JWT expiry times count seconds, the fake clock milliseconds.
            const qint64 nowSeconds = m_clock->nowMs() / 1000;
            // "expired" ended one second ago, "live" has a day (86,400 s) left. The access token
            // below gets ten more minutes in both cases, so the refresh token alone makes the
            // difference.
            const qint64 refreshExpiry = session == QLatin1String("expired") ? nowSeconds - 1 : nowSeconds + 86'400;
            QJsonObject claims{{"sub", "u1"}, {"exp", nowSeconds + 600}};
            // An empty role leaves the claim out altogether instead of storing an empty text.
            if (!role.isEmpty())
                claims.insert("role", role);
            SessionManager::startSession(token(claims), token({{"sub", "u1"}, {"exp", refreshExpiry}}));
        }
        Navigator::instance().replaceAll(splash);
        // Dropped after the splash has opened, so the tests see only the window calls that follow
        // it.
        m_platform->windowManager.calls.clear();
    }

private Q_SLOTS:
    void init()
    {
        // Turns any warning into a failure. QTest forgets this setting after each test function,
        // so it is made here and not once for the class.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        Services::reset();
        Navigator::instance().setRoutes(AppRoutes::factories());
        Navigator::instance().reset();
        ForceUpdateService::instance().reset();
        // Closes a dialog that an earlier test may have left open, since the instance outlives the
        // test.
        SoftUpdateDialog::instance().later();
    }

    void cleanup()
    {
        // The screens go first, while the fakes they may still use exist; the fakes then go in the
        // reverse of the order launch() built them.
        Navigator::instance().reset();
        m_backend.reset();
        m_clock.reset();
        m_platform.reset();
    }

    void decision_data()
    {
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<QString>("session"); // none, live or expired refresh token
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("stack");
        // Centred means x = (1920 - 1200) / 2 = 360 and y = 30 + (1050 - 800) / 2 = 155.
        QTest::addColumn<QStringList>("windowCalls");

        const QStringList onboarding{QStringLiteral("/onboarding")};
        const QStringList business{QStringLiteral("/business-home")};
        const QStringList marketplace{QStringLiteral("/marketplace-home")};
        const QStringList updateRequired{QStringLiteral("/update-required")};

        QTest::newRow("first launch") << false << "none" << "" << "none" << onboarding << workingWindowCalls;
        // Unfinished onboarding comes before the role: a live merchant session does not lead to
        // the business home yet.
        QTest::newRow("first launch of a merchant") << false << "live" << "merchant" << "none" << onboarding
                                                    << workingWindowCalls;
        QTest::newRow("signed-in merchant") << true << "live" << "merchant" << "none" << business << workingWindowCalls;
        // The capital letter is the only difference from the row above, and it is enough to lead
        // to the marketplace.
        QTest::newRow("role compared exactly") << true << "live" << "Merchant" << "none" << marketplace
                                               << workingWindowCalls;
        QTest::newRow("signed-in staff") << true << "live" << "CASHIER" << "none" << marketplace << workingWindowCalls;
        QTest::newRow("signed in without role") << true << "live" << "" << "none" << marketplace << workingWindowCalls;
        QTest::newRow("expired merchant session") << true << "expired" << "merchant" << "none" << marketplace
                                                  << workingWindowCalls;
        QTest::newRow("signed out") << true << "none" << "" << "none" << marketplace << workingWindowCalls;
        QTest::newRow("soft update goes on") << true << "live" << "merchant" << "soft" << business
                                             << workingWindowCalls;
        // The forced update wins over onboarding and session alike. The empty list means that no
        // window call at all may follow the splash.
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
        m_clock->advance(2499);
        // Gives queued work a chance to run, so a decision taken too early would show up in the
        // next two checks.
        QCoreApplication::processEvents();
        QCOMPARE(navigator.stack(), QStringList{splash});
        QCOMPARE(m_backend->count("GET", versionPath), 0);

        // The 2500th millisecond. The backend's answer still needs the event loop, hence the
        // waiting comparison below.
        m_clock->advance(1);
        QTRY_COMPARE(navigator.stack(), stack);
        // Compared without waiting, so the window has to be shaped by the time the new stack can
        // be seen.
        QCOMPARE(m_platform->windowManager.calls, windowCalls);
        QVERIFY(!Services::isRegistered<SplashController>());
    }

    void forcedUpdateCannotBeLeft()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("force"));
        m_clock->advance(2500);
        Navigator &navigator = Navigator::instance();
        QTRY_COMPARE(navigator.stack(), QStringList{QStringLiteral("/update-required")});
        // Tries both ways out. The controller's back is called by name, and a missing method would
        // log a warning, which init() turns into a failure.
        navigator.pop();
        QMetaObject::invokeMethod(navigator.currentController(), "back");
        QCOMPARE(navigator.stack(), QStringList{QStringLiteral("/update-required")});
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
    }

    void softUpdateDialogFollowsHalfASecondLater()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("soft"));
        m_clock->advance(2500);
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
        // The half second counts from the first screen: nothing after 499 ms, the dialog after
        // 500.
        m_clock->advance(499);
        QCoreApplication::processEvents();
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
        m_clock->advance(1);
        QTRY_VERIFY(SoftUpdateDialog::instance().isShowing());
        SoftUpdateDialog::instance().later();
        QVERIFY(!SoftUpdateDialog::instance().isShowing());
    }

    void slowVersionCheckCountsAsNoUpdate()
    {
        launch(true, QStringLiteral("none"), QString(), QStringLiteral("none"));
        FakeReply late = FakeReply::json(versionDocument(QStringLiteral("force")));
        late.delayMs = 60'000;
        m_backend->on("GET", versionPath, late);
        m_clock->advance(2500);
        // Waits until the request has gone out. Otherwise the 4000 ms below could pass before the
        // check had begun, and its time limit would not be tested.
        QTRY_COMPARE(m_backend->count("GET", versionPath), 1);
        // Far less than the 60,000 ms the forced-update answer is set to take, so the launch has
        // to go on without it.
        m_clock->advance(4000);
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
    }

    // Leaving the splash early cancels its decision: 3000 ms is past the 2500 ms wait, yet no
    // request is sent, the window is untouched and the unfinished onboarding does not replace the
    // login screen.
    void closedSplashDecidesNothing()
    {
        launch(false, QStringLiteral("none"), QString(), QStringLiteral("none"));
        Navigator::instance().replaceAll(QStringLiteral("/login"));
        m_clock->advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/login")});
        QCOMPARE(m_backend->count("GET", versionPath), 0);
        QVERIFY(m_platform->windowManager.calls.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
