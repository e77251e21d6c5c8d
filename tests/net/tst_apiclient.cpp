/*
 * Tests the HTTP client of the app against two kinds of server: a well-behaved fake backend, and a
 * hostile peer that cuts, stalls, drips or oversizes its replies. Requests are started through
 * start(), which stores each result in an Outcome, so a test can look at a request while it is
 * still running. Token lifetimes and time limits follow a virtual clock that the tests move by
 * hand, while bytes on the sockets take real time; many cases therefore alternate between waiting
 * and advancing. Each test gets a fresh environment and session storage, but routes are registered
 * once for all.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "HostilePeer.h"
#include "core/Async.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/Http.h"
#include "net/Network.h"
#include "net/SessionManager.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"
#include "ui/PlaceholderController.h"

#include <QSignalSpy>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <list>
#include <optional>
#include <vector>

// Lets the type travel through a QVariant, which the columns of a data table need for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(HostilePeer::Behaviour)

namespace {

// Milliseconds since the epoch: the moment at which the virtual clock starts in each test and from
// which the tokens' expiry is counted.
constexpr qint64 kNow = 1'700'000'000'000;
// The answer the client makes up itself when the session cannot be continued. It never comes from
// a server here, so finding it in a response shows that the request was not sent.
const QByteArray kSessionExpired = "{\"status\":\"error\",\"message\":\"Session expired\"}";

// A request started without waiting for it. Outcomes live in the fixture: a
// test that fails early must not leave a running request writing into its
// finished stack frame.
struct Outcome
{
    std::optional<ApiResponse> response;
    std::optional<QString> error; // a NetworkError's text
    bool done = false;
};

// Turns both ways a request can end into fields of the Outcome. The request is a by-value
// parameter and so lives in the coroutine frame; the Outcome is only pointed to and must not move.
// Exceptions other than NetworkError are not recorded here.
QCoro::Task<> collect(QCoro::Task<ApiResponse> request, Outcome *outcome)
{
    try {
        outcome->response = co_await std::move(request);
    } catch (const NetworkError &e) {
        outcome->error = QString::fromUtf8(e.what());
    }
    // Set last, so a test that sees done can rely on the response or the error being there
    // already.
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
    // Starts the request during init, while the page is still being opened, and does not wait for
    // it.
    void init() override { runDetached(fetch(AppConfig::apiUrl() + QStringLiteral("/auth/profile")), "fetch"); }

private:
    // Static and with the address by value: the running coroutine needs nothing from the
    // controller, which may be closed before the answer comes.
    static QCoro::Task<> fetch(QString url) { co_await ApiClient::get(url); }
};

Navigator::PageFactory placeholderPage(const QString &route)
{
    // The route is captured by value because the factory is kept in the route table long after
    // this function has returned.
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
    // A std::list, because its elements stay where they are as more are added: the running
    // requests hold pointers to them, and start() returns references. A vector could move them
    // when it grows.
    std::list<Outcome> m_outcomes;
    std::vector<QCoro::Task<>> m_running;

    // Lifetimes are in seconds from kNow, so -1 is already expired when the test begins. The
    // claims differ on purpose: only the renewed token has a role, so seeing that role later
    // proves that its claims were taken over.
    const QString m_valid = makeJwtExpiringIn(kNow, 3600, {{"sub", "u1"}});
    const QString m_expired = makeJwtExpiringIn(kNow, -1, {{"sub", "u1"}});
    const QString m_refresh = makeJwtExpiringIn(kNow, 86400, {{"sub", "u1"}, {"kind", "refresh"}});
    const QString m_renewed = makeJwtExpiringIn(kNow, 7200, {{"sub", "u1"}, {"role", "merchant"}});

    QString url(const QString &path) const { return m_app->backend.baseUrl().toString() + path; }

    // Stores the tokens directly, so a test can begin with combinations such as an expired access
    // token beside a refresh token that is still good.
    void signIn(const QString &access, const QString &refresh)
    {
        SessionManager::setAuth(access);
        SessionManager::setRefreshToken(refresh);
    }

    // The request already runs when it is passed in, since QCoro tasks start when called. The task
    // object is kept in m_running, and the reference returned stays valid until cleanup().
    Outcome &start(QCoro::Task<ApiResponse> request)
    {
        Outcome &outcome = m_outcomes.emplace_back();
        m_running.push_back(collect(std::move(request), &outcome));
        return outcome;
    }

    // Moves virtual time on in steps, letting each woken wait run.
    void advance(qint64 total, qint64 step)
    {
        // One large jump would let time pass without the waits in between being seen. With a total
        // of 6000 and a step of 200, waiting code gets 30 chances to run.
        for (qint64 moved = 0; moved < total; moved += step) {
            m_app->clock.advance(step);
            QCoreApplication::processEvents();
        }
    }

    void verifySignedOut()
    {
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        // The tokens are gone at once, but the way home goes through the event loop, so the page
        // stack is polled.
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Ties the end of a session to navigation for the whole run. The routes are set here too,
        // so the reset in cleanup() is relied on to keep them.
        MyApp::followSessionExpiry();
        Navigator::instance().setRoutes({
            {QStringLiteral("/marketplace-home"), placeholderPage(QStringLiteral("/marketplace-home"))},
            {QStringLiteral("/profile"),
             [](const QVariant &, const QUrlQuery &) {
                 // A real page that sends a request while it opens, used by the case that signs
                 // out from a page being built.
                 return makePage<RequestingController>(QStringLiteral("qrc:/Tradvale/ui/PlaceholderPage.qml"),
                                                       Navigator::Transition::Slide, QString());
             }},
        });
    }

    void init()
    {
        // Asked for anew before each test, since Qt forgets it when a test function ends. It
        // covers warnings only; the debug messages expected from failed renewals are announced
        // separately in those tests.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_app.emplace(kNow);
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        // The tasks go before the outcomes because each of them holds a pointer into that list.
        // The environment goes last, as requests and pages may still use its clock and backend.
        m_running.clear();
        m_outcomes.clear();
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
        // An empty map is still a body and is sent as {}, whereas the row above passes no body and
        // sends no bytes. The two must not be mixed up.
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
        // A token is stored in every row, so the guest rows show that it is held back and not
        // merely absent.
        signIn(m_valid, m_refresh);
        m_app->backend.on(method, QStringLiteral("/items"), FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        const QVariantMap map{{"a", 1}};
        const QString target = url(QStringLiteral("/items"));
        // The calls are wrapped in functions because a task starts as soon as it is created; a
        // table of tasks would send all nine requests. The captured locals outlive the one that is
        // run, since syncAwait returns only when it has finished.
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
        // Exactly one request: a renewal or a repeat would show up here as well.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, method);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        // The fake backend returns an empty value for a header that was not sent, which is what
        // guest requests must show. The JSON content type is expected on all of them, even without
        // a body.
        QCOMPARE(sent.first().header("Authorization"), authorized ? "Bearer " + m_valid.toUtf8() : QByteArray());
    }

    void simultaneousRequestsShareOneRenewal()
    {
        // The access token is expired and the refresh token is not, so every request below needs a
        // renewal before it can go out.
        signIn(m_expired, m_refresh);
        m_app->backend.on("POST", "/auth/token/refresh", FakeReply::json(renewalReply(m_renewed)));
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        std::vector<Outcome *> outcomes;
        for (int i = 0; i < 5; ++i)
            outcomes.push_back(&start(ApiClient::get(url("/orders"))));

        QTRY_VERIFY(outcomes[0]->done); // the one that renewed
        advance(200, 200);              // the others look at the renewal again
        for (const Outcome *outcome : outcomes)
            QTRY_VERIFY(outcome->done);

        // Five requests, one renewal. With rotating refresh tokens a second renewal could present
        // a token that the first had just used up.
        QCOMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);
        const RecordedRequest renewal = m_app->backend.requests("POST", "/auth/token/refresh").first();
        QCOMPARE(renewal.body, QStringLiteral("{\"refresh_token\":\"%1\"}").arg(m_refresh).toUtf8());
        QCOMPARE(renewal.header("Content-Type"), QByteArray("application/json"));
        // The expired access token is not sent along; the refresh token in the body is all the
        // renewal carries.
        QCOMPARE(renewal.header("Authorization"), QByteArray());
        const QList<RecordedRequest> orders = m_app->backend.requests("GET", "/orders");
        QCOMPARE(orders.size(), 5);
        for (const RecordedRequest &request : orders)
            QCOMPARE(request.header("Authorization"), "Bearer " + m_renewed.toUtf8());
        // The role exists only in the renewed token, and the refresh token stays as it was because
        // the reply named no new one.
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("merchant")); // claims copied
        QCOMPARE(SessionManager::getRefreshToken(), m_refresh);
    }

    void aFailedRenewalSignsOutEveryWaitingRequest_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // Tells whether the failure is logged. Answers that are proper JSON and simply give no
        // token end the session silently; a token that cannot be read or a page in place of JSON
        // leaves a message.
        QTest::addColumn<bool>("logged");
        QTest::newRow("status error") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "no"}}) << false;
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}}, 401) << false;
        QTest::newRow("no access token") << FakeReply::json(QJsonObject{{"status", "success"}}) << false;
        QTest::newRow("null access token")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"access_token", QJsonValue::Null}}) << false;
        QTest::newRow("not a token")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"access_token", "abc"}}) << true;
        // A 403 ends the session even though its body cannot be read. A page that comes with
        // status 200 is treated differently, see anIncompleteRenewalKeepsTheSession_data().
        QTest::newRow("refused with a page") << FakeReply::raw("<html>Forbidden</html>", 403) << true;
    }
    void aFailedRenewalSignsOutEveryWaitingRequest()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, logged);
        if (logged)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Automatic token refresh failed: .+")));
        signIn(m_expired, m_refresh);
        m_app->backend.on("POST", "/auth/token/refresh", reply);
        Outcome &first = start(ApiClient::get(url("/orders")));
        // Started while the first one's renewal is under way, so it has to share the outcome of
        // that renewal without asking again.
        Outcome &second = start(ApiClient::post(url("/orders"), true, QVariantMap{}));

        QTRY_VERIFY(first.done);
        advance(200, 200);
        QTRY_VERIFY(second.done);

        for (const Outcome *outcome : {&first, &second}) {
            QCOMPARE(outcome->response->statusCode, 401);
            QCOMPARE(outcome->response->body, kSessionExpired);
        }
        // Both methods are counted: neither request may reach the server once the renewal has been
        // refused.
        QCOMPARE(m_app->backend.count("GET", "/orders") + m_app->backend.count("POST", "/orders"), 0);
        verifySignedOut();
    }

    // However long a renewal takes (its own time limits bound it), the
    // requests that found it under way wait for it and are then sent once,
    // with the renewed token: none is answered with an expiry it never had.
    void aSlowRenewalIsWaitedForByEveryRequest()
    {
        signIn(m_expired, m_refresh);
        FakeReply slow = FakeReply::json(renewalReply(m_renewed));
        // Real milliseconds, unlike the clock of the app. They keep the renewal open while the
        // virtual time below runs ahead.
        slow.delayMs = 1500;
        m_app->backend.on("POST", "/auth/token/refresh", slow);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        std::vector<Outcome *> outcomes;
        for (int i = 0; i < 40; ++i)
            outcomes.push_back(&start(ApiClient::get(url("/orders"))));

        // 6000 ms in 30 steps, far more than one waiting interval but well under the 30 s after
        // which a silent renewal would itself be given up.
        advance(6000, 200); // slow on the clock too: nobody gives up waiting
        for (const Outcome *outcome : outcomes)
            QVERIFY(!outcome->done);

        for (const Outcome *outcome : outcomes)
            QTRY_VERIFY(outcome->done);
        // All 40 must get the real answer: neither an error nor a made-up 401 is accepted from a
        // request that merely had to wait.
        for (const Outcome *outcome : outcomes) {
            QVERIFY(!outcome->error);
            QCOMPARE(outcome->response->statusCode, 200);
        }
        QCOMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);
        const QList<RecordedRequest> orders = m_app->backend.requests("GET", "/orders");
        QCOMPARE(orders.size(), 40);
        for (const RecordedRequest &request : orders)
            QCOMPARE(request.header("Authorization"), "Bearer " + m_renewed.toUtf8());
        QVERIFY(SessionManager::isLoggedIn());
        QVERIFY(Navigator::instance().stack().isEmpty());
    }

    // A renewal that never got a complete answer says nothing about the
    // session: it stays, the request fails as unsent, and the next request
    // tries again. (An offline shop keeps its counter.)
    void anIncompleteRenewalKeepsTheSession_data()
    {
        QTest::addColumn<HostilePeer::Behaviour>("renewal");
        QTest::addColumn<qint64>("advanceMs");
        QTest::newRow("reset mid-body")
            << HostilePeer::resetMidBody(QJsonDocument(renewalReply(m_renewed)).toJson()) << qint64(0);
        QTest::newRow("closed early")
            << HostilePeer::earlyClose(QJsonDocument(renewalReply(m_renewed)).toJson()) << qint64(0);
        // Server errors say that the service is in trouble, not that the refresh token is bad, so
        // they count as incomplete even though the reply arrived whole.
        QTest::newRow("service unavailable") << HostilePeer::reply(503, R"({"status":"error"})") << qint64(0);
        QTest::newRow("empty 500") << HostilePeer::reply(500, "") << qint64(0);
        // A network's sign-in page can answer in place of the backend with status 200. As it is
        // not the JSON expected, it must not end the session.
        QTest::newRow("portal page with 200") << HostilePeer::reply(200, "<html>Sign in to Wi-Fi</html>", "text/html")
                                               << qint64(0);
        // Nothing happens until the clock has moved 30 s, the idle limit for a renewal. The other
        // rows fail by themselves and need no time to pass.
        QTest::newRow("stalled") << HostilePeer::stall("{\"status\":") << qint64(30'000);
    }
    void anIncompleteRenewalKeepsTheSession()
    {
        QFETCH(HostilePeer::Behaviour, renewal);
        QFETCH(qint64, advanceMs);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Automatic token refresh failed: .+")));
        // Only the address the app uses for its backend changes; url() still points to the fake
        // backend. So renewals are counted at the peer and orders at the fake backend.
        HostilePeer peer;
        peer.useAsAppBackend(); // the renewal goes there; the requests to the fake backend
        peer.on("/auth/token/refresh", renewal);
        signIn(m_expired, m_refresh);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        QSignalSpy cleared(&SessionManager::notifier(), &SessionNotifier::sessionCleared);

        Outcome &outcome = start(ApiClient::get(url("/orders")));
        QTRY_VERIFY(!peer.requests().isEmpty());
        if (advanceMs > 0) {
            // Real time for the headers to come in before the clock moves, because bytes that
            // arrive later could start the idle time anew and shift the limit.
            QTest::qWait(50); // the headers arrive
            // Stops one millisecond short of the limit, at 29999, where the request must still be
            // waiting. The last millisecond then has to end it.
            m_app->clock.advance(advanceMs - 1);
            QCoreApplication::processEvents();
            QVERIFY(!outcome.done);
            m_app->clock.advance(1);
        }
        QTRY_VERIFY(outcome.done);
        QVERIFY(outcome.error);
        QVERIFY(!outcome.response);
        // The expired access token and the refresh token are both left as they were, so the next
        // request can try the renewal again.
        QCOMPARE(SessionManager::getAuth(), m_expired);
        QCOMPARE(SessionManager::getRefreshToken(), m_refresh);
        QCOMPARE(cleared.count(), 0);
        QCOMPARE(m_app->backend.count("GET", "/orders"), 0);

        // Back online: the next request renews and goes out.
        const qsizetype renewals = peer.requests().size();
        peer.on("/auth/token/refresh", HostilePeer::reply(200, QJsonDocument(renewalReply(m_renewed)).toJson()));
        const ApiResponse response = syncAwait(ApiClient::get(url("/orders")));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(SessionManager::getAuth(), m_renewed);
        QCOMPARE(peer.requests().size(), renewals + 1);
        QVERIFY(Navigator::instance().stack().isEmpty());
    }

    void aRequestWaitingOnAnIncompleteRenewalFailsToo()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Automatic token refresh failed: .+")));
        signIn(m_expired, m_refresh);
        FakeReply unavailable = FakeReply::json(QJsonObject{{"status", "error"}}, 503);
        // Keeps the renewal open long enough for the second request to find it running.
        unavailable.delayMs = 100;
        m_app->backend.on("POST", "/auth/token/refresh", unavailable);
        Outcome &renewing = start(ApiClient::get(url("/orders")));
        Outcome &waiting = start(ApiClient::get(url("/orders")));
        QTRY_VERIFY(renewing.done);
        advance(200, 200);
        QTRY_VERIFY(waiting.done);
        QVERIFY(renewing.error);
        // The request that only waited gets the same error as the one that renewed. A 401 would
        // wrongly tell its caller that the session was over.
        QVERIFY(waiting.error);
        QVERIFY(SessionManager::isLoggedIn());
    }

    void aRotatedRefreshTokenIsKept_data()
    {
        QTest::addColumn<QJsonValue>("rotated");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("new refresh token") << QJsonValue("refresh-2") << true;
        QTest::newRow("empty") << QJsonValue("") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        // Undefined stands for a key that is left out of the reply, which is different from a key
        // with the value null.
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

        // Calls the renewal directly, since only the stored tokens matter here and no request has
        // to follow.
        QVERIFY(syncAwait(ApiClient::ensureValidToken()));
        // Only a non-empty string replaces the stored refresh token. Taking over an empty or null
        // value would leave the session impossible to renew.
        QCOMPARE(SessionManager::getRefreshToken(), replaced ? rotated.toString() : m_refresh);
    }

    void aRenewalForASessionThatEndedMeanwhileIsIgnored()
    {
        signIn(m_expired, m_refresh);
        FakeReply slow = FakeReply::json(renewalReply(m_renewed));
        slow.delayMs = 300;
        m_app->backend.on("POST", "/auth/token/refresh", slow);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        Outcome &outcome = start(ApiClient::get(url("/orders")));
        // The renewal has reached the server but its answer is held back for 300 ms, which is the
        // gap in which the session changes.
        QTRY_COMPARE(m_app->backend.count("POST", "/auth/token/refresh"), 1);

        // Someone else signs in while the old session's renewal is on its way.
        const QString other = makeJwtExpiringIn(kNow, 3600, {{"sub", "u2"}});
        SessionManager::startSession(other, makeJwtExpiringIn(kNow, 86400, {{"sub", "u2"}}));
        QTRY_VERIFY(outcome.done);

        // The late answer carries a token for u1. Storing it would put the new user into the
        // account of the previous one, so it has to be thrown away.
        QCOMPARE(SessionManager::getAuth(), other);
        QCOMPARE(SessionManager::getUserId(), QStringLiteral("u2"));
        QVERIFY(Navigator::instance().stack().isEmpty());
        // The waiting order is sent with the token stored by then, the one of u2, and not with the
        // renewed token of u1.
        QCOMPARE(m_app->backend.requests("GET", "/orders").first().header("Authorization"), "Bearer " + other.toUtf8());
    }

    void aGuestRequestNeverRenewsOrSignsOut()
    {
        // Expired on purpose: with a token needed, this would start a renewal. A guest request
        // must not even look at it.
        signIn(m_expired, m_refresh);
        m_app->backend.on("GET", "/marketplace/feed", FakeReply::json(QJsonObject{{"status", "error"}}, 401));

        const ApiResponse response = syncAwait(ApiClient::get(url("/marketplace/feed"), false));

        QCOMPARE(response.statusCode, 401);
        // The 401 and its body are handed on as the server sent them, since for a guest they say
        // nothing about the stored session.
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
        // The caller sees the server's own body and not the made-up one, because this request did
        // go out. The sign-out happens besides returning the answer.
        QCOMPARE(response.body, QByteArray("{\"message\":\"revoked\"}"));
        verifySignedOut();
    }

    void a401ForAnEndedSessionLeavesTheNextOneAlone()
    {
        signIn(m_valid, m_refresh);
        FakeReply late = FakeReply::json(QJsonObject{{"message", "revoked"}}, 401);
        late.delayMs = 200;
        m_app->backend.on("GET", "/orders", late);
        Outcome &outcome = start(ApiClient::get(url("/orders")));
        // Waits until the request has left with the first user's token; changing the session
        // earlier would test something else.
        QTRY_COMPARE(m_app->backend.count("GET", "/orders"), 1);

        // User A signs out and user B signs in while A's request is out.
        SessionManager::clearSession();
        const QString other = makeJwtExpiringIn(kNow, 3600, {{"sub", "u2"}});
        SessionManager::startSession(other, makeJwtExpiringIn(kNow, 86400, {{"sub", "u2"}}));
        QTRY_VERIFY(outcome.done);
        // The caller still gets its 401. Only the sign-out that would normally follow is withheld,
        // as the token refused is no longer the stored one.
        QCOMPARE(outcome.response->statusCode, 401);
        // Gives a navigation that was queued by mistake the chance to run before the page stack is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(SessionManager::getAuth(), other);
        QVERIFY(Navigator::instance().stack().isEmpty());
    }

    void manyConcurrent401sSignOutOnce()
    {
        signIn(m_valid, m_refresh);
        m_app->backend.on("GET", "/orders", FakeReply::json(QJsonObject{{"message", "revoked"}}, 401));
        // The spies watch three stages of one sign-out: the session being cleared, the expiry
        // being announced, and the way home.
        QSignalSpy cleared(&SessionManager::notifier(), &SessionNotifier::sessionCleared);
        QSignalSpy expired(&SessionManager::notifier(), &SessionNotifier::sessionExpired);
        QSignalSpy navigated(&Navigator::instance(), &Navigator::navigated);
        std::vector<Outcome *> outcomes;
        for (int i = 0; i < 40; ++i)
            outcomes.push_back(&start(ApiClient::get(url("/orders"))));
        for (const Outcome *outcome : outcomes)
            QTRY_VERIFY(outcome->done);
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        // The first navigation has been seen by now; the pause lets a second one turn up before
        // the signals are counted.
        QTest::qWait(50);
        // All 40 did go out, so 40 refusals arrived and the single sign-out comes from ignoring
        // the later ones.
        QCOMPARE(m_app->backend.count("GET", "/orders"), 40);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(expired.count(), 1);
        QCOMPARE(navigated.count(), 1);
    }

    // Only complete replies are replies: anything cut short, stalled, dripped
    // for ever or too large is a NetworkError with a clear text.
    void incompleteRepliesRaise_data()
    {
        QTest::addColumn<HostilePeer::Behaviour>("behaviour");
        QTest::addColumn<qint64>("advanceMs");
        QTest::addColumn<QString>("error");
        const QByteArray items = R"({"items":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})";
        // An empty error text means that only the failure itself is checked, because the wording
        // for a broken connection is not fixed here.
        QTest::newRow("reset mid-body") << HostilePeer::resetMidBody(items) << qint64(0) << "";
        QTest::newRow("closed before its length") << HostilePeer::earlyClose(items) << qint64(0) << "";
        QTest::newRow("stalled after the headers")
            << HostilePeer::stall(R"({"items":[)") << qint64(30'000) << "the server sent nothing for 30 s";
        // Bytes keep coming, so the idle limit of 30 s never applies and the limit on the whole
        // reply has to end it after 120 s, or 24 steps of 5 s.
        QTest::newRow("dripped for ever") << HostilePeer::dripForever(10) << qint64(120'000)
                                          << "no complete reply within 120 s";
        QTest::newRow("announced too large")
            << HostilePeer::oversized(64 * 1024 * 1024, true) << qint64(0) << "reply larger than 4194304 bytes refused";
        // The limit is 4 x 1024 x 1024 = 4194304 bytes. Without an announced length it can be
        // noticed only while the body is read, yet the error has to be the same.
        QTest::newRow("too large, unannounced")
            << HostilePeer::oversized(64 * 1024 * 1024, false) << qint64(0) << "reply larger than 4194304 bytes refused";
    }
    void incompleteRepliesRaise()
    {
        QFETCH(HostilePeer::Behaviour, behaviour);
        QFETCH(qint64, advanceMs);
        QFETCH(QString, error);
        HostilePeer peer;
        peer.on("/items", behaviour);
        Outcome &outcome = start(ApiClient::get(peer.url("/items"), false));
        QTRY_VERIFY(!peer.requests().isEmpty());
        // Virtual time moves in steps that each stay below the idle limit
        // while bytes keep coming, so only the limit under test can fire.
        // On a loaded machine a dripping peer may not have written between two
        // steps; each step first gives it a moment to, or the idle limit
        // would fire instead of the one under test.
        for (qint64 moved = 0; moved < advanceMs && !outcome.done; moved += 5'000) {
            // Remembered before waiting, so the wait ends as soon as one more piece has been
            // written. A stalled peer writes nothing, and the wait then runs its full 500 ms; its
            // result does not matter.
            const qint64 written = peer.bodyBytesWritten();
            (void)QTest::qWaitFor([&] { return peer.bodyBytesWritten() > written; }, 500);
            QTest::qWait(20);
            // Checked before each step, so a limit that fired early is caught: for the stalled
            // peer the last check comes at 25 s and only the sixth step reaches 30 s.
            QVERIFY(!outcome.done);
            m_app->clock.advance(5'000);
        }
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.response);
        QVERIFY(outcome.error);
        if (!error.isEmpty())
            QCOMPARE(*outcome.error, error);
        // The peer had 64 MiB to offer in the oversized rows. Not having written it all shows that
        // the client hung up and did not read to the end first.
        QVERIFY(peer.bodyBytesWritten() < 64 * 1024 * 1024);
    }

    // A server may act on a request and close the connection before it
    // answers. A request that changes something goes out once: it is not
    // sent again behind the caller's back (a second order, payment or
    // refusal), and the caller hears that it may have gone through. A read
    // is still sent again, so a connection the server closed while idle
    // costs nothing.
    void aChangeCutOffBeforeItsAnswerIsSentOnce_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("POST") << QByteArray("POST") << true;
        QTest::newRow("POST without a body") << QByteArray("POST") << false;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("PATCH") << QByteArray("PATCH") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << false;
    }
    void aChangeCutOffBeforeItsAnswerIsSentOnce()
    {
        QFETCH(QByteArray, verb);
        QFETCH(bool, withBody);
        signIn(m_valid, m_refresh);
        HostilePeer peer;
        // Hangs up on the first request only: a second one would be answered.
        peer.on("/quotes/q1/reject", HostilePeer::hangUp(1, 200, R"({"status":"success"})"));
        const std::optional<JsonBody> body =
            withBody ? std::optional<JsonBody>(QVariantMap{{"reason", "Too dear"}}) : std::nullopt;
        // Uses the general send(), so the verbs share one code path and the row without a body can
        // pass none at all.
        Outcome &outcome =
            start(ApiClient::send(verb, peer.url("/quotes/q1/reject"), true, body, ApiClient::jsonOptions()));
        QTRY_VERIFY(outcome.done);
        // If the request were repeated, the peer would answer the second one with 200 and a
        // response would be present; its body is then shown as the reason for the failure.
        QVERIFY2(!outcome.response, outcome.response ? outcome.response->body.constData() : "");
        QCOMPARE(outcome.error.value_or(QString()),
                 QStringLiteral("the connection closed before an answer came; the request may have gone through"));
        // A repeat could also come a little later, so the peer is given time to receive one before
        // its requests are counted.
        QTest::qWait(100);
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().method, verb);
    }

    void anUploadCutOffBeforeItsAnswerIsSentOnce()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("photo.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 64 KiB of content, written and closed before the upload starts, so the client reads the
        // complete file from disk.
        file.write(QByteArray(64 * 1024, 'j'));
        file.close();
        signIn(m_valid, m_refresh);
        HostilePeer peer;
        peer.on("/business/media/upload", HostilePeer::hangUp(1, 200, "{\"url\":\"https://img/a.jpg\"}"));
        Outcome &outcome = start(ApiClient::multipartPost(peer.url("/business/media/upload"), file.fileName()));
        QTRY_VERIFY(outcome.done);
        QVERIFY(!outcome.response);
        QVERIFY(outcome.error);
        QTest::qWait(100);
        // An upload changes something on the server just as a POST with JSON does, so it may not
        // be repeated either.
        QCOMPARE(peer.requests().size(), 1);
    }

    void aReadCutOffBeforeItsAnswerIsSentAgain()
    {
        HostilePeer peer;
        peer.on("/items", HostilePeer::hangUp(1, 200, R"({"status":"success","data":[]})"));
        const ApiResponse response = syncAwait(ApiClient::get(peer.url("/items"), false));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray(R"({"status":"success","data":[]})"));
        // The request that was cut off and its repeat. The caller sees only the second answer and
        // no sign of the first failure.
        QCOMPARE(peer.requests().size(), 2);
    }

    void aFamilyMayPassItsOwnLimits()
    {
        HostilePeer peer;
        peer.on("/pull", HostilePeer::stall(R"({"items":[)"));
        HttpOptions patient;
        // Twice the usual 30 s. The options belong to this one request, and the error text below
        // has to name the limit that was really used.
        patient.idleTimeout = std::chrono::seconds(60);
        Outcome &outcome = start(ApiClient::send("GET", peer.url("/pull"), false, std::nullopt, patient));
        QTRY_VERIFY(!peer.requests().isEmpty());
        QTest::qWait(50);
        // At 59999 ms the usual limit has long passed, so a request that is still waiting proves
        // that its own limit counts; one more millisecond ends it.
        m_app->clock.advance(59'999);
        QCoreApplication::processEvents();
        QVERIFY(!outcome.done);
        m_app->clock.advance(1);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.error.value_or(QString()), QStringLiteral("the server sent nothing for 60 s"));
    }

    void aSlowButSteadyReplyIsNotCutOff()
    {
        const QByteArray body = R"({"status":"success","data":"dripped"})";
        HostilePeer peer;
        peer.on("/items", HostilePeer::drip(body, 10));
        Outcome &outcome = start(ApiClient::get(peer.url("/items"), false));
        // Far more than 30 s of virtual time in all, never 30 s without a byte.
        while (!outcome.done) {
            // Each turn waits in real time for some bytes and then adds 2 s. Fifteen turns without
            // a byte would reach the idle limit, and 60 turns in all the total limit, so the loop
            // ends even if the reply does not.
            QTest::qWait(10);
            m_app->clock.advance(2'000);
        }
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        QCOMPARE(outcome.response->body, body);
    }

    // A reply that came in time takes its time-out watch with it: nothing is
    // left waiting on the clock, whether the reply was whole, cut short or
    // an error status, and later time passing cannot touch the ended request.
    void anEndedRequestLeavesNoWatchWaiting()
    {
        HostilePeer peer;
        peer.on("/whole", HostilePeer::reply(200, R"({"status":"success"})"));
        peer.on("/missing", HostilePeer::reply(404, R"({"status":"error"})"));
        peer.on("/cut", HostilePeer::earlyClose(R"({"items":[1,2,3]})"));
        QList<Outcome *> outcomes;
        for (const char *path : {"/whole", "/missing", "/cut"})
            outcomes << &start(ApiClient::get(peer.url(path), false));
        QTRY_VERIFY(std::all_of(outcomes.cbegin(), outcomes.cend(), [](const Outcome *o) { return o->done; }));
        // Every time limit is a sleeper on the virtual clock. None may be left once the three
        // replies have ended, whichever way they ended.
        QTRY_COMPARE(m_app->clock.sleepers(), 0);
        QCOMPARE(outcomes[0]->response->statusCode, 200);
        QCOMPARE(outcomes[1]->response->statusCode, 404);
        QVERIFY(outcomes[2]->error);
        // Goes past both the 30 s and the 120 s limit, so a forgotten watch would fire now and
        // could reach a request that no longer exists.
        m_app->clock.advance(200'000);
        QCOMPARE(outcomes[0]->response->statusCode, 200);
    }

    // A reply destroyed before it finishes (its manager takes it along at
    // exit) ends the request's wait: the chain above it ends silently, with
    // what its frames hold, and no time-out watch is left on the clock.
    void aRequestWhoseReplyGoesEndsItsChain()
    {
        HostilePeer peer;
        peer.on("/held", HostilePeer::stall(R"({"items":[)"));
        // A counter for the life of the coroutine: the frame holds one reference, so the use count
        // tells whether the frame still exists.
        const auto held = std::make_shared<int>();
        // The shared pointer is a parameter and not a capture, because parameters are copied into
        // the coroutine frame while captures stay in the lambda object.
        auto request = [](QUrl target, std::shared_ptr<int>) -> QCoro::Task<> { co_await Http::get(target); };
        runDetached(request(QUrl(peer.url("/held")), held), QStringLiteral("Held request"));
        QTRY_VERIFY(!peer.requests().isEmpty());
        QNetworkReply *reply = nullptr;
        // Replies are children of the manager that made them, so the running one can be found
        // there. The address is compared because replies of other requests may still be waiting to
        // be deleted.
        for (QNetworkReply *candidate : network().findChildren<QNetworkReply *>()) {
            if (candidate->url() == QUrl(peer.url("/held")) && candidate->isRunning())
                reply = candidate;
        }
        QVERIFY(reply);
        // One reference is the test's own and one is in the frame. Straight after the delete it
        // must be 1, without another turn of the event loop.
        QCOMPARE(held.use_count(), 2);
        delete reply;
        QCOMPARE(held.use_count(), 1);
        QTRY_COMPARE(m_app->clock.sleepers(), 0);
    }

    void theTokenNeverLeavesItsOrigin()
    {
        signIn(m_valid, m_refresh);
        // A second peer listens on a port of its own, which makes it another origin even though
        // both run on the same machine.
        HostilePeer elsewhere;
        elsewhere.on("/collect", HostilePeer::reply(200, "{}"));
        HostilePeer peer;
        peer.on("/orders", HostilePeer::redirect(QUrl(elsewhere.url("/collect"))));
        peer.on("/moved", HostilePeer::redirect(QUrl(peer.url("/here"))));
        peer.on("/here", HostilePeer::reply(200, R"({"status":"success"})"));

        Outcome &outcome = start(ApiClient::get(peer.url("/orders")));
        QTRY_VERIFY(outcome.done);
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->startsWith("redirect to another server refused"), qPrintable(*outcome.error));
        // Refusing the redirect must happen before anything is sent: even a request without the
        // token would show up here.
        QVERIFY(elsewhere.requests().isEmpty());
        // A refused redirect is a network error and no verdict on the session, so nobody is signed
        // out.
        QVERIFY(SessionManager::isLoggedIn());

        // Within the same origin a redirect is followed.
        const ApiResponse moved = syncAwait(ApiClient::get(peer.url("/moved")));
        QCOMPARE(moved.statusCode, 200);
        QCOMPARE(peer.requests().last().path, QByteArray("/here"));
    }

    void signingOutFromAPageBeingBuiltLeadsHome()
    {
        // Nobody is signed in: the page's first request signs out while the
        // navigator is still opening that page.
        Navigator::instance().replaceAll(QStringLiteral("/profile"));
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        // With no tokens stored the client answers by itself, so neither the page's request nor a
        // renewal reaches the backend.
        QVERIFY(m_app->backend.requests().isEmpty());
    }

    void anExpiredSessionSendsNothing()
    {
        // Both tokens have expired. A renewal would be pointless, so not even that is sent and the
        // 401 is made locally.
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
        // Nothing is expected to listen on port 1, so the connection is refused at once. The other
        // two rows never get as far as a connection.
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
        // A quotation mark would end the file name in the part's header, so it is sent as %22; the
        // blank may stay as it is.
        QTest::newRow("quotes in the name") << "odd \"name\".txt" << QByteArray("odd %22name%22.txt");
    }
    void uploadsOneFilePartNamedFile()
    {
        QFETCH(QString, relativePath);
        QFETCH(QByteArray, fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(relativePath);
        // The folders of the first row do not exist yet in the new temporary folder, and opening a
        // file does not create them.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length has to be given because the content starts with a zero byte, where a plain
        // string would end. 17 takes in the literal's closing zero too, so the upload is checked
        // with zero bytes at both ends.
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
        // The content stands unchanged between the blank line after the part's headers and the
        // line break before the boundary.
        QVERIFY(sent.body.contains("\r\n\r\n" + content + "\r\n"));
        // Only the last part of the path may be sent; the folders would tell the server how the
        // user's disk is laid out.
        QVERIFY(!sent.body.contains(folder.path().toUtf8()));
    }

    void anUnreadableFileIsNotSent()
    {
        signIn(m_valid, m_refresh);
        // The file is missing, so the upload fails as a NetworkError, as an unreachable server
        // does, and callers need only one way to handle both.
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(ApiClient::multipartPost(url("/upload"), "/no/such/file.jpg")));
        QVERIFY(m_app->backend.requests().isEmpty());
    }

    void httpDatesAreRead_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("as sent") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT")
                                 << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QTest::newRow("blanks around") << QByteArray(" Thu, 01 Jan 2026 00:00:00 GMT\r")
                                       << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("last of a leap February")
            << QByteArray("Thu, 29 Feb 2024 23:59:59 GMT") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC);
        // From here on each row breaks one thing, and the whole date is refused and not repaired:
        // 30 February does not become 1 March, and hour 24 does not become the next day.
        QTest::newRow("not GMT") << QByteArray("Sun, 06 Nov 1994 08:49:37 CET") << QDateTime();
        QTest::newRow("no such month") << QByteArray("Sun, 06 Nox 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("no such day") << QByteArray("Fri, 30 Feb 2024 08:49:37 GMT") << QDateTime();
        QTest::newRow("no such hour") << QByteArray("Sun, 06 Nov 1994 24:49:37 GMT") << QDateTime();
        QTest::newRow("letters for digits") << QByteArray("Sun, 0x Nov 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("another form") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }
    void httpDatesAreRead()
    {
        QFETCH(QByteArray, header);
        QFETCH(QDateTime, expected);
        // A refused date has no value and is replaced by a null QDateTime, which is what the
        // failing rows expect.
        QCOMPARE(Http::parseHttpDate(header).value_or(QDateTime()), expected);
    }

    void pathSegmentsAreEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain id") << "3f2a-9_b.c~" << "3f2a-9_b.c~";
        QTest::newRow("slash") << "a/b" << "a%2Fb";
        QTest::newRow("query and fragment") << "x?y#z" << "x%3Fy%23z";
        // The percent sign itself is encoded, 50% becoming 50%25, or the server would read it as
        // the start of an escape.
        QTest::newRow("percent and blank") << "50% off" << "50%25%20off";
        QTest::newRow("non-ASCII") << "café" << "caf%C3%A9";
        // Encoded twice: a dot becomes %2E and its percent sign then %25. A plain %2E could still
        // be taken for a dot while the address is normalized, and the segment would vanish.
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
        // The path as the backend sees it after decoding once. %2F has turned back into a slash by
        // then, while %252E%252E has become %2E%2E and is still not a step up.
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
        // The question mark arrived as part of the path. Had it been sent unencoded, "c" would be
        // the query and the path would end before it.
        QVERIFY(sent.query.isEmpty());
    }
};

// Q_OBJECT is used inside a .cpp here too, so the meta-object code has to follow the class; the
// test slots are found through it.
TRADVALE_TEST_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
