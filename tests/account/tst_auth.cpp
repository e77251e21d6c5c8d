/*
 * Checks the account API against a fake backend, from the request each call sends to the map its
 * reply becomes. A table of named calls is built once; each data row looks up its call by row name
 * and compares the recorded request with the expected method, path, body and token. Other tests
 * feed unusual replies through login, and check session handling and failed connections. Each test
 * function and data row gets a fresh fake environment, so requests and canned replies don't carry
 * over.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "net/ApiClient.h"
#include "account/AuthApi.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryFile>

#include <functional>
#include <optional>

// Lets a FakeReply be stored in a QVariant, which a QtTest data column needs.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using Call = std::function<QCoro::Task<QVariantMap>()>;

} // namespace

class TestAuthApi : public QObject
{
    Q_OBJECT

    std::optional<FakeAppEnvironment> m_app;
    // Shared by the whole run. It stays open as a member because the file is deleted when the
    // object is destroyed.
    QTemporaryFile m_picture;
    // Keyed by data row name. The entries are functions, not started tasks, so a request goes out
    // only when the row's test calls its entry.
    QHash<QString, Call> m_calls;

private Q_SLOTS:
    // Fills the call table. Many arguments carry stray spaces or capitals on purpose, so that the
    // expected bodies show which fields are normalised and which are sent as typed.
    void initTestCase()
    {
        QVERIFY(m_picture.open());
        m_picture.write("\x89PNG fake picture");
        // The upload is given only the file name, so the buffered bytes must reach the disk first.
        m_picture.flush();
        // Copied into a local because the avatar lambda captures it by value.
        const QString picture = m_picture.fileName();
        m_calls = {
            {"login", [] { return AuthApi::login(QStringLiteral(" Ada@Example.COM  "), QStringLiteral(" p w ")); }},
            {"verify2faLogin", [] { return AuthApi::verify2faLogin(QStringLiteral(" t "), QStringLiteral("12 34")); }},
            {"register",
             [] {
                 return AuthApi::registerUser(QStringLiteral(" Ada "), QStringLiteral(" Lovelace "),
                                              QStringLiteral(" ADA@x.io "), QStringLiteral(" 0803 "),
                                              QStringLiteral(" +234"), QStringLiteral(" pw "));
             }},
            {"requestPasswordReset", [] { return AuthApi::requestPasswordReset(QStringLiteral(" Ada@X.io ")); }},
            {"getProfile", [] { return AuthApi::getProfile(); }},
            {"updateProfile",
             [] {
                 return AuthApi::updateProfile(QStringLiteral(" Ada "), QStringLiteral("L"), QStringLiteral(" 1 "),
                                               QStringLiteral("+44"));
             }},
            {"updateNotificationSettings", [] { return AuthApi::updateNotificationSettings(true, false); }},
            {"deleteAccount without code", [] { return AuthApi::deleteAccount(QStringLiteral("pw")); }},
            {"deleteAccount with empty code", [] { return AuthApi::deleteAccount(QStringLiteral("pw"), QString()); }},
            {"deleteAccount with code",
             [] { return AuthApi::deleteAccount(QStringLiteral("pw"), QStringLiteral("123456")); }},
            {"changePassword", [] { return AuthApi::changePassword(QStringLiteral(" old"), QStringLiteral("new ")); }},
            {"logout", [] { return AuthApi::logout(); }},
            {"setup2fa", [] { return AuthApi::setup2fa(); }},
            {"verify2fa", [] { return AuthApi::verify2fa(QStringLiteral("123456")); }},
            {"disable2fa", [] { return AuthApi::disable2fa(QStringLiteral("654321")); }},
            {"resendEmailVerification", [] { return AuthApi::resendEmailVerification(); }},
            {"uploadAvatar", [picture] { return AuthApi::uploadAvatar(picture); }},
        };
    }

    void init()
    {
        // Replaces the environment before each row. The session store is initialised after it, so
        // that step runs with the fake environment in place.
        m_app.emplace();
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup() { m_app.reset(); }

    // What each operation sends: method, path, the exact body text (keys in
    // order) and whether the bearer token goes with it.
    void operationsSendTheirRequest_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("login") << "POST" << "/auth/login"
                               << QByteArray(R"({"email":"ada@example.com","password":" p w "})") << false;
        // Neither the temporary token nor the code is trimmed; even the space inside "12 34" goes
        // out.
        QTest::newRow("verify2faLogin") << "POST" << "/auth/2fa/login-verify"
                                        << QByteArray(R"({"temp_token":" t ","otp":"12 34"})") << false;
        // Names, address and phone are trimmed, and the address is lower-cased as well. The
        // country code and password keep their leading spaces.
        QTest::newRow("register")
            << "POST" << "/auth/register"
            << QByteArray(
                   R"({"first_name":"Ada","last_name":"Lovelace","email":"ada@x.io","phone":"0803","phone_country_code":" +234","password":" pw "})")
            << false;
        QTest::newRow("requestPasswordReset") << "POST" << "/auth/password-reset/request"
                                              << QByteArray(R"({"email":"ada@x.io"})") << false;
        QTest::newRow("getProfile") << "GET" << "/auth/profile" << QByteArray() << true;
        // Unlike registration, a profile update sends its text untouched: " Ada " and " 1 " keep
        // their spaces.
        QTest::newRow("updateProfile")
            << "PUT" << "/auth/profile"
            << QByteArray(R"({"first_name":" Ada ","last_name":"L","phone":" 1 ","phone_country_code":"+44"})") << true;
        QTest::newRow("updateNotificationSettings")
            << "PUT" << "/auth/profile" << QByteArray(R"({"email_notifications":true,"push_notifications":false})")
            << true;
        QTest::newRow("deleteAccount without code") << "DELETE" << "/auth/profile"
                                                    << QByteArray(R"({"password":"pw"})") << true;
        // An empty code must behave like an absent one: the otp_code key is left out, not sent as
        // an empty string.
        QTest::newRow("deleteAccount with empty code") << "DELETE" << "/auth/profile"
                                                       << QByteArray(R"({"password":"pw"})") << true;
        QTest::newRow("deleteAccount with code") << "DELETE" << "/auth/profile"
                                                 << QByteArray(R"({"password":"pw","otp_code":"123456"})") << true;
        QTest::newRow("changePassword") << "POST" << "/auth/change-password"
                                        << QByteArray(R"({"old_password":" old","new_password":"new "})") << true;
        // The "R" in the body is the refresh token that the test function stores through
        // startSession.
        QTest::newRow("logout") << "POST" << "/auth/logout" << QByteArray(R"({"refresh_token":"R"})") << true;
        QTest::newRow("setup2fa") << "POST" << "/auth/2fa/setup" << QByteArray() << true;
        QTest::newRow("verify2fa") << "POST" << "/auth/2fa/verify" << QByteArray(R"({"otp":"123456"})") << true;
        QTest::newRow("disable2fa") << "POST" << "/auth/2fa/disable" << QByteArray(R"({"otp":"654321"})") << true;
        QTest::newRow("resendEmailVerification") << "POST" << "/auth/email/resend-verification" << QByteArray()
                                                 << true;
        // The "*" is a marker, not a body: multipart text contains a generated boundary, so only
        // the content type is compared for this row.
        QTest::newRow("uploadAvatar") << "POST" << "/auth/profile/avatar" << QByteArray("*") << true;
    }

    void operationsSendTheirRequest()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, withToken);
        const QString access = makeLongLivedJwt({{"sub", "u1"}});
        // Every row runs signed in, including those that expect no token. An absent header
        // therefore shows that the call leaves the token out, not that there was none to send.
        SessionManager::startSession(access, QStringLiteral("R"));
        // Status 202 differs from the usual 200, so finding it in the map shows that statusCode
        // comes from the HTTP reply.
        m_app->backend.on(method, path, FakeReply::json(QJsonObject{{"status", "success"}, {"message", "ok"}}, 202));

        // The row name must exactly match a key in m_calls; a missing key yields an empty
        // function, and calling that throws.
        const QVariantMap reply = syncAwait(m_calls.value(QString::fromLatin1(QTest::currentDataTag()))());

        QCOMPARE(reply, (QVariantMap{{"status", "success"}, {"message", "ok"}, {"statusCode", 202}}));
        const QList<RecordedRequest> sent = m_app->backend.requests(method, path);
        // Exactly one request: a repeated send would fail here even if its content were right.
        QCOMPARE(sent.size(), 1);
        if (body == "*")
            QVERIFY(sent.first().header("content-type").startsWith("multipart/form-data"));
        else
            QCOMPARE(sent.first().body, body);
        // Rows without a token expect an empty value, which is what a missing header reads as.
        QCOMPARE(sent.first().header("authorization"), withToken ? "Bearer " + access.toLatin1() : QByteArray());
    }

    void logoutSendsAnEmptyTokenWhenNoneIsStored()
    {
        m_app->backend.on("POST", "/auth/logout", FakeReply::json(QJsonObject{}));
        // A signed-out session is answered by the client itself; with a live
        // access token but no refresh token the request goes out.
        SessionManager::setAuth(makeLongLivedJwt({{"sub", "u1"}}));
        syncAwait(AuthApi::logout());
        // value(0) gives a default record if nothing was sent, so the test then fails on the
        // comparison instead of indexing an empty list.
        QCOMPARE(m_app->backend.requests("POST", "/auth/logout").value(0).body, QByteArray(R"({"refresh_token":""})"));
    }

    void repliesBecomeMaps_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap parseFailure{{"status", "error"}, {"message", "Failed to parse response"}};
        // The body's own keys pass through unchanged, nested objects become maps, and statusCode
        // is added beside them.
        QTest::newRow("object keeps every key")
            << FakeReply::json(QJsonObject{{"status", "2fa_required"}, {"temp_token", "t"}, {"data", QJsonObject{}}})
            << QVariantMap{{"status", "2fa_required"}, {"temp_token", "t"}, {"data", QVariantMap{}}, {"statusCode", 200}};
        QTest::newRow("error object keeps its status")
            << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Bad password"}}, 401)
            << QVariantMap{{"status", "error"}, {"message", "Bad password"}, {"statusCode", 401}};
        // The same failure map serves the rows below; only its status code changes, from 200 to
        // 502 for the proxy page.
        QVariantMap failure = parseFailure;
        failure.insert("statusCode", 200);
        // An array is valid JSON but has no keys to put in a map, so it is treated like unparsable
        // text.
        QTest::newRow("array") << FakeReply::json(QJsonArray{1, 2}) << failure;
        QTest::newRow("bare word") << FakeReply::raw("Welcome", 200) << failure;
        QTest::newRow("empty body") << FakeReply::raw("", 200) << failure;
        failure.insert("statusCode", 502);
        QTest::newRow("proxy error page") << FakeReply::raw("<html>Bad gateway</html>", 502) << failure;
    }

    void repliesBecomeMaps()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QVariantMap, expected);
        m_app->backend.on("POST", "/auth/login", reply);
        const QVariantMap map = syncAwait(AuthApi::login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(map, expected);
    }

    void anUndecodableReplyIsNeverASuccess()
    {
        const QVariantMap undecodable{{"status", "error"}, {"message", "Failed to parse response"}, {"statusCode", 200}};
        QVERIFY(AuthApi::isUndecodable(undecodable));
        // The HTTP status matches the expected 200, yet the call is not a success because the body
        // could not be decoded.
        QVERIFY(!AuthApi::isSuccess(undecodable, 200));
        // A map without a "status" key can succeed: here the code alone decides, and it must equal
        // the expected one, so 200 fails where 201 is wanted.
        QVERIFY(AuthApi::isSuccess({{"statusCode", 201}}, 201));
        QVERIFY(!AuthApi::isSuccess({{"statusCode", 200}}, 201));
        // The backend's own error text at 200 is a decoded reply: callers judge it.
        QVERIFY(!AuthApi::isUndecodable(
            {{"status", "error"}, {"message", "Failed to parse response"}, {"code", "X"}, {"statusCode", 200}}));
    }

    // A 401 to a login attempt means wrong credentials, not an expired session, so the stored
    // access token must survive it.
    void signedOutLoginRefusalKeepsTheSession()
    {
        const QString access = makeLongLivedJwt({{"sub", "u1"}});
        SessionManager::startSession(access, QStringLiteral("R"));
        m_app->backend.on("POST", "/auth/login", FakeReply::json(QJsonObject{{"status", "error"}}, 401));
        const QVariantMap reply = syncAwait(AuthApi::login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(reply.value("statusCode").toInt(), 401);
        QCOMPARE(SessionManager::getAuth(), access);
    }

    // When no HTTP reply arrives there is no status code to report, so the call throws
    // NetworkError instead of returning an error map.
    void unsentRequestRaises()
    {
        QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(AuthApi::requestPasswordReset(QStringLiteral("a@b.c"))));
    }
};

TRADVALE_TEST_MAIN(TestAuthApi)
#include "tst_auth.moc"
