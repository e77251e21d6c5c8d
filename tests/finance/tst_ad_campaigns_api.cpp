/*
 * Checks what each AdCampaignsApi call sends and what it makes of the reply, with the backend
 * faked. The operations table gives each call a name, a method and a path; data rows carry the
 * name, operation() finds where to register the reply, and call() runs the matching function. A
 * name therefore has to be spelled the same in the table, in call() and in the rows. Replies that
 * arrive come back as a map with a status, even when they are refusals, while a request that
 * cannot be sent throws.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/AdCampaignsApi.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Lets a FakeReply be stored in a QVariant, which a test table column requires.
Q_DECLARE_METATYPE(FakeReply)

namespace {

struct Operation
{
    const char *name;
    const char *method;
    const char *path;
    // True for calls that fetch data; these accept a bare list as a reply, the others do not.
    bool read;
};

// The campaign id in the click path has to equal the one call() passes, or the registered reply
// would not match the request.
const Operation operations[] = {
        {"balance", "GET", "/ad-campaigns/balance", true},
        {"campaigns", "GET", "/ad-campaigns/", true},
        {"launch", "POST", "/ad-campaigns/", false},
        {"fund request", "POST", "/ad-campaigns/fund/request", false},
        {"fund verify", "POST", "/ad-campaigns/fund/verify", false},
        {"gateway initialize", "POST", "/ad-campaigns/fund/gateway/initialize", false},
        {"gateway verify", "POST", "/ad-campaigns/fund/gateway/verify", false},
        {"click", "POST", "/ad-campaigns/cmp-1/click", false},
};

const Operation &operation(const QString &name)
{
    for (const Operation &op : operations)
        if (name == QLatin1String(op.name))
            return op;
    // qFatal ends the program, so a misspelled name stops the run at once and no return value is
    // needed here.
    qFatal("unknown operation");
}

// The name is taken by value so that the coroutine keeps its own copy while suspended; a reference
// to the caller's string could dangle. The arguments used below reappear in the bodies expected by
// requestShapes_data.
QCoro::Task<QVariantMap> call(QString name)
{
    if (name == "balance")
        co_return co_await AdCampaignsApi::getAdCreditBalance();
    if (name == "campaigns")
        co_return co_await AdCampaignsApi::getCampaigns();
    if (name == "launch")
        co_return co_await AdCampaignsApi::launchCampaign(QStringLiteral("l-1"), 1029, 29, true);
    if (name == "fund request")
        co_return co_await AdCampaignsApi::requestFundingOtp(250);
    if (name == "fund verify")
        co_return co_await AdCampaignsApi::verifyFundingOtp(QStringLiteral("123456"));
    if (name == "gateway initialize")
        co_return co_await AdCampaignsApi::initializeGatewayFunding(1029);
    if (name == "gateway verify")
        co_return co_await AdCampaignsApi::verifyGatewayFunding(QStringLiteral("tx-9"));
    // Reached by every name not matched above, so a new operation needs its own branch before this
    // line or it would register a click.
    co_return co_await AdCampaignsApi::registerClick(QStringLiteral("cmp-1"));
}

} // namespace

class TestAdCampaignsApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    void init()
    {
        // The environment has to exist before the sign-in, and both are made anew for each row.
        env = std::make_unique<FakeAppEnvironment>();
        signInTestUser();
    }
    void cleanup() { env.reset(); }

    void errorPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("raises");
        const FakeReply refused = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Listing not yours"}}, 400);
        const FakeReply html = FakeReply::raw("<html>Bad gateway</html>", 502);
        const FakeReply list = FakeReply::json(QJsonArray{1, 2});
        // Eight operations with four replies each make 32 rows, and a new entry in the table is
        // covered without further work.
        for (const Operation &op : operations) {
            QTest::addRow("%s refused", op.name) << op.name << refused << "error" << "Listing not yours" << false;
            QTest::addRow("%s undecodable", op.name) << op.name << html << "error" << "Invalid response format" << false;
            // Reads take a bare list as their data; actions refuse it.
            QTest::addRow("%s bare list", op.name) << op.name << list << (op.read ? "success" : "error")
                                                 << (op.read ? "" : "Invalid response format") << false;
            // With no reply there is no status or message to compare, so those columns stay empty
            // and only the exception counts.
            QTest::addRow("%s not sent", op.name) << op.name << FakeReply::dropped() << "" << "" << true;
        }
    }

    void errorPaths()
    {
        QFETCH(QString, name);
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(bool, raises);
        const Operation &op = operation(name);
        env->backend.on(op.method, op.path, reply);
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(call(name)));
            return;
        }
        const QVariantMap map = syncAwait(call(name));
        QCOMPARE(map.value("status").toString(), status);
        QCOMPARE(map.value("message").toString(), message);
        // Only a bare list given to a fetching call gets here, and its two elements must arrive
        // under data.
        if (status == "success")
            QCOMPARE(map.value("data").toList().size(), 2);
    }

    // The exact bodies, key order included, and who carries a token.
    void requestShapes_data()
    {
        QTest::addColumn<QString>("name");
        // An empty value means that the request must go out without a body.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("authorized");
        QTest::newRow("launch") << "launch"
                                << QByteArray(R"({"listing_id":"l-1","daily_budget":1029,"bid_amount":29,"is_featured":true})")
                                << true;
        QTest::newRow("fund request") << "fund request" << QByteArray(R"({"amount_cents":250})") << true;
        QTest::newRow("fund verify") << "fund verify" << QByteArray(R"({"otp":"123456"})") << true;
        QTest::newRow("gateway initialize") << "gateway initialize" << QByteArray(R"({"amount_cents":1029})") << true;
        QTest::newRow("gateway verify") << "gateway verify" << QByteArray(R"({"transaction_id":"tx-9"})") << true;
        QTest::newRow("balance") << "balance" << QByteArray() << true;
        QTest::newRow("campaigns") << "campaigns" << QByteArray() << true;
        QTest::newRow("click") << "click" << QByteArray() << false;
    }

    void requestShapes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QFETCH(bool, authorized);
        const Operation &op = operation(name);
        env->backend.on(op.method, op.path, FakeReply::json(QJsonObject{{"status", "success"}}));
        syncAwait(call(name));
        const QList<RecordedRequest> sent = env->backend.requests(op.method, op.path);
        // Exactly one request: a repeated one would matter most for the calls that move money.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        // Only the presence of the header is checked, not the token in it.
        QCOMPARE(!sent.first().header("authorization").isEmpty(), authorized);
    }

    // The click is anonymous: it goes out for a signed-out user, and its
    // 401 signs nobody out.
    void clickWithoutSession()
    {
        // init() has signed a user in, so the session has to be dropped first.
        SessionManager::clearSession();
        env->backend.on("POST", "/ad-campaigns/cmp-1/click", FakeReply::json(QJsonObject{{"status", "error"}}, 401));
        const QVariantMap reply = syncAwait(AdCampaignsApi::registerClick(QStringLiteral("cmp-1")));
        // The 401 comes back as an ordinary error map and does not throw.
        QCOMPARE(reply.value("status").toString(), "error");
        const QList<RecordedRequest> all = env->backend.requests("POST", "/ad-campaigns/cmp-1/click");
        // A single request also shows that the 401 led to no second attempt.
        QCOMPARE(all.size(), 1);
        const RecordedRequest sent = all.first();
        QVERIFY(sent.header("authorization").isEmpty());
        // The content type is sent even though the click has an empty body.
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
    }
};

TRADVALE_TEST_MAIN(TestAdCampaignsApi)
#include "tst_ad_campaigns_api.moc"
