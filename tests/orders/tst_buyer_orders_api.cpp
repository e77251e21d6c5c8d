/*
 * Runs the buyer order calls against a fake backend and compares the requests sent and the maps or
 * lists returned. A table of operations feeds one data-driven test that puts eight calls through
 * the same series of replies; the other tests cover the status filter, the timeline and the
 * voucher wallets, which have rules of their own. init() builds a new environment and signs in
 * before each row, and cleanup() undoes both. The calls are coroutines, so syncAwait() drives each
 * to its end before its result is checked.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/BuyerOrdersApi.h"
#include "net/Http.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(FakeReply)

namespace {

// One row of the strict table. The call is stored as a function, not as a started task, because
// strictOperations() runs it five times, once per scripted reply.
struct Operation
{
    QString method;
    QString path;
    std::function<QCoro::Task<QVariantMap>()> call;
    // Expected in "message" when the reply body is not a JSON object, so that no parser text
    // reaches the caller.
    QString failure;
    QJsonObject body; // the exact body sent, for POSTs
};

// The arguments inside each lambda must agree with the path and body beside it:
// requestDeliveryExtension("s1", 3) has to produce a path containing s1 and the body {"days": 3}.
// The body of a GET row is not compared.
QList<std::pair<QString, Operation>> operations()
{
    return {
        {"orderDetail", {"GET", "/marketplace/my-orders/o1", [] { return BuyerOrdersApi::getOrderDetail("o1"); }, "Failed to load order detail", {}}},
        {"subOrders", {"GET", "/marketplace/my-sub-orders", [] { return BuyerOrdersApi::getMySubOrders(2, "SHIPPED"); }, "Failed to load sub-orders", {}}},
        {"confirm", {"POST", "/marketplace/my-sub-orders/s1/confirm-receipt", [] { return BuyerOrdersApi::confirmSubOrderReceipt("s1"); }, "Failed to confirm receipt", QJsonObject{}}},
        {"extension", {"POST", "/marketplace/my-sub-orders/s1/request-extension", [] { return BuyerOrdersApi::requestDeliveryExtension("s1", 3); }, "Failed to request extension", QJsonObject{{"days", 3}}}},
        {"review", {"POST", "/marketplace/my-sub-orders/s1/reviews", [] { return BuyerOrdersApi::submitListingReview("s1", "L1", 5, "Great"); }, "Failed to submit review", QJsonObject{{"listing_id", "L1"}, {"rating", 5}, {"comment", "Great"}}}},
        {"fees", {"POST", "/marketplace/checkout/calculate", [] { return BuyerOrdersApi::calculateCheckoutFees({{"items", 1}}); }, "Failed to calculate fees", QJsonObject{{"items", 1}}}},
        {"checkout", {"POST", "/marketplace/checkout", [] { return BuyerOrdersApi::checkout({{"items", 2}}); }, "Checkout failed", QJsonObject{{"items", 2}}}},
        {"verify", {"POST", "/payments/checkout/verify", [] { return BuyerOrdersApi::verifyCheckout("t1", "o1"); }, "Verification failed", QJsonObject{{"transaction_id", "t1"}, {"order_id", "o1"}}}},
    };
}

} // namespace

class TestBuyerOrdersApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        signInTestUser();
    }

    void cleanup()
    {
        // Reverse order of init(): the session is cleared while the environment it was made in
        // still exists.
        SessionManager::clearSession();
        env.reset();
    }

    // Per operation: request shape and token, a refusal handed on, a list
    // or an HTML page turned into the operation's own text, unsent raises.
    void strictOperations_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[name, op] : operations())
            QTest::newRow(qPrintable(name)) << name;
    }

    void strictOperations()
    {
        QFETCH(QString, name);
        Operation op;
        // Only the name travels as test data, so the operation is looked up again here. Names must
        // be unique, since the last match wins.
        for (const auto &[n, o] : operations())
            if (n == name)
                op = o;
        env->backend.on(op.method, op.path, FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 400));
        QCOMPARE(syncAwait(op.call()).value("message").toString(), QStringLiteral("No"));
        const RecordedRequest sent = env->backend.requests(op.method, op.path).value(0);
        // Both sides are booleans: "fees" must go out without a token, and the other seven must
        // carry one.
        QCOMPARE(sent.header("authorization").isEmpty(), name == QLatin1String("fees"));
        if (op.method == QLatin1String("POST"))
            QCOMPARE(sent.json().toObject(), op.body);
        // Readable JSON of the wrong type is treated like an HTML page, even with status 200.
        // Registering a path again has to replace its earlier reply for this loop to work.
        for (const FakeReply &reply : {FakeReply::json(QJsonArray{1}), FakeReply::raw("<html>", 502),
                                       FakeReply::raw("null", 200, "application/json")}) {
            env->backend.on(op.method, op.path, reply);
            const QVariantMap map = syncAwait(op.call());
            QCOMPARE(map.value("status").toString(), QStringLiteral("error"));
            QCOMPARE(map.value("message").toString(), op.failure);
        }
        env->backend.on(op.method, op.path, FakeReply::dropped());
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(op.call()));
    }

    void subOrderStatusFilter_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ALL") << "ALL" << "";
        QTest::newRow("all lower case") << "all" << "";
        QTest::newRow("a status") << "SHIPPED" << "SHIPPED";
        // Left unescaped, the ampersand would split the value into status=A and a second item B.
        QTest::newRow("encoded") << "A&B" << "A&B";
    }

    void subOrderStatusFilter()
    {
        QFETCH(QString, status);
        QFETCH(QString, sent);
        env->backend.on("GET", "/marketplace/my-sub-orders", FakeReply::json(QJsonObject{{"status", "success"}}));
        syncAwait(BuyerOrdersApi::getMySubOrders(3, status));
        const RecordedRequest r = env->backend.requests().last();
        QCOMPARE(r.query.queryItemValue("page"), QStringLiteral("3"));
        QCOMPARE(r.query.queryItemValue("limit"), QStringLiteral("20"));
        // For "", "ALL" and "all" the item must be absent, not sent empty.
        QCOMPARE(r.query.hasQueryItem("status"), !sent.isEmpty());
        // The default decoding would leave the ampersand as %26, so the full one is asked for.
        QCOMPARE(r.query.queryItemValue("status", QUrl::FullyDecoded), sent);
        QVERIFY(!r.query.hasQueryItem("B"));
    }

    // The list under "data" is returned directly. An HTTP 500 and an unsent request both give an
    // empty list, with no exception for the caller to catch.
    void timelineNeverFails()
    {
        env->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"step", "paid"}}}}}));
        QCOMPARE(syncAwait(BuyerOrdersApi::getSubOrderTimeline("s1")).size(), 1);
        env->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline", FakeReply::raw("<html>", 500));
        QVERIFY(syncAwait(BuyerOrdersApi::getSubOrderTimeline("s1")).isEmpty());
        env->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline", FakeReply::dropped());
        QVERIFY(syncAwait(BuyerOrdersApi::getSubOrderTimeline("s1")).isEmpty());
    }

    // A bare list counts as success here, unlike in the strict calls, but only with a good HTTP
    // status: the same body with 500 becomes an error.
    void wallets()
    {
        env->backend.on("GET", "/vouchers/wallets", FakeReply::json(QJsonArray{1}));
        QCOMPARE(syncAwait(BuyerOrdersApi::getVoucherWallets()).value("status").toString(), QStringLiteral("success"));
        env->backend.on("GET", "/vouchers/wallets", FakeReply::json(QJsonArray{1}, 500));
        QCOMPARE(syncAwait(BuyerOrdersApi::getVoucherWallets()).value("message").toString(),
                 QStringLiteral("Invalid response format"));
    }
};

TRADVALE_TEST_MAIN(TestBuyerOrdersApi)
#include "tst_buyer_orders_api.moc"
