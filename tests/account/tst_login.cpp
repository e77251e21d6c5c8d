/*
 * Runs the login page from typed fields to the opened home page, with LoginController talking to a
 * fake HTTP backend and a real SocketService connected to a local Socket.IO peer. A successful
 * sign-in stores the session, reconnects the socket with the new token and replaces the page
 * stack; a two-factor answer puts a dialog in between. Refused or unreadable replies must leave
 * the session empty and the login page in place. The peer serves the whole run, while environment
 * and socket are rebuilt for each test. Navigator, Services and ToastHelper are shared instances,
 * so init() and cleanup() have to bring them back to a clean state.
 */
#include "AppFixtures.h"
#include "SocketIoPeer.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/AppConfig.h"
#include "shell/AppRoutes.h"
#include "account/LoginController.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"
#include "net/SocketService.h"

#include <QJsonObject>

#include <memory>
#include <optional>

namespace {

// The role claim decides which home page opens. The buyer's token has none and leads to the
// marketplace.
const QString kCashierToken = makeLongLivedJwt({{"sub", "u1"}, {"role", "CASHIER"}});
const QString kBuyerToken = makeLongLivedJwt({{"sub", "u2"}});
const QString kRefreshToken = makeLongLivedJwt({{"sub", "u1"}, {"type", "refresh"}});

// The login and the two-factor check answer with the same document, so both tests build it here.
// The refresh token is the same whichever access token is passed in.
QJsonObject signedIn(const QString &accessToken)
{
    return {{"status", "success"},
            {"access_token", accessToken},
            {"refresh_token", kRefreshToken},
            {"default_currency", "NGN"}};
}

// Lists the tokens in the order the handshakes came in. A handshake without a token adds an empty
// string, so it still shows up in a comparison.
QStringList handshakeTokens(const SocketIoPeer &peer)
{
    QStringList tokens;
    for (const QJsonObject &event : peer.events(QStringLiteral("handshake")))
        tokens << event.value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString();
    return tokens;
}

} // namespace

Q_DECLARE_METATYPE(FakeReply)

class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<SocketIoPeer> m_peer;
    // An optional lets init() and cleanup() decide when the environment begins and ends, without
    // moving it.
    std::optional<FakeAppEnvironment> m_app;
    std::unique_ptr<SocketService> m_socket;
    // Empty means that no toast was posted, which lastNotice() alone cannot tell from a toast
    // without text.
    std::optional<ToastHelper::Notice> m_lastNotice;

    // Puts the login page on top of the marketplace, so a sign-in has two pages to replace. The
    // cast gives null if the route did not lead to a LoginController.
    LoginController *openLogin()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        nav.push(QString::fromLatin1(AppRoutes::login));
        return qobject_cast<LoginController *>(nav.currentController());
    }

    QString lastNotice() const
    {
        return m_lastNotice ? m_lastNotice->title + QStringLiteral(" / ") + m_lastNotice->message : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Started once and kept, so its address stays the same for the whole run; init() merely
        // clears its recorded events.
        m_peer = std::make_unique<SocketIoPeer>(SocketIoPeer::Options{{kCashierToken, kBuyerToken}, {}, {}});
        QVERIFY2(m_peer->start(), qPrintable(m_peer->errorString()));
        // Connected here and not in init(), which would add another connection for each test.
        // Using this as the context ends the connection together with the test object.
        connect(&ToastHelper::instance(), &ToastHelper::posted, this, [this](const QString &title, const QString &message) {
            m_lastNotice = ToastHelper::Notice{title, message, {}};
        });
    }

    void init()
    {
        // Qt Test drops this setting after each test function, so it is set again here. It turns
        // warnings into failures; debug messages are not affected.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_peer->clearEvents();
        m_app.emplace();
        // The variable must be set before reload() reads it, and both must happen before the
        // socket connects, or it would not reach the local peer.
        qputenv("TRADVALE_SOCKET_URL", m_peer->url().toString().toUtf8());
        AppConfig::reload();
        syncAwait(SessionManager::initSharedPrefrence());
        m_socket = std::make_unique<SocketService>();
        // Services gets a plain pointer and m_socket stays the owner. cleanup() therefore empties
        // Services before it destroys the socket.
        Services::put<SocketService>(m_socket.get());
        syncAwait(m_socket->init());
        QTRY_VERIFY(m_socket->isConnected());
        // The socket has just connected without a signed-in user. Forgetting that handshake leaves
        // only later ones to be counted by the tests.
        m_peer->clearEvents();
        Navigator::instance().setRoutes(AppRoutes::factories());
        m_lastNotice.reset();
        ToastHelper::instance().clear();
    }

    void cleanup()
    {
        // Takes things down in reverse: first the pages with their controllers, then the registry,
        // then the socket they work with. The environment goes last.
        Navigator::instance().reset();
        Services::reset();
        m_socket.reset();
        QTRY_COMPARE(m_peer->events(QStringLiteral("engine_close")).size(),
                     m_peer->events(QStringLiteral("engine_open")).size());
        m_app.reset();
    }

    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("no e-mail") << "" << "secret";
        QTest::newRow("no password") << "a@b.c" << "";
    }

    void emptyFieldsSendNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        LoginController *login = openLogin();
        login->setEmail(email);
        login->setPassword(password);
        syncAwait(login->signIn());
        QCOMPARE(lastNotice(), QStringLiteral("Error / Please fill in all fields"));
        // The environment is new for each test, so a total of zero shows that the check comes
        // before the request.
        QCOMPARE(m_app->backend.requests().size(), 0);
    }

    void signInStoresTheSessionReconnectsAndOpensTheHomeOfTheRole_data()
    {
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("home");
        QTest::newRow("staff role") << kCashierToken << "/business-home";
        QTest::newRow("no role") << kBuyerToken << "/marketplace-home";
    }

    void signInStoresTheSessionReconnectsAndOpensTheHomeOfTheRole()
    {
        QFETCH(QString, accessToken);
        QFETCH(QString, home);
        // Whatever an earlier account left behind must not leak into this one.
        m_app->platform.preferences.values.insert(QStringLiteral("businessId"), QStringLiteral("old-business"));
        // The reply must be registered before signIn(), which has run to its end when syncAwait
        // returns.
        m_app->backend.on("POST", "/auth/login", FakeReply::json(signedIn(accessToken)));

        LoginController *login = openLogin();
        login->setEmail(QStringLiteral("  Ada@Example.COM "));
        login->setPassword(QStringLiteral(" pass word "));
        syncAwait(login->signIn());

        const RecordedRequest sent = m_app->backend.requests("POST", "/auth/login").value(0);
        // The e-mail is trimmed and put in lower case, while the password keeps its outer spaces,
        // as they may belong to it. Comparing bytes works because QJsonObject writes its keys in
        // sorted order.
        QCOMPARE(sent.body, QByteArray(R"({"email":"ada@example.com","password":" pass word "})"));
        QVERIFY(sent.header("authorization").isEmpty());
        QCOMPARE(SessionManager::getAuth(), accessToken);
        QCOMPARE(SessionManager::getRefreshToken(), kRefreshToken);
        QCOMPARE(SessionManager::getUserCurrency(), QStringLiteral("NGN"));
        // The id of the earlier account was put into the preferences above and must be gone after
        // the sign-in.
        QCOMPARE(SessionManager::getBusinessId(), QString());
        // The whole stack is replaced, from marketplace and login to the home page alone, so going
        // back cannot return to the login page.
        QCOMPARE(Navigator::instance().stack(), QStringList{home});
        // Exactly one handshake since init(), carrying the new token. It arrives some time after
        // signIn() has returned, hence the polling.
        QTRY_COMPARE(handshakeTokens(*m_peer), QStringList{accessToken});
        QTRY_VERIFY(m_socket->isConnected());
        QVERIFY(!m_lastNotice);
    }

    void refusedSignInShowsTheReason_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("backend message")
            << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Invalid credentials"}}, 401)
            << "Error / Invalid credentials";
        // Without a message from the backend a fixed text is shown.
        QTest::newRow("no message") << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << "Error / Login failed";
        // A captive portal or proxy answering 200 with a page is no sign-in.
        QTest::newRow("undecodable 200") << FakeReply::raw("<html>Welcome</html>", 200)
                                         << "Error / Failed to parse response";
        // An error status inside a 200 reply ends the sign-in without a toast, so the expected
        // text is empty, just as lastNotice() returns it.
        QTest::newRow("200 with an error status") << FakeReply::json(QJsonObject{{"status", "error"}}) << "";
    }

    void refusedSignInShowsTheReason()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        m_app->backend.on("POST", "/auth/login", reply);
        LoginController *login = openLogin();
        login->setEmail(QStringLiteral("a@b.c"));
        login->setPassword(QStringLiteral("secret"));
        syncAwait(login->signIn());
        QCOMPARE(lastNotice(), notice);
        // A refusal has to release the page, or the user could not try again.
        QVERIFY(!login->isLoading());
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/login"));
    }

    // A request that could not be sent reads "Failed to connect to server"; a
    // reply that came whole but is not a sign-in has its own text. Either way
    // the reply is read whole first, so nothing is stored.
    void failedSignInsStoreNothing_data()
    {
        // With serverDown set, no reply is registered and the reply column is not used.
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        const QString unreadable = QStringLiteral("Error / The server's reply could not be read. Please try again.");
        // A well-formed token with a role, so that the rows using it are refused for another
        // field. The role must not be stored either.
        const QString access = makeLongLivedJwt({{"sub", "u1"}, {"role", "merchant"}});
        QTest::newRow("nothing listening") << true << QJsonObject() << "Error / Failed to connect to server";
        QTest::newRow("token of the wrong type")
            << false << QJsonObject{{"status", "success"}, {"access_token", 42}} << unreadable;
        // Both fields are strings, but their content is checked too before anything is kept.
        QTest::newRow("tokens that are not JWTs")
            << false << QJsonObject{{"status", "success"}, {"access_token", "abc"}, {"refresh_token", "def"}}
            << unreadable;
        QTest::newRow("no refresh token") << false << QJsonObject{{"status", "success"}, {"access_token", access}}
                                          << unreadable;
        // Both tokens are usable, yet the number in place of a currency code rejects the whole
        // reply. Storing field by field would have left the tokens behind.
        QTest::newRow("currency of the wrong type")
            << false
            << QJsonObject{{"status", "success"}, {"access_token", access}, {"refresh_token", access},
                           {"default_currency", 566}}
            << unreadable;
    }

    void failedSignInsStoreNothing()
    {
        QFETCH(bool, serverDown);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        if (serverDown)
            QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        else
            m_app->backend.on("POST", "/auth/login", FakeReply::json(reply));
        LoginController *login = openLogin();
        login->setEmail(QStringLiteral("a@b.c"));
        login->setPassword(QStringLiteral("secret"));
        // Must come before signIn(). Qt Test fails the test if an announced message does not
        // appear, so this also checks that the failure is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Login failed: ")));
        syncAwait(login->signIn());
        QCOMPARE(lastNotice(), notice);
        QVERIFY(!login->isLoading());
        QCOMPARE(SessionManager::getAuth(), QString());
        // The fields are checked one by one because a half-stored session would look like a
        // signed-in user to the rest of the app.
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        QCOMPARE(SessionManager::getUserRole(), QString());
        QCOMPARE(SessionManager::getUserCurrency(), QString());
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/login"));
    }

    void twoFactorCodeCompletesTheSignIn()
    {
        m_app->backend.on("POST", "/auth/login",
                      FakeReply::json(QJsonObject{{"status", "2fa_required"}, {"temp_token", "tmp-1"}}));
        m_app->backend.on("POST", "/auth/2fa/login-verify", FakeReply::json(signedIn(kCashierToken)));
        LoginController *login = openLogin();
        // Taken before the sign-in and used throughout: the dialog object already exists with the
        // page, and signing in merely opens it.
        TwoFactorLoginDialog *dialog = login->twoFactorDialog();
        login->setEmail(QStringLiteral("a@b.c"));
        login->setPassword(QStringLiteral("secret"));
        syncAwait(login->signIn());
        QVERIFY(dialog->isOpen());
        // The first request is finished, so the loading flag drops while the dialog waits for the
        // code.
        QVERIFY(!login->isLoading());

        // Only the length is checked.
        dialog->setCode(QStringLiteral("12345"));
        dialog->verify();
        QCOMPARE(dialog->codeError(), QStringLiteral("Please enter 6 digits"));
        QVERIFY(dialog->isOpen());
        dialog->setCode(QStringLiteral("abcdef"));
        dialog->verify();
        // The dialog closes inside verify(), before the reply is in. What follows the reply has to
        // be polled for.
        QVERIFY(!dialog->isOpen());

        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/business-home"});
        // The first recorded request carries "abcdef", which shows that the five-character code
        // was held back.
        QCOMPARE(m_app->backend.requests("POST", "/auth/2fa/login-verify").value(0).body,
                 QByteArray(R"({"temp_token":"tmp-1","otp":"abcdef"})"));
        QCOMPARE(SessionManager::getAuth(), kCashierToken);
        QTRY_COMPARE(handshakeTokens(*m_peer), QStringList{kCashierToken});
    }

    void refusedTwoFactorCodeClosesTheDialog_data()
    {
        // The dialog is already closed when the answer comes, so the refusal is shown as a toast
        // and not inside the dialog.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with message")
            << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Code expired"}}, 400)
            << "Verification Failed / Code expired";
        // A 200 reply is not enough; its status field must say success, and without a message a
        // fixed text is used.
        QTest::newRow("200 but not success") << FakeReply::json(QJsonObject{{"status", "error"}})
                                             << "Verification Failed / Invalid 2FA verification code";
        QTest::newRow("undecodable 200") << FakeReply::raw("OK", 200) << "Verification Failed / Failed to parse response";
    }

    void refusedTwoFactorCodeClosesTheDialog()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        // Without a temporary token the dialog opens all the same.
        m_app->backend.on("POST", "/auth/login", FakeReply::json(QJsonObject{{"status", "2fa_required"}}));
        m_app->backend.on("POST", "/auth/2fa/login-verify", reply);
        LoginController *login = openLogin();
        login->setEmail(QStringLiteral("a@b.c"));
        login->setPassword(QStringLiteral("secret"));
        syncAwait(login->signIn());
        login->twoFactorDialog()->setCode(QStringLiteral("123456"));
        login->twoFactorDialog()->verify();
        QTRY_COMPARE(lastNotice(), notice);
        QVERIFY(!login->twoFactorDialog()->isOpen());
        QVERIFY(!login->isLoading());
        // The absent token is sent as an empty string. Leaving the key out would give an undefined
        // value, which does not compare equal to this.
        QCOMPARE(m_app->backend.requests("POST", "/auth/2fa/login-verify").value(0).json().toObject().value("temp_token"),
                 QJsonValue(QString()));
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/login"));

        // A new sign-in opens a new dialog.
        syncAwait(login->signIn());
        QVERIFY(login->twoFactorDialog()->isOpen());
    }

    void closingTheTwoFactorDialogSendsNothing()
    {
        m_app->backend.on("POST", "/auth/login", FakeReply::json(QJsonObject{{"status", "2fa_required"}, {"temp_token", "t"}}));
        LoginController *login = openLogin();
        login->setEmail(QStringLiteral("a@b.c"));
        login->setPassword(QStringLiteral("secret"));
        syncAwait(login->signIn());
        // Clears the slate, so that a toast found further down could come only from closing the
        // dialog.
        m_lastNotice.reset();
        login->twoFactorDialog()->dismiss();
        QVERIFY(!login->twoFactorDialog()->isOpen());
        // Gives a request started by dismiss() the chance to go out before the count of zero is
        // taken.
        QCoreApplication::processEvents();
        QCOMPARE(m_app->backend.count("POST", "/auth/2fa/login-verify"), 0);
        QVERIFY(!m_lastNotice);
        QVERIFY(!login->isLoading());
    }

    void backFromTheOnlyPageStays()
    {
        Navigator &nav = Navigator::instance();
        // Sets the login page as the only entry, unlike openLogin(), which leaves the marketplace
        // below it. back() then has nowhere to go and must leave the stack as it is.
        nav.replaceAll(QString::fromLatin1(AppRoutes::login));
        qobject_cast<LoginController *>(nav.currentController())->back();
        QCOMPARE(nav.stack(), QStringList{"/login"});
    }
};

TRADVALE_TEST_MAIN(TestLogin)
#include "tst_login.moc"
