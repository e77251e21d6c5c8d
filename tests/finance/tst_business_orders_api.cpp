#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "finance/BusinessOrdersApi.h"
#include "net/Http.h"
#include "net/SessionManager.h"
#include "sync/BusinessApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Q_DECLARE_METATYPE(FakeReply)

namespace {

// One call of the families the business home reads, as a map for comparing.
QCoro::Task<QVariantMap> call(QString operation)
{
    if (operation == QLatin1String("dashboard"))
        co_return co_await BusinessOrdersApi::getDashboardStats();
    if (operation == QLatin1String("memberships"))
        co_return (co_await BusinessApi::getMemberships()).toObject().toVariantMap();
    if (operation == QLatin1String("switch"))
        co_return (co_await BusinessApi::switchBusiness(QStringLiteral("b-1"))).toVariantMap();
    co_return (co_await BusinessApi::getCurrencies()).toVariantMap();
}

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
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        syncAwait(SessionManager::initSharedPrefrence());
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
    }
    void cleanup() { env.reset(); }

    void errorPaths_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("raises");
        const FakeReply refused = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No business"}}, 403);
        const FakeReply html = FakeReply::raw("<html>Bad gateway</html>", 502);
        const FakeReply empty = FakeReply::raw("", 204);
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
        env->backend.on(operation == "switch" ? "POST" : "GET", pathOf(operation), reply);
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(call(operation)));
            return;
        }
        const QVariantMap map = syncAwait(call(operation));
        QCOMPARE(map.value("status").toString(), status);
        QCOMPARE(map.value("message").toString(), message);
        QVERIFY(!map.contains("statusCode"));
    }

    void dashboardIsAnAuthenticatedGet()
    {
        env->backend.on("GET", "/business-orders/dashboard-stats",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"active_staff", 2}}}}));
        const QVariantMap map = syncAwait(BusinessOrdersApi::getDashboardStats());
        QCOMPARE(map.value("data").toMap().value("active_staff").toInt(), 2);
        const RecordedRequest request = env->backend.requests("GET", "/business-orders/dashboard-stats").value(0);
        QVERIFY(request.header("authorization").startsWith("Bearer "));
        QVERIFY(request.body.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestBusinessOrdersApi)
#include "tst_business_orders_api.moc"
