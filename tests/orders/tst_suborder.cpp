/*
 * Checks the buyer's sub-order detail screen at two levels. The table-driven tests feed plain maps
 * to the controller's static rules (countdown, action area, dispute stage, extension days) and
 * compare what comes back. The flow tests script the backend's replies first, then open the page
 * through the Navigator, act on its controller as the dialogs would, and wait for a notice, a
 * route or a changed record. All of them share one ScreenEnvironment, rebuilt around each test,
 * whose backend log and notices are the evidence the flows are judged by.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/OrdersRouteNames.h"
#include "orders/PaymentWebviewController.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

// QTest carries data columns by meta type, and both of these types are used as columns below.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The fixed UTC instant behind the countdown rows. The rows repeat it as text, so the expected
// targets never depend on the clock of the machine.
const QDateTime base = QDateTime::fromString("2026-03-10T10:00:00Z", Qt::ISODate);

} // namespace

// QtTest calls init() before and cleanup() after each test function, and again for each data row,
// so no route, notice or logged request carries over from one row to the next.
class TestSubOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

    // Pushes the detail page for the given record and reads its controller back from the top of
    // the navigator, so nothing else may be pushed in between. The check is a Q_ASSERT because
    // QVERIFY leaves with a bare return, which a method with a result cannot use.
    CustomerSubOrderDetailController *open(const QVariantMap &sub)
    {
        Navigator::instance().push(OrdersRoutes::customerSubOrderDetail, QVariantMap{{"sub_order", sub}, {"default_currency", "NGN"}});
        auto *c = qobject_cast<CustomerSubOrderDetailController *>(Navigator::instance().currentController());
        Q_ASSERT(c);
        return c;
    }

private Q_SLOTS:
    // The timeline reply is scripted here because opening a sub-order with the id s1 fetches it,
    // whichever flow is under test. The cart is pushed so that the detail page has another page
    // beneath it.
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        signInTestUser();
        env->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"event_type", "ORDER_PAID"}}}}}));
        Navigator::instance().push(OrdersRoutes::marketplaceCart);
    }

    // The session is cleared while the environment still stands; only then does the reset take
    // away the backend and the notices.
    void cleanup()
    {
        SessionManager::clearSession();
        env.reset();
    }

    // Each row gives a record, the instant the card counts down to and whether the buyer may still
    // extend. The status picks the rule first, then the dates supply the target.
    void countdownRule_data()
    {
        QTest::addColumn<QVariantMap>("sub");
        QTest::addColumn<QDateTime>("target"); // invalid: no card
        QTest::addColumn<bool>("canExtend");
        // 259200 seconds are three days, so release is 2026-03-13T10:00:00Z. It is the target of a
        // delivered record that names no release time of its own.
        const QDateTime release = base.addSecs(259200);
        // A release time in the record is taken as it stands, without the three days on top.
        QTest::newRow("delivered, release time") << QVariantMap{{"status", "DELIVERED"}, {"auto_complete_at", "2026-03-10T10:00:00Z"}} << base << false;
        // The delivery time has no zone and must be read as UTC: read as local time at UTC+1, it
        // would give a target one hour early. The 2020 creation date would put the target in
        // January 2020 if it were preferred to the delivery time.
        QTest::newRow("delivered, delivery time without zone is UTC") << QVariantMap{{"status", "DELIVERED"}, {"delivered_at", "2026-03-10T10:00:00"}, {"created_at", "2020-01-01T00:00:00Z"}} << release << false;
        QTest::newRow("delivered, updated before created") << QVariantMap{{"status", "DELIVERED"}, {"updated_at", "2026-03-10T10:00:00Z"}, {"created_at", "2020-01-01T00:00:00Z"}} << release << false;
        QTest::newRow("delivered, only created") << QVariantMap{{"status", "DELIVERED"}, {"created_at", "2026-03-10T10:00:00Z"}} << release << false;
        // A release time that is present but unreadable ends in no card; the readable delivery
        // time beside it is not used as a fallback.
        QTest::newRow("delivered, unreadable release time") << QVariantMap{{"status", "DELIVERED"}, {"auto_complete_at", "soon"}, {"delivered_at", "2026-03-10T10:00:00Z"}} << QDateTime() << false;
        QTest::newRow("delivered, nothing") << QVariantMap{{"status", "DELIVERED"}} << QDateTime() << false;
        // A missing extension_count means none used. The following rows show that one accepted
        // extension leaves room for another, that a count of 2 does not, and that a pending
        // request blocks a new one whatever the count.
        QTest::newRow("paid, none used") << QVariantMap{{"status", "PAID"}, {"auto_confirm_at", "2026-03-10T10:00:00Z"}} << base << true;
        QTest::newRow("shipped, accepted once") << QVariantMap{{"status", "SHIPPED"}, {"auto_confirm_at", "2026-03-10T10:00:00Z"}, {"extension_status", "ACCEPTED"}, {"extension_count", 1}} << base << true;
        QTest::newRow("shipped, two used") << QVariantMap{{"status", "SHIPPED"}, {"auto_confirm_at", "2026-03-10T10:00:00Z"}, {"extension_status", "REJECTED"}, {"extension_count", 2}} << base << false;
        QTest::newRow("shipped, pending") << QVariantMap{{"status", "SHIPPED"}, {"auto_confirm_at", "2026-03-10T10:00:00Z"}, {"extension_status", "PENDING"}} << base << false;
        QTest::newRow("paid, no deadline") << QVariantMap{{"status", "PAID"}} << QDateTime() << false;
        // The release time is readable here, yet a completed record gets no card: the status
        // decides before any date is looked at.
        QTest::newRow("completed") << QVariantMap{{"status", "COMPLETED"}, {"auto_complete_at", "2026-03-10T10:00:00Z"}} << QDateTime() << false;
    }

    // An invalid target in the table stands for an empty rule, and canExtend is then not compared.
    void countdownRule()
    {
        QFETCH(QVariantMap, sub);
        QFETCH(QDateTime, target);
        QFETCH(bool, canExtend);
        const auto rule = CustomerSubOrderDetailController::countdownRule(sub);
        QCOMPARE(rule.has_value(), target.isValid());
        if (rule) {
            // Compared as milliseconds since the epoch, so that only the instant counts and not
            // the zone it is expressed in.
            QCOMPARE(rule->target.toMSecsSinceEpoch(), target.toMSecsSinceEpoch());
            QCOMPARE(rule->canExtend, canExtend);
        }
    }

    void actionArea_data()
    {
        QTest::addColumn<QVariantMap>("sub");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("pendingBox");
        QTest::addColumn<QString>("area");
        // The same dispute is put on a pending and on a completed record: it replaces the payment
        // area on the first and shows nothing on the second.
        const QVariantMap dispute{{"id", "d1"}, {"current_turn", "AI_ANALYSIS"}};
        QTest::newRow("pending") << QVariantMap{{"status", "PENDING"}} << false << false << "payment";
        QTest::newRow("pending with dispute") << QVariantMap{{"status", "PENDING"}, {"active_dispute", dispute}} << false << false << "dispute";
        QTest::newRow("paid") << QVariantMap{{"status", "PAID"}} << true << false << "chatDispute";
        // The status carries a suffix and still counts as pending. Confirming receipt stays
        // possible meanwhile, and the next row shows that the box belongs to SHIPPED and not to
        // PAID.
        QTest::newRow("shipped, extension pending") << QVariantMap{{"status", "SHIPPED"}, {"extension_status", "PENDING_2"}} << true << true << "chatDispute";
        QTest::newRow("paid, extension pending shows no box") << QVariantMap{{"status", "PAID"}, {"extension_status", "PENDING"}} << true << false << "chatDispute";
        QTest::newRow("completed with dispute") << QVariantMap{{"status", "COMPLETED"}, {"active_dispute", dispute}} << false << false << "";
        QTest::newRow("cancelled") << QVariantMap{{"status", "CANCELLED"}} << false << false << "";
        // Without a status the area falls back to chat and dispute, but confirming is not offered.
        QTest::newRow("no status") << QVariantMap{{"id", "x"}} << false << false << "chatDispute";
    }

    // An absent key in the view reads as false or as empty text, so it is the rows expecting true
    // or a named area that pin the keys down.
    void actionArea()
    {
        QFETCH(QVariantMap, sub);
        QFETCH(bool, confirm);
        QFETCH(bool, pendingBox);
        QFETCH(QString, area);
        const QVariantMap view = CustomerSubOrderDetailController::describe(sub, "NGN");
        QCOMPARE(view.value("showConfirm").toBool(), confirm);
        QCOMPARE(view.value("showExtensionPending").toBool(), pendingBox);
        QCOMPARE(view.value("area").toString(), area);
    }

    void disputeStages_data()
    {
        QTest::addColumn<QVariantMap>("dispute");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("countdown");
        // WAITING_RESPONDENT reads differently by initiator: the buyer who opened the dispute
        // waits, while the buyer facing a seller's dispute has to answer.
        QTest::newRow("buyer waits") << QVariantMap{{"current_turn", "WAITING_RESPONDENT"}, {"initiator", "BUYER"}, {"deadline", "2026-03-12T10:00:00Z"}}
                                     << "Awaiting Seller Response" << "" << "Time left for seller to respond";
        // An unreadable deadline costs only the countdown label; the title and the control for
        // evidence remain.
        QTest::newRow("buyer must answer, bad deadline") << QVariantMap{{"current_turn", "WAITING_RESPONDENT"}, {"initiator", "SELLER"}, {"deadline", "later"}}
                                                        << "Response Required" << "submitEvidence" << "";
        // The appeal window is counted from escalation_deadline, not from the deadline used while
        // a response is awaited.
        QTest::newRow("lost") << QVariantMap{{"current_turn", "DISPUTE_SELLER_WON"}, {"escalation_deadline", "2026-03-12T10:00:00Z"}}
                              << "Dispute Lost (AI Resolution)" << "escalate" << "Appeal window closes in";
        // RESOLVED splits on the winner: NONE can be reopened, whereas a named winner leaves no
        // control.
        QTest::newRow("closed by admin") << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "NONE"}} << "Dispute Closed by Admin" << "reopen" << "";
        QTest::newRow("resolved") << QVariantMap{{"current_turn", "RESOLVED"}, {"winner", "BUYER"}} << "Dispute Resolved" << "" << "";
        // A stage the controller does not know still gets a neutral title, with no control and no
        // countdown.
        QTest::newRow("unknown") << QVariantMap{{"current_turn", "NEW_STAGE"}} << "Dispute Active" << "" << "";
    }

    void disputeStages()
    {
        QFETCH(QVariantMap, dispute);
        QFETCH(QString, title);
        QFETCH(QString, control);
        QFETCH(QString, countdown);
        const QVariantMap stage = CustomerSubOrderDetailController::disputeStage(dispute);
        QCOMPARE(stage.value("title").toString(), title);
        QCOMPARE(stage.value("control").toString(), control);
        QCOMPARE(stage.value("countdownLabel").toString(), countdown);
    }

    // Whole numbers from 1 to 60, both included, are accepted after trimming; all else gives an
    // empty optional. So 7.5 is refused rather than cut to 7.
    void extensionDays_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<int>>("days");
        QTest::newRow("12 with blanks") << " 12 " << std::optional<int>(12);
        QTest::newRow("1") << "1" << std::optional<int>(1);
        QTest::newRow("60") << "60" << std::optional<int>(60);
        QTest::newRow("0") << "0" << std::optional<int>();
        QTest::newRow("61") << "61" << std::optional<int>();
        QTest::newRow("7.5") << "7.5" << std::optional<int>();
        QTest::newRow("-3") << "-3" << std::optional<int>();
        QTest::newRow("letters") << "abc" << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
    }

    void extensionDays()
    {
        QFETCH(QString, entry);
        QFETCH(std::optional<int>, days);
        QCOMPARE(CustomerSubOrderDetailController::extensionDays(entry), days);
    }

    void summaryAndItems()
    {
        // The record has a subtotal of 1000 but no total, and the total reads ₦0.00: it is not
        // worked out from the subtotal. With a VAT of 0 a single summary row remains.
        const QVariantMap view = CustomerSubOrderDetailController::describe(
            QVariantMap{{"status", "COMPLETED"}, {"business_vat", 0}, {"subtotal", 1000}, {"delivery_pin", "1234"},
                        {"items", QVariantList{QVariantMap{{"listing_id", "L1"}, {"reviewed", true}}, QVariantMap{{"listing_name", "No id"}}}}},
            "NGN");
        QCOMPARE(view.value("rows").toList().size(), 1);
        QCOMPARE(view.value("totalText").toString(), QStringLiteral("₦0.00"));
        // A completed record hides the delivery PIN even though it carries one.
        QVERIFY(!view.value("showPin").toBool());
        const QVariantList items = view.value("items").toList();
        // Whether a line can be reviewed hangs on the order's status and a listing id, not on a
        // review already given, so both flags are true for this item.
        QVERIFY(items.at(0).toMap().value("canReview").toBool());
        QVERIFY(items.at(0).toMap().value("reviewed").toBool());
        QVERIFY(!items.at(1).toMap().value("canReview").toBool());
        // A line without price or quantity is shown as price 0 and quantity 1.
        QCOMPARE(items.at(1).toMap().value("unitText").toString(), QStringLiteral("₦0.00 x 1"));
        QVERIFY(!CustomerSubOrderDetailController::describe({{"status", "CANCELLED"}, {"items", QVariantList{QVariantMap{{"listing_id", "L"}}}}}, "")
                     .value("items").toList().first().toMap().value("canReview").toBool());
    }

    // Pushes the route directly, since open() would always supply arguments.
    void withoutArgumentsNothingLoads()
    {
        Navigator::instance().push(OrdersRoutes::customerSubOrderDetail);
        auto *c = qobject_cast<CustomerSubOrderDetailController *>(Navigator::instance().currentController());
        QVERIFY(c->subOrder().isEmpty());
        QVERIFY(c->view().value("empty").toBool());
        // The absence of a request gives nothing to wait for, so the event loop runs for a fixed
        // 50 ms in which a late one would be logged.
        QTest::qWait(50);
        QVERIFY(env->backend.requests().isEmpty());
    }

    void withoutOrderIdOnlyTheTimelineLoads()
    {
        auto *c = open({{"id", "s1"}, {"status", "PAID"}});
        QTRY_COMPARE(c->timeline().size(), 1);
        QCOMPARE(env->backend.count("GET", "/marketplace/my-sub-orders/s1/timeline"), 1);
        // The total of one request shows that nothing was fetched for the order, which has no
        // order_id here.
        QCOMPARE(env->backend.requests().size(), 1);
    }

    // The status column is what the record holds afterwards: only a confirmed reply moves it from
    // SHIPPED to DELIVERED. Notices are matched whole, so the final full stop tells an unsent
    // request from an undecodable reply.
    void receipt_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("confirmed") << FakeReply::json(QJsonObject{{"status", "success"}}) << "DELIVERED" << "Success / Receipt confirmed.";
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Too late"}}, 400) << "SHIPPED" << "Error / Too late";
        QTest::newRow("undecodable") << FakeReply::raw("<html>") << "SHIPPED" << "Error / Failed to confirm receipt";
        QTest::newRow("not sent") << FakeReply::dropped() << "SHIPPED" << "Error / Failed to confirm receipt.";
    }

    void receipt()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        QFETCH(QString, notice);
        env->backend.on("POST", "/marketplace/my-sub-orders/s1/confirm-receipt", reply);
        auto *c = open({{"id", "s1"}, {"status", "SHIPPED"}});
        // Confirming takes two steps: this opens the dialog, and receiptAnswered(true) gives the
        // buyer's yes.
        c->confirmReceipt();
        QVERIFY(c->receiptDialogOpen());
        c->receiptAnswered(true);
        QTRY_VERIFY(env->notices.contains(notice));
        // The notice may appear while the flow is still finishing, so the loading flag must drop
        // before the record is read.
        QTRY_VERIFY(!c->isLoading());
        QCOMPARE(c->subOrder().value("status").toString(), status);
    }

    // The chat opens on the conversation the backend named, and on nothing
    // else: a reply without its id is a failure, not a nameless chat.
    void chatOpensTheNamedConversation_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("conversation"); // "" when no chat opens
        const auto success = [](const QJsonValue &data) { return FakeReply::json(QJsonObject{{"status", "success"}, {"data", data}}); };
        QTest::newRow("named") << success(QJsonObject{{"id", "conv-9"}}) << "conv-9";
        // The business id in the reply is no substitute for the missing conversation id.
        QTest::newRow("without an id") << success(QJsonObject{{"business_id", "biz-1"}}) << "";
        QTest::newRow("empty id") << success(QJsonObject{{"id", ""}}) << "";
        // A numeric id is refused, not turned into the text "9".
        QTest::newRow("id not a text") << success(QJsonObject{{"id", 9}}) << "";
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 400) << "";
    }

    void chatOpensTheNamedConversation()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, conversation);
        env->backend.on("POST", "/chat/initiate", reply);
        auto *c = open({{"id", "s1"}, {"status", "DELIVERED"}, {"business_id", "biz-1"}, {"business_name", "Kente Corner"}});
        c->chatWithBusiness();
        if (conversation.isEmpty()) {
            QTRY_VERIFY(env->notices.contains("Error / Failed to start chat"));
            QCOMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::customerSubOrderDetail));
        } else {
            QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::chatDetail));
            // The id comes from the reply and the title from the sub-order's business_name. The
            // outer parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(Navigator::instance().argumentsStack().last().toMap(),
                     (QVariantMap{{"conversation_id", conversation}, {"title", "Kente Corner"}, {"is_business", false}}));
        }
        QTRY_VERIFY(!c->isLoading());
    }

    // The reply carries no data and the record has no order_id, so the new count, status and days
    // come from the controller itself: a count of 1 becomes 2.
    void extensionUpdatesTheRecord()
    {
        env->backend.on("POST", "/marketplace/my-sub-orders/s1/request-extension", FakeReply::json(QJsonObject{{"status", "success"}}));
        auto *c = open({{"id", "s1"}, {"status", "SHIPPED"}, {"extension_count", 1}});
        c->requestExtension();
        // 61 is one over the limit: the notice appears and the dialog stays open for another
        // entry.
        c->extensionEntered("61");
        QCOMPARE(env->notices.last(), QStringLiteral("Invalid Input / Please enter a valid number of days (1 - 60)."));
        QVERIFY(c->extensionDialogOpen());
        c->extensionEntered(" 3 ");
        QVERIFY(!c->extensionDialogOpen());
        QTRY_COMPARE(c->subOrder().value("extension_count").toInt(), 2);
        QCOMPARE(c->subOrder().value("extension_status").toString(), QStringLiteral("PENDING"));
        QCOMPARE(c->subOrder().value("requested_extension_days").toInt(), 3);
        // The backend receives the number 3, not the text typed with its blanks.
        QCOMPARE(env->backend.requests("POST", "/marketplace/my-sub-orders/s1/request-extension").first().json().toObject(),
                 (QJsonObject{{"days", 3}}));
    }

    void unsentExtensionSaysSo()
    {
        env->backend.on("POST", "/marketplace/my-sub-orders/s1/request-extension", FakeReply::dropped());
        auto *c = open({{"id", "s1"}, {"status", "PAID"}});
        c->requestExtension();
        c->extensionEntered("7");
        QTRY_VERIFY(env->notices.contains("Error / Failed to request extension."));
        QTRY_VERIFY(!c->isLoading());
    }

    void reviewMarksEveryLineOfTheListing()
    {
        env->backend.on("POST", "/marketplace/my-sub-orders/s1/reviews", FakeReply::json(QJsonObject{{"status", "success"}}));
        auto *c = open({{"id", "s1"}, {"status", "DELIVERED"},
                        {"items", QVariantList{QVariantMap{{"listing_id", "L1"}}, QVariantMap{{"listing_id", "L2"}}, QVariantMap{{"listing_id", "L1"}}}}});
        c->openReview("L1", "Lamp");
        c->reviewSubmitted(4, "  Good  ");
        QTRY_VERIFY(env->notices.contains("Success / Review submitted successfully!"));
        const QVariantList items = c->subOrder().value("items").toList();
        QVERIFY(items.at(0).toMap().value("reviewed").toBool());
        QVERIFY(!items.at(1).toMap().value("reviewed").toBool());
        QVERIFY(items.at(2).toMap().value("reviewed").toBool());
        QCOMPARE(env->backend.requests("POST", "/marketplace/my-sub-orders/s1/reviews").first().json().toObject(),
                 (QJsonObject{{"listing_id", "L1"}, {"rating", 4}, {"comment", "Good"}}));
    }

    // Paying an unpaid order: the hosted page, then its verification; a
    // refused verification, or one of another order's transaction, says why.
    void payOrderShowsARefusedVerification_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Payment not found"}}, 404)
                                 << "Payment Error / Payment not found";
        // The backend reports success, but for o2 while o1 was being paid, so the controller
        // refuses it with a message of its own.
        QTest::newRow("another order")
                << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"order_id", "o2"}}}})
                << "Payment Error / The payment could not be confirmed for this order.";
    }
    void payOrderShowsARefusedVerification()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        // The scripted link is never loaded: the test takes the provider's part by handing the
        // page its callback address.
        env->backend.on("POST", "/payments/orders/o1/pay",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"payment_link", "https://pay.test/1"}}}}));
        env->backend.on("POST", "/payments/checkout/verify", reply);
        env->backend.on("GET", "/marketplace/my-orders/o1", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}));
        auto *c = open({{"id", "s1"}, {"order_id", "o1"}, {"status", "PENDING"}});
        c->payOrder();
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::paymentPage));
        auto *page = qobject_cast<PaymentWebviewController *>(Navigator::instance().currentController());
        QCOMPARE(page->title(), QStringLiteral("Complete Order Payment"));
        // This address ends the payment page, and its transaction_id, T7, goes on to the
        // verification together with the order's id.
        page->navigationRequested(QUrl(AppConfig::backendOrigin() + "/checkout/verify?status=successful&transaction_id=T7"));
        QTRY_VERIFY(env->notices.contains(notice));
        QCOMPARE(env->backend.requests("POST", "/payments/checkout/verify").first().json().toObject(),
                 (QJsonObject{{"transaction_id", "T7"}, {"order_id", "o1"}}));
        QTRY_VERIFY(!c->isLoading());
        // Opening a record with an order_id accounts for one fetch, so a second means the order is
        // read again even after a refused verification.
        QTRY_VERIFY(env->backend.count("GET", "/marketplace/my-orders/o1") >= 2);
    }

    // A refusal at the first step, before any payment link exists, shows the backend's own
    // message.
    void payOrderRefused()
    {
        env->backend.on("POST", "/payments/orders/o1/pay", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Already paid"}}, 400));
        auto *c = open({{"id", "s1"}, {"order_id", "o1"}, {"status", "PENDING"}});
        c->payOrder();
        QTRY_VERIFY(env->notices.contains("Payment Error / Already paid"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
TRADVALE_TEST_MAIN(TestSubOrder)
#include "tst_suborder.moc"
