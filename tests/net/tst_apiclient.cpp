#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Async.h"
#include "net/AppConfig.h"
#include "net/ApiClient.h"
#include "ui/Navigator.h"
#include "ui/PlaceholderController.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>
#include <vector>

Q_DECLARE_METATYPE(FakeReply)

namespace {

constexpr qint64 kNow = 1'700'000'000'000;
const QByteArray kSessionExpired = "{\"status\":\"error\",\"message\":\"Session expired\"}";

// A request started without waiting for it.
struct Outcome
{
    std::optional<ApiResponse> response;
    bool done = false;
};

QCoro::Task<> collect(QCoro::Task<ApiResponse> request, Outcome *outcome)
{
    outcome->response = co_await std::move(request);
    outcome->done = true;
}

QJsonObject renewalReply(const QString &accessToken)
{
    return {{"status", "success"}, {"access_token", accessToken}};
}

// A screen whose init step asks the backend for something, as the profile does.
class RequestingController : public Controller
{
public:
    void init() override { runDetached(fetch(AppConfig::apiUrl() + QStringLiteral("/auth/profile")), "fetch"); }

private:
    static QCoro::Task<> fetch(QString url) { co_await ApiClient::get(url); }
};

Navigator::PageFactory placeholderPage(const QString &route)
{
    return [route](const QVariant &, const QUrlQuery &) {
        return makePage<PlaceholderController>(QStringLiteral("qrc:/Tradvale/ui/PlaceholderPage.qml"),
                                               Navigator::Transition::Fade, QString(), route, QString());
    };
}

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT

    std::optional<FakeAppEnvironment> m_app;
    std::vector<QCoro::Task<>> m_running;

    const QString m_valid = makeJwtExpiringIn(kNow, 3600, {{"sub", "u1"}});
    const QString m_expired = makeJwtExpiringIn(kNow, -1, {{"sub", "u1"}});
    const QString m_refresh = makeJwtExpiringIn(kNow, 86400, {{"sub", "u1"}, {"kind", "refresh"}});
    const QString m_renewed = makeJwtExpiringIn(kNow, 7200, {{"sub", "u1"}, {"role", "merchant"}});

    QString url(const QString &path) const { return m_app->backend.baseUrl().toString() + path; }

    void signIn(const QString &access, const QString &refresh)
    {
        SessionManager::setAuth(access);
        SessionManager::setRefreshToken(refresh);
    }

    Outcome &start(QCoro::Task<ApiResponse> request, Outcome &outcome)
    {
        m_running.push_back(collect(std::move(request), &outcome));
        return outcome;
    }

    // Moves virtual time on in steps, letting each woken wait run.
    void advance(qint64 total, qint64 step)
    {
        for (qint64 moved = 0; moved < total; moved += step) {
            m_app->clock.advance(step);
            QCoreApplication::processEvents();
        }
    }

    void verifySignedOut()
    {
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
    }

private Q_SLOTS:
    void initTestCase()
    {
        Navigator::instance().setRoutes({
            {QStringLiteral("/marketplace-home"), placeholderPage(QStringLiteral("/marketplace-home"))},
            {QStringLiteral("/profile"),
             [](const QVariant &, const QUrlQuery &) {
                 return makePage<RequestingController>(QStringLiteral("qrc:/Tradvale/ui/PlaceholderPage.qml"),
                                                       Navigator::Transition::Slide, QString());
             }},
        });
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_app.emplace(kNow);
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        m_running.clear();
        Navigator::instance().reset();
        m_app.reset();
    }

    void headersBodiesAndMethods_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("authorized");
        QTest::newRow("get") << "get" << "GET" << QByteArray() << true;
        QTest::newRow("guest get, token stored") << "guest get" << "GET" << QByteArray() << false;
        QTest::newRow("post") << "post" << "POST" << QByteArray("{\"a\":1}") << true;
        QTest::newRow("post without a body") << "post without body" << "POST" << QByteArray() << true;
        QTest::newRow("guest post, empty map") << "guest post" << "POST" << QByteArray("{}") << false;
        QTest::newRow("put") << "put" << "PUT" << QByteArray("{\"a\":1}") << true;
        QTest::newRow("patch") << "patch" << "PATCH" << QByteArray("{\"a\":1}") << true;
        QTest::newRow("delete") << "delete" << "DELETE" << QByteArray() << true;
        QTest::newRow("delete with a body") << "delete with body" << "DELETE" << QByteArray("{\"ids\":[\"x\"]}")
                                            << true;
    }
    void headersBodiesAndMethods()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        QFETCH(bool, authorized);
        signIn(m_valid, m_refresh);
        m_app->backend.on(method, QStringLiteral("/items"), FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        const QVariantMap map{{"a", 1}};
        const QString target = url(QStringLiteral("/items"));
        const QHash<QString, std::function<QCoro::Task<ApiResponse>()>> operations{
            {"get", [&] { return ApiClient::get(target); }},
            {"guest get", [&] { return ApiClient::get(target, false); }},
            {"post", [&] { return ApiClient::post(target, true, map); }},
            {"post without body", [&] { return ApiClient::post(target, true); }},
            {"guest post", [&] { return ApiClient::post(target, false, QVariantMap{}); }},
            {"put", [&] { return ApiClient::put(target, map); }},
            {"patch", [&] { return ApiClient::patch(target, map); }},
            {"delete", [&] { return ApiClient::del(target); }},
            {"delete with body", [&] { return ApiClient::del(target, QVariantMap{{"ids", QStringList{"x"}}}); }},
        };

        const ApiResponse response = syncAwait(operations.value(operation)());

        QCOMPARE(response.statusCode, 201);
        QCOMPARE(response.body, QByteArray("{\"status\":\"success\"}"));
        const QList<RecordedRequest> sent = m_app->backend.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, method);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.first().header("Authorization"), authorized ? "Bearer " + m_valid.toUtf8() : QByteArray());
    }

    void simultaneousRequestsShareOneRenewal()
    {
        signIn(m_expired, m_refresh);
        m_app->backend.on("POST", "/auth/token/refresh", FakeReply::json(renewalReply(m_renewed)));
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        std::array<Outcome, 5> outcomes;
        for (Outcome &outcome : outcomes)
            start(ApiClient::get(url("/orders")), outcome);

        QTRY_VERIFY(outcomes[0].done); // the one that renewed
        advance(200, 200);             // the others look at the renewal again
        for (const Outcome &outcome : outcomes)
            QTRY_VERIFY(outcome.done);

        QCOMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);
        const RecordedRequest renewal = m_app->backend.requests("POST", "/auth/token/refresh").first();
        QCOMPARE(renewal.body, QStringLiteral("{\"refresh_token\":\"%1\"}").arg(m_refresh).toUtf8());
        QCOMPARE(renewal.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(renewal.header("Authorization"), QByteArray());
        const QList<RecordedRequest> orders = m_app->backend.requests("GET", "/orders");
        QCOMPARE(orders.size(), 5);
        for (const RecordedRequest &request : orders)
            QCOMPARE(request.header("Authorization"), "Bearer " + m_renewed.toUtf8());
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("merchant")); // claims copied
        QCOMPARE(SessionManager::getRefreshToken(), m_refresh);
    }

    void aFailedRenewalSignsOutEveryWaitingRequest_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("logged");
        QTest::newRow("status error") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "no"}}) << false;
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}}, 401) << false;
        QTest::newRow("no access token") << FakeReply::json(QJsonObject{{"status", "success"}}) << false;
        QTest::newRow("null access token")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"access_token", QJsonValue::Null}}) << false;
        QTest::newRow("no network") << FakeReply::dropped() << true;
        QTest::newRow("not JSON") << FakeReply::raw("<html>busy</html>", 200) << true;
    }
    void aFailedRenewalSignsOutEveryWaitingRequest()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, logged);
        if (logged)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Automatic token refresh failed: .+")));
        signIn(m_expired, m_refresh);
        m_app->backend.on("POST", "/auth/token/refresh", reply);
        Outcome first, second;
        start(ApiClient::get(url("/orders")), first);
        start(ApiClient::post(url("/orders"), true, QVariantMap{}), second);

        QTRY_VERIFY(first.done);
        advance(200, 200);
        QTRY_VERIFY(second.done);

        for (const Outcome *outcome : {&first, &second}) {
            QCOMPARE(outcome->response->statusCode, 401);
            QCOMPARE(outcome->response->body, kSessionExpired);
        }
        QCOMPARE(m_app->backend.count("GET", "/orders") + m_app->backend.count("POST", "/orders"), 0);
        verifySignedOut();
    }

    void aSlowRenewalAnswersWaitersButKeepsTheSession()
    {
        signIn(m_expired, m_refresh);
        FakeReply slow = FakeReply::json(renewalReply(m_renewed));
        slow.delayMs = 1000;
        m_app->backend.on("POST", "/auth/token/refresh", slow);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        Outcome renewing, waiting;
        start(ApiClient::get(url("/orders")), renewing);
        start(ApiClient::get(url("/orders")), waiting);

        advance(3800, 200);
        QVERIFY(!waiting.done);
        advance(200, 200); // the 20th look, 4 s on
        QVERIFY(waiting.done);
        QCOMPARE(waiting.response->body, kSessionExpired);
        QVERIFY(SessionManager::isLoggedIn());
        QVERIFY(Navigator::instance().stack().isEmpty());

        QTRY_VERIFY(renewing.done);
        QCOMPARE(renewing.response->statusCode, 200);
        QCOMPARE(SessionManager::getAuth(), m_renewed);
        QVERIFY(Navigator::instance().stack().isEmpty());
    }

    void aHungRenewalTimesOutAndSignsOut()
    {
        QTest::ignoreMessage(QtDebugMsg, "Automatic token refresh failed: no reply within 30 s");
        signIn(m_expired, m_refresh);
        FakeReply hung = FakeReply::json(renewalReply(m_renewed));
        hung.delayMs = 10 * 60 * 1000;
        m_app->backend.on("POST", "/auth/token/refresh", hung);
        Outcome outcome;
        start(ApiClient::get(url("/orders")), outcome);
        QTRY_COMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);

        m_app->clock.advance(29'999);
        QVERIFY(!outcome.done);
        m_app->clock.advance(1);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.response->body, kSessionExpired);
        verifySignedOut();
    }

    void aRotatedRefreshTokenIsKept_data()
    {
        QTest::addColumn<QJsonValue>("rotated");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("new refresh token") << QJsonValue("refresh-2") << true;
        QTest::newRow("empty") << QJsonValue("") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void aRotatedRefreshTokenIsKept()
    {
        QFETCH(QJsonValue, rotated);
        QFETCH(bool, replaced);
        signIn(m_expired, m_refresh);
        QJsonObject reply = renewalReply(m_renewed);
        if (!rotated.isUndefined())
            reply.insert("refresh_token", rotated);
        m_app->backend.on("POST", "/auth/token/refresh", FakeReply::json(reply));

        QVERIFY(syncAwait(ApiClient::ensureValidToken()));
        QCOMPARE(SessionManager::getRefreshToken(), replaced ? rotated.toString() : m_refresh);
    }

    void aRenewalForASessionThatEndedMeanwhileIsIgnored()
    {
        signIn(m_expired, m_refresh);
        FakeReply slow = FakeReply::json(renewalReply(m_renewed));
        slow.delayMs = 300;
        m_app->backend.on("POST", "/auth/token/refresh", slow);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        Outcome outcome;
        start(ApiClient::get(url("/orders")), outcome);
        QTRY_COMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);

        // Someone else signs in while the old session's renewal is on its way.
        const QString other = makeJwtExpiringIn(kNow, 3600, {{"sub", "u2"}});
        SessionManager::startSession(other, makeJwtExpiringIn(kNow, 86400, {{"sub", "u2"}}));
        QTRY_VERIFY(outcome.done);

        QCOMPARE(SessionManager::getAuth(), other);
        QCOMPARE(SessionManager::getUserId(), QStringLiteral("u2"));
        QVERIFY(Navigator::instance().stack().isEmpty());
        QCOMPARE(m_app->backend.requests("GET", "/orders").first().header("Authorization"), "Bearer " + other.toUtf8());
    }

    void aGuestRequestNeverRenewsOrSignsOut()
    {
        signIn(m_expired, m_refresh);
        m_app->backend.on("GET", "/marketplace/feed", FakeReply::json(QJsonObject{{"status", "error"}}, 401));

        const ApiResponse response = syncAwait(ApiClient::get(url("/marketplace/feed"), false));

        QCOMPARE(response.statusCode, 401);
        QCOMPARE(response.body, QByteArray("{\"status\":\"error\"}"));
        QCOMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 0);
        QCOMPARE(SessionManager::getRefreshToken(), m_refresh);
        QVERIFY(Navigator::instance().stack().isEmpty());
    }

    void a401ToAnAuthenticatedRequestSignsOut()
    {
        signIn(m_valid, m_refresh);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"message", "revoked"}}, 401));

        const ApiResponse response = syncAwait(ApiClient::get(url("/orders")));

        QCOMPARE(response.statusCode, 401);
        QCOMPARE(response.body, QByteArray("{\"message\":\"revoked\"}"));
        verifySignedOut();
    }

    void signingOutFromAPageBeingBuiltLeadsHome()
    {
        // Nobody is signed in: the page's first request signs out while the
        // navigator is still opening that page.
        Navigator::instance().replaceAll(QStringLiteral("/profile"));
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        QVERIFY(m_app->backend.requests().isEmpty());
    }

    void anExpiredSessionSendsNothing()
    {
        signIn(m_expired, makeJwtExpiringIn(kNow, -1));
        const ApiResponse response = syncAwait(ApiClient::put(url("/orders/1"), QVariantMap{}));
        QCOMPARE(response.statusCode, 401);
        QCOMPARE(response.body, kSessionExpired);
        QVERIFY(m_app->backend.requests().isEmpty());
        verifySignedOut();
    }

    void requestsThatCannotBeSentThrow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("connection refused") << "http://127.0.0.1:1/api/orders";
        QTest::newRow("not a URL") << "orders";
        QTest::newRow("empty") << "";
    }
    void requestsThatCannotBeSentThrow()
    {
        QFETCH(QString, target);
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(ApiClient::get(target, false)));
    }

    void uploadsOneFilePartNamedFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("deep in a folder tree") << "deep/in/a/tree/photo.jpg" << QByteArray("photo.jpg");
        QTest::newRow("quotes in the name") << "odd \"name\".txt" << QByteArray("odd %22name%22.txt");
    }
    void uploadsOneFilePartNamedFile()
    {
        QFETCH(QString, relativePath);
        QFETCH(QByteArray, fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content("\x00\x01 image bytes \xff", 17);
        file.write(content);
        file.close();
        signIn(m_valid, m_refresh);
        m_app->backend.on("POST", "/auth/profile/avatar", FakeReply::json(QJsonObject{{"url", "https://img/a.jpg"}}));

        const ApiResponse response = syncAwait(ApiClient::multipartPost(url("/auth/profile/avatar"), path));

        QCOMPARE(response.statusCode, 200);
        const RecordedRequest sent = m_app->backend.requests().first();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.header("Authorization"), "Bearer " + m_valid.toUtf8());
        QVERIFY(sent.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n"));
        QVERIFY(sent.body.contains("Content-Type: application/octet-stream\r\n"));
        QVERIFY(sent.body.contains("\r\n\r\n" + content + "\r\n"));
        QVERIFY(!sent.body.contains(folder.path().toUtf8()));
    }

    void anUnreadableFileIsNotSent()
    {
        signIn(m_valid, m_refresh);
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(ApiClient::multipartPost(url("/upload"), "/no/such/file.jpg")));
        QVERIFY(m_app->backend.requests().isEmpty());
    }

    void pathSegmentsAreEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain id") << "3f2a-9_b.c~" << "3f2a-9_b.c~";
        QTest::newRow("slash") << "a/b" << "a%2Fb";
        QTest::newRow("query and fragment") << "x?y#z" << "x%3Fy%23z";
        QTest::newRow("percent and blank") << "50% off" << "50%25%20off";
        QTest::newRow("non-ASCII") << "café" << "caf%C3%A9";
        QTest::newRow("dot") << "." << "%252E";
        QTest::newRow("two dots") << ".." << "%252E%252E";
    }
    void pathSegmentsAreEncoded()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(ApiClient::pathSegment(value), encoded);
    }

    void anEncodedSegmentStaysOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("receivedPath");
        QTest::newRow("slash, query and fragment") << "a/b?c#d" << "/listings/a/b?c#d/media";
        QTest::newRow("climbing up") << ".." << "/listings/%2E%2E/media";
    }
    void anEncodedSegmentStaysOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, receivedPath);
        syncAwait(ApiClient::get(url("/listings/" + ApiClient::pathSegment(id) + "/media"), false));
        const RecordedRequest sent = m_app->backend.requests().first();
        QCOMPARE(sent.path, receivedPath);
        QVERIFY(sent.query.isEmpty());
    }
};

TRADVALE_TEST_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
