/*
 * Drives the forgotten-password screen's controller against a fake backend and checks the notice
 * shown, the JSON body sent and the route left on top. Qt Test runs init and cleanup around each
 * test function and each data row, so replies, recorded requests and notices never carry over from
 * one to the next. A test sets up what the backend does first, then opens the screen through
 * openRecovery, then waits for submit to end before it reads any result.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "shell/AppRoutes.h"
#include "account/ForgotPasswordController.h"
#include "ui/Navigator.h"

#include <QJsonObject>

#include <optional>

// QTest::addColumn and QFETCH need a known metatype before a FakeReply can be a column in
// replies_data.
Q_DECLARE_METATYPE(FakeReply)

class TestPasswordRecovery : public QObject
{
    Q_OBJECT

    std::optional<ScreenEnvironment> m_app;

    // The sign-in page is put underneath on purpose: a submit that succeeds goes back to it, so
    // "/login" as the current route means success and "/forgot-password" means the screen stayed
    // open.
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
    void init()
    {
        m_app.emplace();
    }

    void cleanup() { m_app.reset(); }

    // The check looks at the raw text, so only a truly empty address stops here; blanks alone get
    // through, as a row of replies_data shows.
    void emptyEmailSendsNothing()
    {
        ForgotPasswordController *screen = openRecovery(QString());
        syncAwait(screen->submit());
        QCOMPARE(m_app->notices, QStringList{"Error / Please enter your email"});
        QCOMPARE(m_app->backend.requests().size(), 0);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("routeAfter");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("sent with message")
            << " Ada@Example.COM " << FakeReply::json(QJsonObject{{"message", "Check your inbox"}})
            << "Success / Check your inbox" << "/login" << QByteArray(R"({"email":"ada@example.com"})");
        // Three blanks are not empty, so the request goes out with an address trimmed to nothing.
        // With no message in the reply, the fixed success text is shown.
        QTest::newRow("sent without message") << "   " << FakeReply::json(QJsonObject{}) << "Success / Reset link sent."
                                              << "/login" << QByteArray(R"({"email":""})");
        QTest::newRow("refused with message")
            << "a@b.c" << FakeReply::json(QJsonObject{{"message", "Unknown account"}}, 404)
            << "Error / Unknown account" << "/forgot-password" << QByteArray(R"({"email":"a@b.c"})");
        QTest::newRow("refused without message")
            << "a@b.c" << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << "Error / Request failed"
            << "/forgot-password" << QByteArray(R"({"email":"a@b.c"})");
        // Status 200 alone is not enough: a body that is not JSON counts as a failure and keeps
        // the screen open.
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
        m_app->backend.on("POST", "/auth/password-reset/request", reply);
        ForgotPasswordController *screen = openRecovery(email);
        syncAwait(screen->submit());
        // value(0) yields a default record when no request arrived, so that case ends as a failed
        // comparison and not as an out-of-range access.
        QCOMPARE(m_app->backend.requests("POST", "/auth/password-reset/request").value(0).body, sent);
        QCOMPARE(m_app->notices, QStringList{notice});
        QCOMPARE(Navigator::instance().currentRoute(), routeAfter);
        if (routeAfter == QLatin1String("/forgot-password")) {
            // The screen stays as it was, ready for another try.
            QVERIFY(!screen->isLoading());
            QCOMPARE(screen->property("email").toString(), email);
        }
    }

    void unreachableServer()
    {
        QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        ForgotPasswordController *screen = openRecovery(QStringLiteral("a@b.c"));
        // Has to be set before submit, which logs the line. Qt Test also fails the function if the
        // expected message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Password reset request failed: ")));
        syncAwait(screen->submit());
        QCOMPARE(m_app->notices, QStringList{"Error / Failed to connect to server"});
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/forgot-password"));
    }
};

TRADVALE_TEST_MAIN(TestPasswordRecovery)
#include "tst_password.moc"
