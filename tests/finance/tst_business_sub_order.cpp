/*
 * Opens the sub-order page through the navigator against a scripted backend, then checks the
 * requests it recorded, the notices shown and the maps handed to the view. Tests that need a
 * record register replies with serveDetail, call openDetail and wait on request counts or the
 * loading flag, because opening returns before the replies arrive. Others pass a hand-built map to
 * the static viewOf, disputeBanner or describeReply and need no page. The environment is rebuilt
 * around each run, so counts and notices start from nothing and can be compared with exact
 * numbers.
 */
#include "BusinessOrdersFixture.h"

#include "finance/BusinessOrderText.h"
#include "finance/BusinessOrdersController.h"
#include "finance/BusinessSubOrderDetailController.h"
#include "finance/FinanceRouteNames.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The business sub-order: what opening it sends, what it shows of a record,
// what every outcome of an action says, and where its actions lead.
class TestBusinessOrderScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

    // Returns as soon as the page is pushed, while its first requests are still out. The cast
    // gives null when the current controller is of another type, so a caller can tell a wrong
    // route from a slow load.
    BusinessSubOrderDetailController *openDetail(const QVariantMap &arguments)
    {
        Navigator::instance().push(QString::fromLatin1(FinanceRoutes::businessSubOrderDetail), arguments);
        return qobject_cast<BusinessSubOrderDetailController *>(Navigator::instance().currentController());
    }

    // The paths are fixed to so-1, so the page has to be opened with that id. A second call
    // replaces the record for later requests, which escalation uses to give the dispute an id
    // halfway through.
    void serveDetail(const QJsonObject &subOrder)
    {
        env->backend.on("GET", "/business-orders/so-1", FakeReply::json(ok(subOrder)));
        env->backend.on("GET", "/business-orders/so-1/timeline",
                        FakeReply::json(ok(QJsonArray{QJsonObject{{"event_type", "PAID"}}})));
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls this before each data row as well as before each plain test, so one row's
        // requests and notices cannot leak into the next.
        env = signedInScreens();
    }
    // QtTest runs this even when a check has failed, so the environment is gone before the next
    // init builds another.
    void cleanup() { env.reset(); }

    // The sub-order's confirming actions: the notice of each outcome, and a
    // reload of the sub-order and its timeline only after a success.
    void actionOutcomes_data()
    {
        // QtTest needs the columns to exist before the first row is added.
        addActionOutcomeColumns();
        // The first text is the tag actionOutcomes compares to pick the call; the others are the
        // wording expected for the different outcomes.
        const ActionTexts actions[] = {
            {"detail pin", "Delivery PIN verified", "Failed to verify PIN", "An error occurred while verifying PIN"},
            {"detail extension", "Extension response recorded", "Failed to respond to extension",
             "An error occurred while responding"},
        };
        for (const ActionTexts &a : actions)
            addActionOutcomeRows(a);
    }

    // Runs one action on a loaded page and tells from the request counts whether it reloaded.
    void actionOutcomes()
    {
        QFETCH(QString, action);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        // The rows carry no success flag; the expected notice starting with "Success" serves as
        // one and decides the counts below.
        const bool succeeds = notice.startsWith("Success");
        serveDetail({{"id", "so-1"}, {"status", "SHIPPED"}, {"active_dispute", QJsonObject{{"id", "d-1"}}}});
        // Both endpoints get the row's reply, so the setup does not depend on which action the row
        // names.
        env->backend.on("PUT", "/business-orders/so-1/verify-pin", reply);
        env->backend.on("POST", "/business-orders/so-1/respond-extension", reply);

        {
            auto *detail = openDetail({{"subOrderId", "so-1"}});
            QVERIFY(detail);
            QTRY_VERIFY(!detail->isLoading());
            // Opening asks for the timeline twice. Both requests must be in before the action
            // runs, or a late one would be counted as a reload.
            QTRY_COMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), 2);
            if (action == "detail pin")
                syncAwait(detail->verifyDeliveryPin("0123"));
            else
                syncAwait(detail->respondToExtension(true));
            // Opening costs one detail and two timeline requests. A success repeats that, giving 2
            // and 4; a failure leaves 1 and 2.
            QCOMPARE(env->backend.count("GET", "/business-orders/so-1"), succeeds ? 2 : 1);
            QCOMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), succeeds ? 4 : 2);
            // The loading flag has to come down after a failure too, or the page would stay busy.
            QVERIFY(!detail->isLoading());
        }
        // value(0) yields an empty string when there is no notice, so a silent action fails the
        // comparison instead of reading past the end. The size check then rules out a second
        // notice, including one from opening.
        QCOMPARE(env->notices.value(0), notice);
        QCOMPARE(env->notices.size(), 1);
    }

    // The delivered box counts down only to a release time the record carries.
    void deliveredBoxCountdown()
    {
        // Without updated_at there is nothing to count from, and the release time reads as an
        // invalid date rather than as now.
        QVERIFY(!BusinessSubOrderDetailController::viewOf({{"status", "DELIVERED"}}).value("release").toDateTime().isValid());
        const QVariantMap view = BusinessSubOrderDetailController::viewOf({{"status", "DELIVERED"}, {"updated_at", "2026-03-01T00:00:00Z"}});
        QVERIFY(view.value("delivered").toBool());
        // The release falls three days after updated_at: midnight UTC on 1 March gives midnight
        // UTC on 4 March.
        QCOMPARE(view.value("release").toDateTime(), utc("2026-03-04T00:00:00Z"));
        QCOMPARE(view.value("deadline_title").toString(), QStringLiteral("Auto Fund Release Countdown"));
    }

    void detailOpeningSendsOneDetailAndTwoTimelines()
    {
        serveDetail({{"id", "so-1"}, {"status", "PAID"}});
        auto *detail = openDetail({{"subOrderId", "so-1"}});
        QVERIFY(detail);
        // The flag is already up when the push returns, before the event loop has delivered a
        // reply.
        QVERIFY(detail->isLoading());
        QTRY_COMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), 2);
        QCOMPARE(env->backend.count("GET", "/business-orders/so-1"), 1);
        // The server has the second request; its answer is still on its way.
        QTRY_VERIFY(!detail->isLoading());
        // Both timeline replies hold the same single event, so a size of 1 shows that the second
        // answer is not appended to the first.
        QCOMPARE(detail->timeline().size(), 1);
        // The record has only an id and a status. The title stops after the sign, so the id is not
        // used in place of a missing order number.
        QCOMPARE(detail->view().value("title").toString(), QStringLiteral("Order #"));
    }

    // Without a subOrderId the page stays idle with an empty view, and an action called on it has
    // to end without a request as well.
    void detailWithoutIdSaysSoAndSendsNothing()
    {
        auto *detail = openDetail({});
        QVERIFY(detail);
        QVERIFY(!detail->isLoading());
        QVERIFY(detail->view().isEmpty());
        syncAwait(detail->respondToExtension(true));
        // A request that was started late gets time to reach the backend before the count of zero
        // is trusted.
        QTest::qWait(50);
        QCOMPARE(env->backend.requests().size(), 0);
    }

    // Each expected row is the label and the formatted amount joined by a space. Fees are minor
    // units, so 10 reads as ₦0.10.
    void detailTotalsAndItems_data()
    {
        QTest::addColumn<QVariantMap>("fees");
        QTest::addColumn<QStringList>("rows");
        // A fee of zero gets no row, while the subtotal stays.
        QTest::newRow("no fees") << QVariantMap{{"transaction_fee", 0}, {"service_vat", 0}} << QStringList{"Subtotal ₦15.00"};
        // QVariantMap sorts its keys, which would put the business VAT first. The expected order
        // is therefore one viewOf sets itself, and the five different amounts reveal a label
        // paired with the wrong fee.
        QTest::newRow("every fee, in order")
            << QVariantMap{{"service_vat", 5}, {"service_fee", 40}, {"payment_gateway_fee", 30}, {"business_vat", 20}, {"transaction_fee", 10}}
            << QStringList{"Subtotal ₦15.00",      "Transaction Fee ₦0.10", "Business VAT ₦0.20",
                           "Payment Fee ₦0.30",    "Service Fee ₦0.40",     "Service VAT ₦0.05"};
        // Only the fee of 1 survives, written as ₦0.01; the -40 is neither shown nor turned into a
        // discount.
        QTest::newRow("negative fee left out") << QVariantMap{{"service_fee", -40}, {"business_vat", 1}}
                                               << QStringList{"Subtotal ₦15.00", "Business VAT ₦0.01"};
    }

    void detailTotalsAndItems()
    {
        QFETCH(QVariantMap, fees);
        QFETCH(QStringList, rows);
        QVariantMap record = fees;
        // The total of 150 is smaller than the subtotal of 1500, so the ₦1.50 expected below can
        // only come from total_amount and not from adding up the rows.
        record.insert(QVariantMap{{"status", "SHIPPED"}, {"subtotal", 1500}, {"total_amount", 150},
                       {"items", QVariantList{QVariantMap{{"unit_price", 150}, {"total_price", 300}, {"quantity", 2}}}}});
        const QVariantMap view = BusinessSubOrderDetailController::viewOf(record);
        QStringList shown;
        for (const QVariant &row : view.value("totals").toList())
            shown << row.toMap().value("label").toString() + ' ' + row.toMap().value("amount").toString();
        QCOMPARE(shown, rows);
        QCOMPARE(view.value("total").toString(), QStringLiteral("₦1.50"));
        // Item prices are minor units too.
        const QVariantMap item = view.value("items").toList().value(0).toMap();
        // The item has no name, so the placeholder is shown instead of a blank line.
        QCOMPARE(item.value("name").toString(), QStringLiteral("Unknown Item"));
        QCOMPARE(item.value("quantity").toString(), QStringLiteral("Qty: 2"));
        QCOMPARE(item.value("unit").toString(), QStringLiteral("₦1.50 each"));
        QCOMPARE(item.value("total").toString(), QStringLiteral("₦3.00"));
        // A shipped order accepts the delivery PIN. Messaging is off for this record, which names
        // no buyer; chatWithTheBuyer has the same status with a user_id and expects it on.
        QVERIFY(view.value("can_verify_pin").toBool());
        QVERIFY(!view.value("can_message").toBool());
    }

    // An empty button or countdown label means the banner offers none. A missing key also reads as
    // an empty string, so both forms pass.
    void disputeBanner_data()
    {
        QTest::addColumn<QVariantMap>("dispute");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("countdownLabel");
        const QString deadline = "2026-06-01T00:00:00Z";
        QTest::newRow("seller opened, buyer to answer")
            << QVariantMap{{"current_turn", "WAITING_RESPONDENT"}, {"initiator", "SELLER"}, {"deadline", deadline}}
            << "PAID" << "Awaiting Buyer Response" << "" << "Time left for buyer to respond";
        QTest::newRow("buyer opened, seller to answer")
            << QVariantMap{{"current_turn", "WAITING_RESPONDENT"}, {"initiator", "BUYER"}, {"deadline", deadline}}
            << "SHIPPED" << "Response Required" << "Submit Evidence" << "Time left to submit response";
        // With no deadline in the dispute there is no countdown, although the seller still has to
        // answer.
        QTest::newRow("no initiator counts as the buyer")
            << QVariantMap{{"current_turn", "WAITING_RESPONDENT"}} << "SHIPPED" << "Response Required" << "Submit Evidence" << "";
        QTest::newRow("AI reviewing") << QVariantMap{{"current_turn", "AI_ANALYSIS"}} << "SHIPPED" << "AI Reviewing Case" << ""
                                      << "";
        // After a decision the countdown runs to escalation_deadline, not to the deadline used
        // while an answer is awaited.
        QTest::newRow("seller won") << QVariantMap{{"current_turn", "DISPUTE_SELLER_WON"}, {"escalation_deadline", deadline}}
                                    << "SHIPPED" << "Dispute Won (AI Resolution)" << "" << "Buyer appeal window closes in";
        // "later" is not a date. The countdown and its label drop out, but the title and the
        // escalate button must remain.
        QTest::newRow("buyer won") << QVariantMap{{"current_turn", "DISPUTE_BUYER_WON"}, {"escalation_deadline", "later"}}
                                   << "SHIPPED" << "Dispute Lost (AI Resolution)" << "Escalate to Human Review" << "";
        QTest::newRow("escalated") << QVariantMap{{"current_turn", "HUMAN_ESCALATED"}} << "SHIPPED"
                                   << "Escalated to Human Support" << "" << "";
        // This row and the next two hold the same dispute and differ only in the order's status:
        // re-opening is offered for DELIVERED, not for COMPLETED or CANCELLED.
        QTest::newRow("closed by admin, delivered")
            << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "NONE"}} << "DELIVERED" << "Dispute Closed by Admin"
            << "Re-open Dispute" << "";
        QTest::newRow("closed by admin, completed")
            << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "NONE"}} << "COMPLETED" << "Dispute Closed by Admin" << ""
            << "";
        QTest::newRow("closed by admin, cancelled")
            << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "NONE"}} << "CANCELLED" << "Dispute Closed by Admin" << ""
            << "";
        QTest::newRow("resolved for the buyer") << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "BUYER"}} << "SHIPPED"
                                                << "Dispute Resolved" << "" << "";
        // A stage the controller does not know still gets a general title, and no button that
        // could start a wrong action.
        QTest::newRow("unknown stage") << QVariantMap{{"current_turn", "SOMETHING"}} << "SHIPPED" << "Dispute Active" << ""
                                       << "";
    }

    void disputeBanner()
    {
        QFETCH(QVariantMap, dispute);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, countdownLabel);
        const QVariantMap banner = BusinessSubOrderDetailController::disputeBanner(dispute, status);
        QCOMPARE(banner.value("title").toString(), title);
        QCOMPARE(banner.value("button").toString(), button);
        QCOMPARE(banner.value("countdown_label").toString(), countdownLabel);
        // Label and time have to appear together: a label without a valid time would have nothing
        // to count, and a time without a label would go unexplained.
        QCOMPARE(banner.value("countdown").toDateTime().isValid(), !countdownLabel.isEmpty());
        if (dispute.value("winner") == "BUYER")
            QCOMPARE(banner.value("text").toString(), QStringLiteral("Resolution: Resolved in favor of BUYER."));
    }

    void extensionBox()
    {
        // The status carries a suffix and still counts as pending. No number of days is given, so
        // the title falls back to 7.
        QVariantMap record{{"status", "PAID"}, {"extension_status", "PENDING_2"}};
        QVariantMap view = BusinessSubOrderDetailController::viewOf(record);
        QVERIFY(view.value("extension_pending").toBool());
        QCOMPARE(view.value("extension_title").toString(), QStringLiteral("Delivery Extension Requested (7 Days)"));
        record["requested_extension_days"] = 3;
        record["extension_status"] = "ACCEPTED";
        view = BusinessSubOrderDetailController::viewOf(record);
        QVERIFY(!view.value("extension_pending").toBool());
        // The text is filled in with the 3 days even though the request is already accepted.
        // Whether to show the box must be decided by extension_pending, not by the text being
        // present.
        QCOMPARE(view.value("extension_text").toString(),
                 QStringLiteral("The buyer requested to extend the delivery deadline by 3 days. You can accept or decline "
                                "this request."));
    }

    // The evidence page reloads the sub-order only when it reports evidence
    // accepted; leaving it otherwise changes nothing.
    void disputeEvidencePageResult()
    {
        serveDetail({{"id", "so-1"}, {"status", "SHIPPED"}, {"active_dispute", QJsonObject{{"id", "d-9"}}}});
        auto *detail = openDetail({{"subOrderId", "so-1"}});
        QTRY_COMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), 2);
        detail->disputeAction("respond");
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::disputeInitiation));
        // The dispute id comes from the record's active_dispute, and the sub-order id travels with
        // it.
        QCOMPARE(Navigator::instance().argumentsStack().last().toMap(),
                 (QVariantMap{{"dispute_id", "d-9"}, {"sub_order_id", "so-1"}}));
        // Going back without a result must not reload. The short wait lets an unwanted request
        // show up before the count is compared.
        Navigator::instance().pop();
        QTest::qWait(50);
        QCOMPARE(env->backend.count("GET", "/business-orders/so-1"), 1);
        detail->disputeAction("reopen");
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::disputeInitiation));
        // Popping with true is how the page reports accepted evidence. The reload adds two
        // timeline requests to the first two, hence 4, and one detail request, hence 2.
        Navigator::instance().pop(true);
        QTRY_COMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), 4);
        QCOMPARE(env->backend.count("GET", "/business-orders/so-1"), 2);
    }

    // The escalation shows its own text, never the reply's, and reloads only
    // after a success; a sub-order without a dispute id sends nothing.
    void escalation_data()
    {
        QTest::addColumn<QVariantMap>("reply"); // empty: the request raises
        QTest::addColumn<QString>("notice");
        // The reply's message "Escalated" must not appear; a success has fixed wording.
        QTest::newRow("accepted") << QVariantMap{{"status", "success"}, {"message", "Escalated"}}
                                  << "Success / Dispute escalated to human support.";
        QTest::newRow("refused") << QVariantMap{{"status", "error"}} << "Error / Failed to escalate.";
        // A refusal that brings a message shows it; the fixed text of the row above is used only
        // without one.
        QTest::newRow("refused with message") << QVariantMap{{"status", "error"}, {"message", "Too late"}} << "Error / Too late";
        QTest::newRow("unsent") << QVariantMap{} << "Error / An error occurred during escalation.";
    }

    void escalation()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, notice);
        env->backend.on("POST", "/disputes/d-1/escalate",
                        reply.isEmpty() ? FakeReply::dropped() : FakeReply::json(QJsonObject::fromVariantMap(reply)));
        // Collects the dispute ids from the escalation paths: in "/disputes/d-1/escalate" section
        // 2 is "d-1". Looking at every escalation rather than one path also catches a request sent
        // with an empty id.
        const auto escalated = [this] {
            QStringList ids;
            for (const RecordedRequest &request : env->backend.requests())
                if (request.method == "POST" && request.path.endsWith("/escalate"))
                    ids << request.path.section('/', 2, 2);
            // Qt itself may send a request again once when the connection drops.
            ids.removeDuplicates();
            return ids;
        };
        // This dispute has a stage but no id, so escalating has no address to go to.
        serveDetail({{"id", "so-1"}, {"status", "DELIVERED"}, {"active_dispute", QJsonObject{{"current_turn", "DISPUTE_BUYER_WON"}}}});
        auto *detail = openDetail({{"subOrderId", "so-1"}});
        QTRY_COMPARE(env->backend.count("GET", "/business-orders/so-1/timeline"), 2);
        detail->disputeAction("escalate");
        QTest::qWait(20);
        QVERIFY(escalated().isEmpty());

        // The record now has a dispute id, but the page learns of it only through the explicit
        // fetchDetail.
        serveDetail({{"id", "so-1"}, {"status", "DELIVERED"}, {"active_dispute", QJsonObject{{"id", "d-1"}}}});
        syncAwait(detail->fetchDetail());
        syncAwait(detail->escalateDispute());
        QCOMPARE(escalated(), QStringList{"d-1"});
        // Comparing the whole list also shows that the earlier attempt without an id gave no
        // notice.
        QCOMPARE(env->notices, QStringList{notice});
        // Opening and fetchDetail make two requests; a success adds the third.
        QCOMPARE(env->backend.count("GET", "/business-orders/so-1"), notice.startsWith("Success") ? 3 : 2);
        QVERIFY(!detail->isLoading());
    }

    void chatWithTheBuyer()
    {
        QJsonObject reply{{"status", "error"}, {"message", "x"}};
        // The handler holds a reference to the local reply, so assigning to it later changes the
        // next answer without registering again. The variable must outlive every request that can
        // reach the handler.
        env->backend.on("POST", "/chat/initiate", [&reply](const RecordedRequest &) { return FakeReply::json(reply); });
        const auto users = [this] {
            QStringList ids;
            for (const RecordedRequest &request : env->backend.requests("POST", "/chat/initiate"))
                ids << request.json().toObject().value("user_id").toString();
            return ids;
        };
        serveDetail({{"id", "so-1"}, {"status", "SHIPPED"}, {"user_id", "u-7"}, {"customer_name", "Ada"}});
        auto *detail = openDetail({{"subOrderId", "so-1"}});
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(detail->view().value("can_message").toBool());
        detail->messageCustomer();
        // A refused chat puts the whole reply into the notice, in the notation
        // replyWrittenOutForPeople checks.
        QTRY_COMPARE(env->notices, QStringList{"Error / Failed to start chat {status: error, message: x}"});
        QCOMPARE(users(), QStringList{"u-7"});
        // The page must be free again after the failure, since the same call is repeated below.
        QVERIFY(!detail->isLoading());

        reply = {{"status", "success"}, {"data", QJsonObject{{"id", "conv-3"}}}};
        detail->messageCustomer();
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::chatDetail));
        // The conversation id is taken from the new reply, while the title is the customer name of
        // the record loaded earlier.
        QCOMPARE(Navigator::instance().argumentsStack().last().toMap(),
                 (QVariantMap{{"conversation_id", "conv-3"}, {"title", "Ada"}, {"is_business", true}}));
    }

    void replyWrittenOutForPeople()
    {
        // The map itself is sorted as data, message, status, so the expected order is set by
        // describeReply. Nested maps and lists are written out too, text goes without quotes, and
        // an empty value becomes null.
        QCOMPARE(BusinessSubOrderDetailController::describeReply(
                     QVariantMap{{"message", "x"}, {"status", "error"}, {"data", QVariantMap{{"ids", QVariantList{1, "a"}}, {"n", QVariant()}}}}),
                 QStringLiteral("{status: error, message: x, data: {ids: [1, a], n: null}}"));
    }
};

// Q_OBJECT is used in a source file here, so the generated moc code is included after the class,
// where it can see the full definition.
TRADVALE_TEST_MAIN(TestBusinessOrderScreens)
#include "tst_business_sub_order.moc"
