/*
 * Drives the hub controller against a fake backend and checks the functions that turn an order
 * record into texts and deadlines. The controller tests route replies, call into the controller,
 * then read back its list and flags, the recorded requests and the notices gathered in the
 * environment. The card and deadline tests pass a plain record straight to a function and need no
 * reply. Because replies arrive later, the controller tests first wait for a request count or a
 * flag, and the order of those waits decides which situation is tested.
 */
#include "BusinessOrdersFixture.h"

#include "finance/BusinessOrderText.h"
#include "finance/BusinessOrdersController.h"
#include "finance/FinanceRouteNames.h"
#include "ui/Navigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The amount is in minor units: cardTexts shows 100 formatted as 1.00, so 150000 stands for
// 1,500.00.
QJsonObject summary(const QString &id, const QString &status)
{
    return {{"id", id}, {"order_num", "ORD-" + id}, {"status", status}, {"customer_name", "Ada"}, {"total_amount", 150000}};
}

} // namespace

// The orders hub: the tab it opens on, stale replies, the PIN entry, what
// each move says, and the texts and deadlines of a card.
class TestBusinessOrdersHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

private Q_SLOTS:
    // Runs before each data row, so notices and request counts start from zero and can be compared
    // as absolute numbers.
    void init()
    {
        env = signedInScreens();
    }
    void cleanup() { env.reset(); }

    // The hub opens on the paid sub-orders; a reply for a tab the user has
    // since left does not replace the list of the tab now chosen.
    void hubOpensOnPaidAndDropsStaleReplies()
    {
        // The id is built from the requested status, so the list itself tells which reply filled
        // it. PAID answers after 300 ms and the rest at once, so the older request finishes last.
        env->backend.on("GET", "/business-orders", [](const RecordedRequest &request) {
            const QString status = request.query.queryItemValue("status");
            FakeReply reply = FakeReply::json(ok(QJsonObject{{"items", QJsonArray{summary("so-" + status, status)}}}));
            reply.delayMs = status == QLatin1String("PAID") ? 300 : 0;
            return reply;
        });
        BusinessOrdersController hub;
        hub.init();
        QCOMPARE(hub.currentStatus(), QStringLiteral("PAID"));
        // The PAID request has to be at the backend before the tab changes; otherwise there might
        // be no late reply to drop.
        QTRY_COMPARE(env->backend.count("GET", "/business-orders"), 1);
        hub.setTab(QStringLiteral("SHIPPED"));
        hub.setTab(QStringLiteral("SHIPPED")); // the chosen chip again: nothing
        // The SHIPPED reply comes without delay, so the list fills while the PAID reply is still
        // on its way.
        QTRY_COMPARE(hub.orders()->count(), 1);
        QCOMPARE(hub.orders()->at(0).value("id").toString(), QStringLiteral("so-SHIPPED"));
        // 450 ms outlasts the 300 ms delay. Without this wait the checks below would pass even if
        // the late reply were about to overwrite the list.
        QTest::qWait(450); // the PAID reply has arrived by now
        // One request for PAID and one for SHIPPED; a third would mean that choosing the current
        // tab again had reloaded it.
        QCOMPARE(env->backend.count("GET", "/business-orders"), 2);
        QCOMPARE(env->backend.requests("GET", "/business-orders").first().query.queryItemValue("status"),
                 QStringLiteral("PAID"));
        QCOMPARE(hub.orders()->at(0).value("id").toString(), QStringLiteral("so-SHIPPED"));
        // The dropped reply must not leave the loading flag set, nor may the flag depend on that
        // reply being applied.
        QVERIFY(!hub.isLoading());

        // A refused load keeps what was shown, silently.
        env->backend.on("GET", "/business-orders", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "x"}}, 500));
        hub.refresh();
        QTRY_COMPARE(env->backend.count("GET", "/business-orders"), 3);
        // The request is counted before its reply has been handled, so the list is compared only
        // once the loading flag has fallen.
        QTRY_VERIFY(!hub.isLoading());
        QCOMPARE(hub.orders()->count(), 1);
        QVERIFY(env->notices.isEmpty());
    }

    void hubPinEntry_data()
    {
        QTest::addColumn<QString>("entry");
        // An empty value means the entry is refused and nothing may be sent; otherwise it is the
        // trimmed PIN expected in the body.
        QTest::addColumn<QString>("sent");
        QTest::newRow("three characters") << "123" << "";
        // The length is taken after trimming: "  12  " has six characters but leaves two, while "
        // 0123 " leaves four and passes.
        QTest::newRow("blanks do not count") << "  12  " << "";
        QTest::newRow("four with blanks around") << "  0123 " << "0123";
        QTest::newRow("five characters") << "12345" << "";
        QTest::newRow("letters: the backend judges") << "ab1c" << "ab1c";
    }

    void hubPinEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, sent);
        env->backend.on("GET", "/business-orders", FakeReply::json(ok(QJsonObject{{"items", QJsonArray{}}})));
        env->backend.on("PUT", "/business-orders/so-1/verify-pin", FakeReply::json(ok()));
        BusinessOrdersController hub;
        // submitPin answers at once whether the entry was accepted, before any reply. That is why
        // the accepted case still has to wait for its request further down.
        QCOMPARE(hub.submitPin("so-1", entry), !sent.isEmpty());
        if (sent.isEmpty()) {
            QCOMPARE(env->notices, QStringList{"Error / Please enter a valid 4-digit PIN"});
            // Proving that nothing was sent needs some time to pass, since a request started by
            // mistake would reach the backend only after the event loop has run.
            QTest::qWait(50);
            QCOMPARE(env->backend.count("PUT", "/business-orders/so-1/verify-pin"), 0);
            return;
        }
        QTRY_COMPARE(env->backend.count("PUT", "/business-orders/so-1/verify-pin"), 1);
        QCOMPARE(env->backend.requests("PUT", "/business-orders/so-1/verify-pin").first().json().toObject().value("pin"),
                 QJsonValue(sent));
    }

    // Both moves of the hub: the notice of each outcome, and a reload of the
    // tab only after a success.
    void actionOutcomes_data()
    {
        addActionOutcomeColumns();
        // The name in front selects the call in actionOutcomes, where anything but "hub ship" runs
        // the PIN check.
        const ActionTexts actions[] = {
            {"hub ship", "Status updated successfully", "Failed to update status", "An error occurred"},
            {"hub pin", "Delivery PIN verified successfully", "Failed to verify delivery PIN",
             "An error occurred during PIN verification"},
        };
        for (const ActionTexts &a : actions)
            addActionOutcomeRows(a);
    }

    void actionOutcomes()
    {
        QFETCH(QString, action);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        // The expected notice doubles as the expected result, so success rows must begin with
        // "Success".
        const bool succeeds = notice.startsWith("Success");
        env->backend.on("GET", "/business-orders", FakeReply::json(ok(QJsonObject{{"items", QJsonArray{}}})));
        env->backend.on("PUT", "/business-orders/so-1/status", reply);
        env->backend.on("PUT", "/business-orders/so-1/verify-pin", reply);

        {
            // The controller lives in its own block and is destroyed before the notices are
            // compared, so a notice given during its destruction would be counted too.
            BusinessOrdersController hub;
            const bool done = syncAwait(action == "hub ship" ? hub.updateStatus("so-1") : hub.verifyDeliveryPin("so-1", "0123"));
            QCOMPARE(done, succeeds);
            // init() is not called here, so the single GET can only be the reload after a success.
            // It is checked without waiting, which requires the reload to have been sent by the
            // time the action completes.
            QCOMPARE(env->backend.count("GET", "/business-orders"), succeeds ? 1 : 0);
            QVERIFY(!hub.isUpdating());
        }
        QCOMPARE(env->notices.value(0), notice);
        QCOMPARE(env->notices.size(), 1);
    }

    void cardTexts()
    {
        // The record lacks an order number, customer, date and currency, so this pins the fallback
        // texts: a missing currency gives naira, and 100 minor units become ₦1.00.
        const QVariantMap card = BusinessOrdersController::cardOf({{"id", "so-1"}, {"status", "PAID"}, {"total_amount", 100}});
        QCOMPARE(card.value("title").toString(), QStringLiteral("Order #"));
        QCOMPARE(card.value("customer").toString(), QStringLiteral("Customer: Unknown"));
        QCOMPARE(card.value("total").toString(), QStringLiteral("₦1.00"));
        QCOMPARE(card.value("action").toString(), QStringLiteral("Mark as In-Transit"));
        QCOMPARE(card.value("date").toString(), QStringLiteral("Date: "));
        const QVariantMap usd = BusinessOrdersController::cardOf(
            {{"status", "SHIPPED"}, {"total_amount", 250}, {"business_currency", "USD"}});
        QCOMPARE(usd.value("total").toString(), QStringLiteral("$2.50"));
        QCOMPARE(usd.value("action").toString(), QStringLiteral("Mark as Delivered"));
        // A shipped card has no countdown, and reading the value as a date gives an invalid
        // QDateTime.
        QVERIFY(!usd.value("countdown").toDateTime().isValid());
    }

    // When the funds of a delivered sub-order are released, and which card the
    // sub-order screen shows.
    void countdownTargets_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QDateTime>("release");
        QTest::addColumn<QString>("cardTitle");
        QTest::addColumn<QDateTime>("cardTarget");
        const QString release = "Auto Fund Release Countdown";
        const QString protection = "Delivery Protection Deadline";
        // An explicit release time wins over the delivery time, which would have given 4 January
        // instead of 4 March.
        QTest::newRow("release time exactly")
            << QVariantMap{{"status", "DELIVERED"}, {"auto_complete_at", "2026-03-04T10:00:00Z"},
                           {"delivered_at", "2026-01-01T00:00:00Z"}}
            << utc("2026-03-04T10:00:00Z") << release << utc("2026-03-04T10:00:00Z");
        // Delivery on 1 March at 08:30 plus three days gives 4 March at 08:30. The creation time
        // is ignored while a delivery time is present.
        QTest::newRow("delivered plus three days, no zone is UTC")
            << QVariantMap{{"status", "DELIVERED"}, {"delivered_at", "2026-03-01T08:30:00"}, {"created_at", "2026-01-01T00:00:00Z"}}
            << utc("2026-03-04T08:30:00Z") << release << utc("2026-03-04T08:30:00Z");
        // Midnight at +01:00 is 23:00 UTC on 28 February, and three days later is 23:00 UTC on 3
        // March.
        QTest::newRow("only created")
            << QVariantMap{{"status", "DELIVERED"}, {"created_at", "2026-03-01T00:00:00+01:00"}}
            << utc("2026-03-03T23:00:00Z") << release << utc("2026-03-03T23:00:00Z");
        QTest::newRow("no times: no countdown") << QVariantMap{{"status", "DELIVERED"}} << QDateTime() << "" << QDateTime();
        // A release time that cannot be parsed ends the search: it does not fall back to the
        // creation time, so no countdown is shown.
        QTest::newRow("release time not a time")
            << QVariantMap{{"status", "DELIVERED"}, {"auto_complete_at", "soon"}, {"created_at", "2026-03-01T00:00:00Z"}}
            << QDateTime() << "" << QDateTime();
        // The two results differ on purpose. The release target is still creation plus three days,
        // whatever the status, while the card counts to the protection time.
        QTest::newRow("shipped with protection")
            << QVariantMap{{"status", "SHIPPED"}, {"auto_confirm_at", "2026-05-01T12:00:00Z"}, {"created_at", "2026-04-01T00:00:00Z"}}
            << utc("2026-04-04T00:00:00Z") << protection << utc("2026-05-01T12:00:00Z");
        QTest::newRow("paid without protection")
            << QVariantMap{{"status", "PAID"}, {"created_at", "2026-04-01T00:00:00Z"}} << utc("2026-04-04T00:00:00Z") << ""
            << QDateTime();
        QTest::newRow("completed with protection time")
            << QVariantMap{{"status", "COMPLETED"}, {"auto_confirm_at", "2026-05-01T12:00:00Z"}} << QDateTime() << ""
            << QDateTime();
    }

    void countdownTargets()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QDateTime, release);
        QFETCH(QString, cardTitle);
        QFETCH(QDateTime, cardTarget);
        // A missing target is turned into an invalid QDateTime, which is how the rows write
        // "none"; the card below is unpacked in the same way.
        QCOMPARE(BusinessOrderText::fundReleaseTarget(record).value_or(QDateTime()), release);
        const auto card = BusinessOrderText::deadlineCard(record);
        QCOMPARE(card ? card->title : QString(), cardTitle);
        QCOMPARE(card ? card->target : QDateTime(), cardTarget);
        // The hub counts down only on delivered cards, the sub-order's
        // delivered box only to a release time the record carries.
        const bool delivered = record.value("status") == "DELIVERED";
        QCOMPARE(BusinessOrdersController::cardOf(record).value("countdown").toDateTime(), delivered ? release : QDateTime());
    }

};

TRADVALE_TEST_MAIN(TestBusinessOrdersHub)
#include "tst_business_orders_hub.moc"
