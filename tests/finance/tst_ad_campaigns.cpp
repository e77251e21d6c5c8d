/*
 * Drives AdCampaignsController against a scripted backend and a real database, and checks what a
 * user would notice: notices, signals, balances and pages. init() builds a new fixture and
 * registers an ordinary balance and an empty campaign list. A test then adds its own replies and
 * calls open(), which creates the controller and waits for its first load. That load already makes
 * one request for the balance and one for the list, and the request counts in the tests include
 * them. A reply registered after open() is met only by later requests.
 */
#include "FinanceFixture.h"

#include "finance/AdCampaignsController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// The status is inserted last, so it replaces a status that extra might hold.
QJsonObject success(const QJsonObject &extra = {})
{
    QJsonObject reply = extra;
    reply.insert("status", "success");
    return reply;
}

} // namespace

class TestAdCampaigns : public QObject
{
    Q_OBJECT

    std::unique_ptr<FinanceFixture> f;
    // open() creates the controller and hands it to Services. This is a plain pointer for the
    // tests' use, and nothing is deleted through it here.
    AdCampaignsController *ads = nullptr;

    // A controller whose first load has finished.
    void open()
    {
        // Listings and replies meant for the first load have to be in place before this call.
        ads = new AdCampaignsController;
        Services::add<AdCampaignsController>(ads);
        syncAwait(ads->fetchAll());
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each row as well as each test, so no notice or recorded
        // request carries over. The fixture comes first because it holds the backend used below.
        f = std::make_unique<FinanceFixture>();
        f->backend.on("GET", "/ad-campaigns/balance",
                      FakeReply::json(success({{"data", QJsonObject{{"balance_cents", 123456}}}})));
        f->backend.on("GET", "/ad-campaigns/", FakeReply::json(success({{"data", QJsonArray{}}})));
    }
    void cleanup()
    {
        // cleanup() also runs after a failed check, so a test that stopped halfway still gives up
        // its fixture before the next one is built.
        f.reset();
        ads = nullptr;
    }

    // Only the business's live public listings can be advertised.
    void publishedListingsAreLiveAndPublic()
    {
        // Each of the other three rows misses one condition: hidden is not made public, deleted is
        // public but has a deletion time, and other belongs to biz-2. If one of these conditions
        // were dropped, the list would have more than one entry.
        LocalListing shown = f->listing("shown");
        shown.isPublic = true;
        LocalListing hidden = f->listing("hidden");
        LocalListing deleted = f->listing("deleted");
        deleted.isPublic = true;
        deleted.deletedAt = QDateTime::currentDateTimeUtc();
        LocalListing other = f->listing("other", "biz-2");
        other.isPublic = true;
        for (const LocalListing &row : {shown, hidden, deleted, other})
            f->store(row);
        open();
        QCOMPARE(ads->publishedListings().size(), 1);
        QCOMPARE(ads->publishedListings().first().toMap().value("id").toString(), "shown");
        QCOMPARE(ads->balanceCents(), 123456);
        // 123456 minor units, from the reply registered in init(), are shown as 1,234.56.
        QCOMPARE(ads->balanceText(), QStringLiteral("₦1,234.56"));
    }

    // A balance reply that holds no balance leaves the one shown; it used to
    // read as no credit at all.
    void aBrokenBalanceKeepsTheCredit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no document") << QByteArray(R"({"status":"success"})");
        // The 5 sits inside a list and not in a data object, so it must not be taken for the
        // balance.
        QTest::newRow("a list") << QByteArray(R"([{"balance_cents":5}])");
        QTest::newRow("not a number") << QByteArray(R"({"status":"success","data":{"balance_cents":"lots"}})");
    }
    void aBrokenBalanceKeepsTheCredit()
    {
        QFETCH(QByteArray, body);
        open();
        QCOMPARE(ads->balanceCents(), 123456);
        // Registered after open(), so the first load has set 123456 and only the second fetch
        // meets the broken body.
        f->backend.on("GET", "/ad-campaigns/balance", FakeReply::raw(body, 200, "application/json"));
        syncAwait(ads->fetchAdCreditBalance());
        // Without this count the test would also pass if no second request had been made, since an
        // unchanged balance is the expected result.
        QCOMPARE(f->backend.count("GET", "/ad-campaigns/balance"), 2);
        QCOMPARE(ads->balanceCents(), 123456);
        // A balance given as text is read.
        f->backend.on("GET", "/ad-campaigns/balance",
                      FakeReply::json(success({{"data", QJsonObject{{"balance_cents", "2500"}}}})));
        // This also shows that a broken reply does not stop later ones from changing the balance.
        syncAwait(ads->fetchAdCreditBalance());
        QCOMPARE(ads->balanceCents(), 2500);
    }

    void launchChecksTypedAmounts_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("notice");
        // An empty body marks a row in which nothing may be sent.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("defaults") << "l-1" << "10.00" << "0.10" << "Success / Campaign launched"
                                  << QByteArray(R"({"listing_id":"l-1","daily_budget":1000,"bid_amount":10,"is_featured":false})");
        // 0.29 × 100 in doubles is slightly less than 29, and cutting off the fraction would send
        // 28. The typed text has to arrive as exactly 1029 and 29.
        QTest::newRow("odd cents") << "l-1" << "10.29" << "0.29" << "Success / Campaign launched"
                                   << QByteArray(R"({"listing_id":"l-1","daily_budget":1029,"bid_amount":29,"is_featured":false})");
        QTest::newRow("not a number") << "l-1" << "abc" << "0.10" << "Error / Enter valid amounts" << QByteArray();
        QTest::newRow("grouped") << "l-1" << "1,000" << "0.10" << "Error / Enter valid amounts" << QByteArray();
        QTest::newRow("NaN") << "l-1" << "NaN" << "0.10" << "Error / Enter valid amounts" << QByteArray();
        QTest::newRow("Infinity") << "l-1" << "10" << "Infinity" << "Error / Enter valid amounts" << QByteArray();
        // Zero is a readable amount but no valid bid, so being a number is not enough.
        QTest::newRow("zero bid") << "l-1" << "10" << "0" << "Error / Enter valid amounts" << QByteArray();
        QTest::newRow("negative") << "l-1" << "-5" << "0.10" << "Error / Enter valid amounts" << QByteArray();
        // 10^17 major units would be 10^19 minor units, more than qint64 can hold.
        QTest::newRow("past the bound") << "l-1" << "100000000000000000" << "0.10" << "Error / Enter valid amounts"
                                        << QByteArray();
        // Both amounts are valid here, so the notice can only come from the empty listing id.
        QTest::newRow("no listing") << "" << "10" << "0.10" << "Error / Select a listing" << QByteArray();
    }

    void launchChecksTypedAmounts()
    {
        QFETCH(QString, listing);
        QFETCH(QString, budget);
        QFETCH(QString, bid);
        QFETCH(QString, notice);
        QFETCH(QByteArray, body);
        // Registered for the refused rows too: a request that slipped out would be answered and
        // then show up in the count below.
        f->backend.on("POST", "/ad-campaigns/", FakeReply::json(success()));
        open();
        QSignalSpy closed(ads, &AdCampaignsController::launchSucceeded);
        ads->submitLaunch(listing, budget, bid, false);
        // The outcome arrives through the event loop, so the check has to keep that loop running
        // until the notice appears.
        QTRY_VERIFY(f->notices.contains(notice));
        const QList<RecordedRequest> sent = f->backend.requests("POST", "/ad-campaigns/");
        QCOMPARE(sent.size(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty()) {
            // Bytes are compared, so the key order and the whole-number form of the amounts
            // matter, not just the values.
            QCOMPARE(sent.first().body, body);
            QTRY_COMPARE(closed.size(), 1);
            // The list is read again after a launch.
            QCOMPARE(f->backend.requests("GET", "/ad-campaigns/").size(), 2);
        }
    }

    void launchFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Budget too low"}}, 400)
                                 << "Error / Budget too low";
        // The reply has no message, so the controller's own text is shown.
        QTest::newRow("refused silently") << FakeReply::json(QJsonObject{{"status", "error"}}) << "Error / Failed to launch";
        // Nothing comes back at all, which gives a different text from a refusal.
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / An error occurred";
    }

    void launchFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        f->backend.on("POST", "/ad-campaigns/", reply);
        open();
        QSignalSpy closed(ads, &AdCampaignsController::launchSucceeded);
        // Both amounts pass the checks on typed text, so the failure has to come from the
        // backend's reply.
        ads->submitLaunch("l-1", "10", "1", true);
        QTRY_VERIFY(f->notices.contains(notice));
        // A failure must end the submitting state too. Waiting for that first also means the
        // attempt is over when the missing signal is checked below.
        QTRY_VERIFY(!ads->submitting());
        QCOMPARE(closed.size(), 0);
    }

    void campaignCards_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("spend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("color");
        // No spend is given, so it is worked out: 3 clicks × 25 = 75 minor units, shown as 0.75.
        QTest::newRow("spend from clicks") << QVariantMap{{"clicks", 3}, {"bid_amount", 25}, {"status", "ACTIVE"}}
                                           << "₦0.75" << "ACTIVE" << "#69C87D";
        // A given spend of 500 wins over the 75 that clicks and bid would make.
        QTest::newRow("spend given") << QVariantMap{{"clicks", 3}, {"bid_amount", 25}, {"spend_cents", 500},
                                                    {"status", "PAUSED"}}
                                     << "₦5.00" << "PAUSED" << "#FBBC52";
        // A status the cards do not know is shown as it came, in the same colour as a missing one.
        QTest::newRow("unknown status") << QVariantMap{{"status", "PENDING_REVIEW"}} << "₦0.00" << "PENDING_REVIEW"
                                        << "#727986";
        QTest::newRow("no status") << QVariantMap{} << "₦0.00" << "UNKNOWN" << "#727986";
    }

    void campaignCards()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, spend);
        QFETCH(QString, status);
        QFETCH(QString, color);
        // campaignRow is static and needs no loaded controller, so this test never calls open().
        const QVariantMap row = AdCampaignsController::campaignRow(record, "NGN");
        QCOMPARE(row.value("spend").toString(), spend);
        QCOMPARE(row.value("status").toString(), status);
        QCOMPARE(row.value("statusColor").toString(), color);
        QCOMPARE(row.value("listingName").toString(), record.contains("listing_name") ? record.value("listing_name").toString()
                                                                                     : QStringLiteral("Unknown Listing"));
    }

    // A wrong code keeps the code sheet open; the right one funds and
    // reloads the balance only.
    void fundingByCode()
    {
        open();
        f->backend.on("POST", "/ad-campaigns/fund/request",
                      FakeReply::json(success({{"message", "Code sent to owner@example.com"}})));
        // The reply is worked out for each request. The code is compared exactly, so stray blanks
        // around it would be refused here.
        f->backend.on("POST", "/ad-campaigns/fund/verify", [](const RecordedRequest &request) {
            if (request.json().toObject().value("otp").toString() != "123456")
                return FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Invalid or expired OTP"}}, 400);
            return FakeReply::json(success());
        });
        QSignalSpy continued(ads, &AdCampaignsController::fundingContinued);
        QSignalSpy accepted(ads, &AdCampaignsController::otpAccepted);

        // A grouped amount is refused before anything is sent; the first recorded funding request
        // further down is the one for 250.
        ads->submitFunding("wallet", "1,000");
        QTRY_VERIFY(f->notices.contains("Error / Invalid amount"));
        ads->submitFunding("wallet", "2.50");
        QTRY_COMPARE(continued.size(), 1);
        // The signal's argument names the next step, here the entry of a code.
        QCOMPARE(continued.first().first().toString(), "otp");
        QCOMPARE(f->backend.requests("POST", "/ad-campaigns/fund/request").first().body,
                 QByteArray(R"({"amount_cents":250})"));
        QVERIFY(f->notices.contains("Success / Code sent to owner@example.com"));

        // Without its blank this has five digits, so it is turned down before reaching the
        // backend.
        ads->submitOtp(" 12345");
        QTRY_VERIFY(f->notices.contains("Error / Invalid OTP format"));
        // Well formed but wrong: this one does go out, and the backend's own message is shown.
        ads->submitOtp("654321");
        QTRY_VERIFY(f->notices.contains("Error / Invalid or expired OTP"));
        QCOMPARE(accepted.size(), 0);

        // The new balance is registered before the right code is sent, because the reload follows
        // the acceptance without a further call from the test.
        f->backend.on("GET", "/ad-campaigns/balance",
                      FakeReply::json(success({{"data", QJsonObject{{"balance_cents", 223456}}}})));
        // The trailing blank has to be trimmed by the controller, as the scripted backend accepts
        // only the bare six digits.
        ads->submitOtp("123456 ");
        QTRY_COMPARE(accepted.size(), 1);
        QVERIFY(f->notices.contains("Success / Ad Credits funded successfully!"));
        QCOMPARE(ads->balanceCents(), 223456);
        // The two requests are the wrong code and the right one; the five-digit entry never left.
        QCOMPARE(f->backend.requests("POST", "/ad-campaigns/fund/verify").size(), 2);
        // This single request is the one made by open(), so funding did not read the campaigns
        // again.
        QCOMPARE(f->backend.requests("GET", "/ad-campaigns/").size(), 1);
    }

    // The payment page's transaction id is verified; a page that ends
    // without one verifies nothing.
    void fundingThroughThePaymentPage_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("notice");
        QTest::newRow("paid") << QVariant(QStringLiteral("tx-77")) << "Success / Ad Credits funded successfully!";
        // An invalid QVariant is what the controller gets from a page that closes without a
        // result.
        QTest::newRow("cancelled") << QVariant() << "Error / Payment was cancelled or failed.";
    }

    void fundingThroughThePaymentPage()
    {
        QFETCH(QVariant, result);
        QFETCH(QString, notice);
        open();
        f->backend.on("POST", "/ad-campaigns/fund/gateway/initialize",
                      FakeReply::json(success({{"data", QJsonObject{{"payment_link", "https://pay.example/p/1"}}}})));
        f->backend.on("POST", "/ad-campaigns/fund/gateway/verify", FakeReply::json(success()));
        ads->submitFunding("gateway", "10.29");
        // The page opens only once the link has come back, so its route has to be waited for.
        QTRY_COMPARE(Navigator::instance().currentRoute(), QStringLiteral("/payment-page"));
        const QVariantMap arguments = Navigator::instance().currentController()->argumentMap();
        QCOMPARE(arguments.value("payment_link").toString(), "https://pay.example/p/1");
        QCOMPARE(arguments.value("title").toString(), "Complete Payment");
        QCOMPARE(arguments.value("callback_pattern").toString(), "/business/ad-campaigns/verify");
        QCOMPARE(f->backend.requests("POST", "/ad-campaigns/fund/gateway/initialize").first().body,
                 QByteArray(R"({"amount_cents":1029})"));
        // Popping with a value plays the part of the payment page: the value goes back to the
        // controller waiting for the page's result.
        Navigator::instance().pop(result);
        QTRY_VERIFY(f->notices.contains(notice));
        const QList<RecordedRequest> verified = f->backend.requests("POST", "/ad-campaigns/fund/gateway/verify");
        // The notice has already appeared, so the verification has either been sent or been
        // skipped by now.
        QCOMPARE(verified.size(), result.isValid() ? 1 : 0);
        if (result.isValid())
            QCOMPARE(verified.first().body, QByteArray(R"({"transaction_id":"tx-77"})"));
    }

    // A successful start without a link opens nothing and says nothing.
    void gatewayWithoutLink()
    {
        open();
        f->backend.on("POST", "/ad-campaigns/fund/gateway/initialize", FakeReply::json(success({{"data", QJsonObject{}}})));
        QSignalSpy continued(ads, &AdCampaignsController::fundingContinued);
        // fundViaGateway is awaited directly so that its returned link can be checked. The check
        // needs the CO_ form because a plain return is not allowed in a coroutine. The lambda
        // holds the captured pointer and has to outlive its coroutine; it does, as the temporary
        // lasts until syncAwait returns.
        syncAwait([this]() -> QCoro::Task<> {
            const auto link = co_await ads->fundViaGateway(500);
            CO_VERIFY(!link);
        }());
        QCOMPARE(continued.size(), 0);
        QVERIFY(f->notices.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestAdCampaigns)
#include "tst_ad_campaigns.moc"
