/*
 * Checks what the business order calls send and how they turn replies into results, against a fake
 * backend that records requests. Where several operations share a test, a row names one as a
 * string and a dispatcher turns it into the API call. The reply is routed first, the call is
 * awaited, and the result or the recorded request is compared. Outcomes come in three forms: a map
 * with status and message, an exception, or a plain list for the timeline. The fake environment
 * and its signed-in session are rebuilt for each row, so routes and requests do not carry over.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/BusinessApi.h"
#include "api/BusinessOrdersApi.h"
#include "net/Http.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Lets a FakeReply travel through a QtTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// One call of the families the business home reads, as a map for comparing.
QCoro::Task<QVariantMap> call(QString operation)
{
    // The four calls have different return types, so the others are converted to the QVariantMap
    // that the dashboard call already yields. An exception passes through the co_await to whoever
    // awaits this task.
    if (operation == QLatin1String("dashboard"))
        co_return co_await BusinessOrdersApi::getDashboardStats();
    if (operation == QLatin1String("memberships"))
        co_return (co_await BusinessApi::getMemberships()).toObject().toVariantMap();
    if (operation == QLatin1String("switch"))
        co_return (co_await BusinessApi::switchBusiness(QStringLiteral("b-1"))).toVariantMap();
    // The last return takes any name not matched above, so a mistyped operation would run the
    // currencies call instead of failing.
    co_return (co_await BusinessApi::getCurrencies()).toVariantMap();
}

// Has to branch on the same names as call(), because a route registered under another path would
// leave the request without the reply the row describes.
QString pathOf(const QString &operation)
{
    if (operation == QLatin1String("dashboard"))
        return QStringLiteral("/business-orders/dashboard-stats");
    if (operation == QLatin1String("memberships"))
        return QStringLiteral("/business/memberships");
    if (operation == QLatin1String("switch"))
        return QStringLiteral("/business/switch");
    return QStringLiteral("/business/currencies");
}

} // namespace

class TestBusinessOrdersApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    // QtTest runs this before each data row, not once per test function. The environment has to
    // exist before the sign-in, and a test that needs another session replaces it afterwards.
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        signInTestUser();
    }
    void cleanup() { env.reset(); }

    void errorPaths_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        // When this is true the status and message columns are not read, so those rows leave them
        // empty.
        QTest::addColumn<bool>("raises");
        const FakeReply refused = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No business"}}, 403);
        const FakeReply html = FakeReply::raw("<html>Bad gateway</html>", 502);
        // A 204 is a success code, yet the expected result is an error: the empty body cannot be
        // decoded as an object, and that decides the outcome.
        const FakeReply empty = FakeReply::raw("", 204);
        // Four operations times four replies give sixteen rows; the two list rows below bring the
        // total to eighteen.
        for (const char *op : {"dashboard", "memberships", "switch", "currencies"}) {
            QTest::addRow("%s refused with message", op) << op << refused << "error" << "No business" << false;
            QTest::addRow("%s undecodable", op) << op << html << "error" << "Invalid response format" << false;
            QTest::addRow("%s empty 204", op) << op << empty << "error" << "Invalid response format" << false;
            QTest::addRow("%s not sent", op) << op << FakeReply::dropped() << "" << "" << true;
        }
        // A JSON list is the fallback for the dashboard, an error for the switch.
        QTest::addRow("dashboard list") << "dashboard" << FakeReply::json(QJsonArray{1}) << "error"
                                        << "Invalid response format" << false;
        QTest::addRow("switch list") << "switch" << FakeReply::json(QJsonArray{1}) << "" << "" << true;
    }

    void errorPaths()
    {
        QFETCH(QString, operation);
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(bool, raises);
        // Switching is the one POST among the four operations. The route is set before the call
        // starts, since the reply has to be waiting when the request arrives.
        env->backend.on(operation == "switch" ? "POST" : "GET", pathOf(operation), reply);
        // The whole task is awaited inside the macro, so an exception raised after a suspension is
        // caught too. The early return keeps the map checks from starting a second request.
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(call(operation)));
            return;
        }
        const QVariantMap map = syncAwait(call(operation));
        QCOMPARE(map.value("status").toString(), status);
        QCOMPARE(map.value("message").toString(), message);
        // The HTTP code must not leak into the map: callers see the same two keys whether the
        // failure came as 403, 502 or 204.
        QVERIFY(!map.contains("statusCode"));
    }

    void dashboardIsAnAuthenticatedGet()
    {
        env->backend.on("GET", "/business-orders/dashboard-stats",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"active_staff", 2}}}}));
        const QVariantMap map = syncAwait(BusinessOrdersApi::getDashboardStats());
        QCOMPARE(map.value("data").toMap().value("active_staff").toInt(), 2);
        // value(0) gives a default-constructed request when none was recorded, so a missing
        // request fails the header check below instead of reading past the end of the list.
        const RecordedRequest request = env->backend.requests("GET", "/business-orders/dashboard-stats").value(0);
        QVERIFY(request.header("authorization").startsWith("Bearer "));
        QVERIFY(request.body.isEmpty());
    }

    // What each sub-order operation sends: method, path, query and exact body.
    void subOrderRequests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        // An empty status leaves the parameter out of the query altogether instead of sending
        // "status=" with no value.
        QTest::newRow("all orders") << "orders:" << "GET" << "/business-orders" << "page=1&limit=20" << QByteArray();
        QTest::newRow("paid orders") << "orders:PAID" << "GET" << "/business-orders" << "page=1&limit=20&status=PAID"
                                     << QByteArray();
        // The id holds a question mark and an equals sign. The recorded path contains them
        // literally and the query is empty, which shows they were escaped into the path segment;
        // unescaped, "page=9" would have arrived as a query.
        QTest::newRow("detail, id kept in its segment") << "detail:a?page=9" << "GET" << "/business-orders/a?page=9" << "" << QByteArray();
        QTest::newRow("mark shipped") << "ship:so-1" << "PUT" << "/business-orders/so-1/status" << ""
                                      << QByteArray(R"({"status":"SHIPPED"})");
        // The PIN is sent as a JSON string. As a number, 0123 would lose its leading zero and
        // become 123.
        QTest::newRow("PIN keeps its zero") << "pin:0123" << "PUT" << "/business-orders/so-1/verify-pin" << ""
                                            << QByteArray(R"({"pin":"0123"})");
        QTest::newRow("decline extension") << "extension:0" << "POST" << "/business-orders/so-1/respond-extension" << ""
                                           << QByteArray(R"({"accept":false})");
        QTest::newRow("accept extension") << "extension:1" << "POST" << "/business-orders/so-1/respond-extension" << ""
                                          << QByteArray(R"({"accept":true})");
    }

    void subOrderRequests()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        env->backend.on(method, path, FakeReply::json(QJsonObject{{"status", "success"}, {"message", "ok"}}));
        syncAwait(subOrderCall(operation));
        const QList<RecordedRequest> sent = env->backend.requests();
        // Checked before first() is called, which needs a non-empty list. It also proves that the
        // operation makes exactly one request.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, method);
        QCOMPARE(sent.first().path, path);
        // The encoded form is compared, so an escaping change in a parameter shows up instead of
        // being hidden by decoding.
        QCOMPARE(sent.first().query.toString(QUrl::FullyEncoded), query);
        QCOMPARE(sent.first().body, body);
        QVERIFY(sent.first().header("authorization").startsWith("Bearer "));
    }

    // Every map operation gives the one fallback for a body that is not an
    // object, and hands an error reply on unchanged.
    void subOrderFallbacks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // The array wraps an object that reports success, so code that looked inside the list for
        // a status would wrongly pass it as a good reply.
        const FakeReply list = FakeReply::json(QJsonArray{QJsonObject{{"status", "success"}}});
        const FakeReply html = FakeReply::raw("<html><body>502 Bad Gateway</body></html>", 502);
        const FakeReply refused = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wrong PIN"}}, 400);
        for (const char *op : {"orders:PAID", "detail:so-1", "ship:so-1", "pin:1234", "extension:1"}) {
            QTest::addRow("%s array", op) << op << list << "Invalid response format";
            QTest::addRow("%s html", op) << op << html << "Invalid response format";
            QTest::addRow("%s refused", op) << op << refused << "Wrong PIN";
        }
    }

    void subOrderFallbacks()
    {
        QFETCH(QString, operation);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        routeEverything(reply);
        const QVariantMap map = syncAwait(subOrderCall(operation));
        // The whole map is compared, so an extra key such as a status code fails the row as well.
        QCOMPARE(map, (QVariantMap{{"status", "error"}, {"message", message}}));
    }

    // The timeline is a list or nothing: never an error, never a raise.
    void timeline_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("events");
        const QJsonArray two{QJsonObject{{"event_type", "PAID"}}, QJsonObject{{"event_type", "SHIPPED"}}};
        QTest::newRow("events") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", two}}) << 2;
        QTest::newRow("data not a list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{}}})
                                         << 0;
        // The data holds two events, but the error status wins and they are dropped. An
        // implementation that read only "data" would return 2 here.
        QTest::newRow("error reply") << FakeReply::json(QJsonObject{{"status", "error"}, {"data", two}}, 404) << 0;
        // The same two events sent without the surrounding object count as none, because the list
        // is accepted only under "data".
        QTest::newRow("array body") << FakeReply::json(two) << 0;
        QTest::newRow("html body") << FakeReply::raw("<html>oops</html>", 500) << 0;
        QTest::newRow("not sent") << FakeReply::dropped() << 0;
    }

    void timeline()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, events);
        env->backend.on("GET", "/business-orders/so-1/timeline", reply);
        QCOMPARE(syncAwait(BusinessOrdersApi::getSubOrderTimeline("so-1")).size(), events);
    }

    void expiredSessionSendsNothing()
    {
        // Replaces the session from init() with one whose two tokens both carry exp 1, one second
        // after the Unix epoch, so neither can be used to go on.
        SessionManager::startSession(makeJwt({{"sub", "u1"}, {"exp", 1}}), makeJwt({{"sub", "u1"}, {"exp", 1}}));
        // This route would answer with success, so the error compared below can only have been
        // produced before anything was sent.
        env->backend.on("PUT", "/business-orders/so-1/status", FakeReply::json(QJsonObject{{"status", "success"}}));
        const QVariantMap reply = syncAwait(BusinessOrdersApi::updateStatus("so-1"));
        QCOMPARE(reply, (QVariantMap{{"status", "error"}, {"message", "Session expired"}}));
        QCOMPARE(env->backend.requests().size(), 0);
    }

private:
    // Splits "kind:argument" at the first colon and starts the matching call. For example
    // "pin:0123" gives kind "pin" and argument "0123", while "orders:" gives an empty argument.
    // The string is taken by value because a coroutine can outlive the caller's temporary, and a
    // reference would then dangle after the first suspension.
    static QCoro::Task<QVariantMap> subOrderCall(QString operation)
    {
        const QString kind = operation.section(u':', 0, 0);
        const QString argument = operation.section(u':', 1);
        if (kind == QLatin1String("orders"))
            co_return co_await BusinessOrdersApi::getOrders(argument);
        if (kind == QLatin1String("detail"))
            co_return co_await BusinessOrdersApi::getSubOrderDetail(argument);
        if (kind == QLatin1String("ship"))
            co_return co_await BusinessOrdersApi::updateStatus(argument);
        if (kind == QLatin1String("pin"))
            co_return co_await BusinessOrdersApi::verifyDeliveryPin(QStringLiteral("so-1"), argument);
        // Any argument other than "1" declines, so "extension:0" sends false. This branch also
        // receives unknown kinds.
        co_return co_await BusinessOrdersApi::respondToExtension(QStringLiteral("so-1"), argument == QLatin1String("1"));
    }

    // Gives one reply to all five operations, so a fallback row need not know its own method and
    // path. The ids are fixed, which is why rows that pass an id must use so-1.
    void routeEverything(const FakeReply &reply)
    {
        env->backend.on("GET", "/business-orders", reply);
        env->backend.on("GET", "/business-orders/so-1", reply);
        env->backend.on("PUT", "/business-orders/so-1/status", reply);
        env->backend.on("PUT", "/business-orders/so-1/verify-pin", reply);
        env->backend.on("POST", "/business-orders/so-1/respond-extension", reply);
    }
};

TRADVALE_TEST_MAIN(TestBusinessOrdersApi)
#include "tst_business_orders_api.moc"
