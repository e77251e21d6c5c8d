/*
 * Checks the staff API calls against a fake backend: what each operation sends and what map its
 * answer becomes. Tables name an operation by a short key, which call() turns into the real
 * coroutine and pathOf() into the path to fake, so the two must stay in step. An answer with an
 * HTTP status yields a map even when it is an error, while a request that gets no answer throws.
 * The environment is rebuilt and a user signed in for each row.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/StaffApi.h"
#include "net/Http.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Q_DECLARE_METATYPE(FakeReply)

namespace {

// The key is taken by value so that it lives in the coroutine frame; a reference could dangle once
// the task is suspended.
QCoro::Task<QVariantMap> call(QString operation)
{
    if (operation == QLatin1String("reps"))
        co_return co_await StaffApi::getSalesReps();
    if (operation == QLatin1String("otp"))
        co_return co_await StaffApi::requestPayoutOtp(QStringLiteral("st-1"));
    if (operation == QLatin1String("confirm"))
        co_return co_await StaffApi::confirmPayout(QStringLiteral("st-1"), QStringLiteral("123456"), QStringLiteral("wallet"));
    // Any key not matched above ends up here, "permit" included. A new operation needs its own
    // branch both here and in pathOf(), or it would silently test the permit call.
    co_return co_await StaffApi::generatePermitCode(QStringLiteral("st-1"));
}

// Paths as the backend receives them.
QString pathOf(const QString &operation)
{
    if (operation == QLatin1String("reps"))
        return QStringLiteral("/staff/sales-reps");
    if (operation == QLatin1String("otp"))
        return QStringLiteral("/staff/st-1/payout/request-otp");
    if (operation == QLatin1String("confirm"))
        return QStringLiteral("/staff/st-1/payout/confirm");
    return QStringLiteral("/staff/st-1/permit-code");
}

} // namespace

class TestStaffApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        // Signing in needs the environment to exist already. The bearer header checked in
        // requestShapes() relies on this session.
        signInTestUser();
    }
    void cleanup() { env.reset(); }

    // Every reply shape the family can meet, through one operation.
    void processResponse_data()
    {
        // A 2xx object passes through untouched, and other 2xx JSON is wrapped as "data" with a
        // success status. An error status with an object body becomes an error map; whatever is
        // left gets the generic message.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap unexpected{{"status", "error"}, {"message", "An unexpected error occurred."}};
        QTest::newRow("2xx object as is") << FakeReply::json(QJsonObject{{"status", "success"}, {"code", "482913"}}, 201)
                                          << QVariantMap{{"status", "success"}, {"code", "482913"}};
        // No status is added, so callers cannot count on that key being present.
        QTest::newRow("2xx object without status") << FakeReply::json(QJsonObject{{"code", "1"}})
                                                   << QVariantMap{{"code", "1"}};
        QTest::newRow("2xx list wrapped") << FakeReply::json(QJsonArray{1, 2})
                                          << QVariantMap{{"status", "success"}, {"data", QVariantList{1, 2}}};
        // The quotes belong to the body, making it a valid JSON string rather than plain text.
        QTest::newRow("2xx text wrapped") << FakeReply::raw("\"ok\"", 200, "application/json")
                                          << QVariantMap{{"status", "success"}, {"data", "ok"}};
        QTest::newRow("error with message") << FakeReply::json(QJsonObject{{"message", "Invalid permit"}}, 400)
                                            << QVariantMap{{"status", "error"}, {"message", "Invalid permit"}};
        QTest::newRow("500 empty object") << FakeReply::json(QJsonObject{}, 500)
                                          << QVariantMap{{"status", "error"}, {"message", "Request failed with status 500"}};
        // The HTTP status outranks the body: a 409 claiming success still becomes an error, with
        // the message built from the number.
        QTest::newRow("error status with success body")
            << FakeReply::json(QJsonObject{{"status", "success"}}, 409)
            << QVariantMap{{"status", "error"}, {"message", "Request failed with status 409"}};
        // A list is wrapped only on a 2xx; with an error status it counts as unreadable.
        QTest::newRow("error list") << FakeReply::json(QJsonArray{1}, 500) << unexpected;
        QTest::newRow("2xx html") << FakeReply::raw("<html>", 200) << unexpected;
        QTest::newRow("error html") << FakeReply::raw("<html>Bad gateway</html>", 502) << unexpected;
        // An empty body is not valid JSON, so even a 204 is reported as an error.
        QTest::newRow("2xx empty") << FakeReply::raw("", 204) << unexpected;
    }

    void processResponse()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QVariantMap, expected);
        env->backend.on("POST", pathOf("permit"), reply);
        const QVariantMap map = syncAwait(StaffApi::generatePermitCode(QStringLiteral("st-1")));
        QCOMPARE(map, expected);
        // Checks both directions: isUnreadable() must be true for the generic message and false
        // for every other row, including ordinary errors.
        QCOMPARE(StaffApi::isUnreadable(map), expected.value("message") == "An unexpected error occurred.");
    }

    void errorPaths_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("raises");
        // Four operations with three failures each give twelve rows, named after the operation by
        // addRow's format string.
        for (const char *op : {"reps", "otp", "confirm", "permit"}) {
            // The sales representatives' list says one thing for any answer
            // but a 200.
            const bool reps = QByteArray(op) == "reps";
            QTest::addRow("%s refused with message", op)
                << op << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Not an admin"}}, 403)
                << (reps ? "Failed to load sales reps" : "Not an admin") << false;
            QTest::addRow("%s undecodable", op)
                << op << FakeReply::raw("<html>", 502)
                << (reps ? "Failed to load sales reps" : "An unexpected error occurred.") << false;
            // The empty message is only a filler, as the test returns after checking the
            // exception.
            QTest::addRow("%s not sent", op) << op << FakeReply::dropped() << "" << true;
        }
    }

    void errorPaths()
    {
        QFETCH(QString, operation);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, raises);
        env->backend.on(operation == "reps" ? "GET" : "POST", pathOf(operation), reply);
        if (raises) {
            // syncAwait() rethrows what the coroutine threw, so a lost connection reaches the
            // caller as NetworkError and not as an error map.
            QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(call(operation)));
            return;
        }
        const QVariantMap map = syncAwait(call(operation));
        QCOMPARE(map.value("status").toString(), QStringLiteral("error"));
        QCOMPARE(map.value("message").toString(), message);
    }

    // Method, path, token and exact body of each call.
    void requestShapes_data()
    {
        // An empty byte array stands for a request that must carry no body at all.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("reps") << "reps" << QByteArray();
        QTest::newRow("otp") << "otp" << QByteArray();
        QTest::newRow("confirm") << "confirm" << QByteArray(R"({"method":"wallet","otp":"123456"})");
        QTest::newRow("permit") << "permit" << QByteArray();
    }

    void requestShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        const QString method = operation == "reps" ? "GET" : "POST";
        env->backend.on(method, pathOf(operation), FakeReply::json(QJsonObject{{"status", "success"}}));
        QCOMPARE(syncAwait(call(operation)).value("status").toString(), QStringLiteral("success"));
        const QList<RecordedRequest> sent = env->backend.requests(method, pathOf(operation));
        // Exactly one request: a repeated send would fail here even if its answer were fine.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().header("authorization").startsWith("Bearer "));
        // An empty body is checked on the raw bytes. Others are compared as parsed JSON, so key
        // order and spacing do not matter.
        if (body.isEmpty())
            QVERIFY(sent.first().body.isEmpty());
        else
            QCOMPARE(QJsonDocument::fromJson(sent.first().body), QJsonDocument::fromJson(body));
    }
};

TRADVALE_TEST_MAIN(TestStaffApi)
#include "tst_staff_api.moc"
