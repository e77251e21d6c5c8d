/*
 * Checks the password recovery screen from the typed e-mail to the request body, the notice shown
 * and the route the user ends on. init() builds fresh fakes for a test, openRecovery() puts the
 * screen above the login screen, and submit() is then run to its end with syncAwait. Notices
 * arrive through the shared ToastHelper and are collected in m_notices, which init() empties.
 * Replies come from the fake backend, except in the last test, which points the app at a closed
 * port.
 */
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "foundation/AppConfig.h"
#include "foundation/AppRoutes.h"
#include "foundation/ForgotPasswordController.h"
#include "foundation/Navigator.h"
#include "foundation/ToastHelper.h"

#include <QJsonObject>
#include <QTcpServer>

#include <memory>

// Lets a FakeReply travel through QTest's data table as a column of replies_data().
Q_DECLARE_METATYPE(FakeReply)

class TestPasswordRecovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
    // Notices in the order they were posted, as "title / message".
    QStringList m_notices;

    // Login lies underneath, so a successful request has a screen to return to. The controller
    // comes from the Navigator and is not the caller's to delete.
    ForgotPasswordController *openRecovery(const QString &email)
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QString::fromLatin1(AppRoutes::login));
        nav.push(QString::fromLatin1(AppRoutes::forgotPassword));
        auto *screen = qobject_cast<ForgotPasswordController *>(nav.currentController());
        screen->setProperty("email", email);
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Connected once for the whole run. In init() the connection would be added again for each
        // test and the notices would be recorded several times.
        connect(&ToastHelper::instance(), &ToastHelper::posted, this,
                [this](const QString &title, const QString &message) { m_notices << title + " / " + message; });
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_platform = std::make_unique<FakePlatform>();
        m_clock = std::make_unique<FakeClock>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
        Navigator::instance().setRoutes(AppRoutes::factories());
        m_notices.clear();
        ToastHelper::instance().clear();
    }

    void cleanup()
    {
        // The screens close before the services and fakes that they may still use.
        Navigator::instance().reset();
        Services::reset();
        m_backend.reset();
        m_clock.reset();
        m_platform.reset();
    }

    // Only a truly empty field is stopped here; blanks pass this check, as the "sent without
    // message" row shows.
    void emptyEmailSendsNothing()
    {
        ForgotPasswordController *screen = openRecovery(QString());
        syncAwait(screen->submit());
        QCOMPARE(m_notices, QStringList{"Error / Please enter your email"});
        QCOMPARE(m_backend->requests().size(), 0);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("routeAfter");
        // The exact bytes of the body, so spacing inside the JSON counts too.
        QTest::addColumn<QByteArray>("sent");
        // The address is trimmed and put in small letters before it is sent.
        QTest::newRow("sent with message")
            << " Ada@Example.COM " << FakeReply::json(QJsonObject{{"message", "Check your inbox"}})
            << "Success / Check your inbox" << "/login" << QByteArray(R"({"email":"ada@example.com"})");
        // Three blanks are not empty, so the request goes out, and trimming then leaves an empty
        // address in it.
        QTest::newRow("sent without message") << "   " << FakeReply::json(QJsonObject{}) << "Success / Reset link sent."
                                              << "/login" << QByteArray(R"({"email":""})");
        QTest::newRow("refused with message")
            << "a@b.c" << FakeReply::json(QJsonObject{{"message", "Unknown account"}}, 404)
            << "Error / Unknown account" << "/forgot-password" << QByteArray(R"({"email":"a@b.c"})");
        QTest::newRow("refused without message")
            << "a@b.c" << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << "Error / Request failed"
            << "/forgot-password" << QByteArray(R"({"email":"a@b.c"})");
        // A status of 200 is not enough: a body that is not JSON counts as a failure and the
        // screen stays open.
        QTest::newRow("undecodable 200") << "a@b.c" << FakeReply::raw("<html>portal</html>", 200)
                                         << "Error / Failed to parse response" << "/forgot-password"
                                         << QByteArray(R"({"email":"a@b.c"})");
    }

    void replies()
    {
        QFETCH(QString, email);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(QString, routeAfter);
        QFETCH(QByteArray, sent);
        m_backend->on("POST", "/auth/password-reset/request", reply);
        ForgotPasswordController *screen = openRecovery(email);
        syncAwait(screen->submit());
        // value(0) gives a default request if none was sent, so that case fails as a differing
        // body instead of reading past the end.
        QCOMPARE(m_backend->requests("POST", "/auth/password-reset/request").value(0).body, sent);
        // Comparing the whole list also proves that exactly one notice was posted.
        QCOMPARE(m_notices, QStringList{notice});
        QCOMPARE(Navigator::instance().currentRoute(), routeAfter);
        // After a success the screen has been left, so its controller is used again only on the
        // rows that stay.
        if (routeAfter == QLatin1String("/forgot-password")) {
            // The screen stays as it was, ready for another try.
            QVERIFY(!screen->isLoading());
            QCOMPARE(screen->property("email").toString(), email);
        }
    }

    void unreachableServer()
    {
        // Listening without a port number lets the system choose a free one. Closing the probe
        // afterwards leaves an address where a connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        qputenv("TRADVALE_API_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(probe.serverPort()).toUtf8());
        probe.close();
        // The new address has to be in the environment before this call and the screen opened
        // after it.
        AppConfig::reload();
        ForgotPasswordController *screen = openRecovery(QStringLiteral("a@b.c"));
        // Set up before submit(), and it also demands the message: the test fails if no such line
        // is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Password reset request failed: ")));
        syncAwait(screen->submit());
        QCOMPARE(m_notices, QStringList{"Error / Failed to connect to server"});
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/forgot-password"));
    }
};

TRADVALE_TEST_MAIN(TestPasswordRecovery)
#include "tst_password.moc"
