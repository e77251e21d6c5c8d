/*
 * Drives the sales representatives' controller against a fake backend, covering the rows it
 * builds, the currency it shows, how failed loads are reported and how a commission is paid by
 * wallet or in cash. Replies are registered before the step that requests them, and tests then
 * wait for a visible state to change because answers arrive through the event loop. The evidence
 * is the notices gathered by the fixture and the requests recorded by its backend. Fixture and
 * controller are separate objects with a fixed teardown order.
 */
#include "SalesFixture.h"

#include "account/OtpVerificationDialog.h"
#include "pos/SalesRepsController.h"

// QFETCH and addColumn keep values in a QVariant, so the reply type has to be registered before it
// can be a table column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Baseline that tests copy and alter. The commission is in minor units: 250000 is shown as
// ₦2,500.00. It names no currency of its own, which leaves the choice to the reply or the
// business.
const QJsonObject kRep{{"id", "st-1"}, {"user_name", "bola"}, {"user_email", "bola@x.test"}, {"affiliate_code", "REP1"},
                       {"unpaid_commission", 250000}, {"is_active", true}};

// A load needs both parts of this envelope: "success" as the status and a list under "data". The
// failure table below breaks them one at a time.
QJsonObject repsReply(QJsonArray reps)
{
    return QJsonObject{{"status", "success"}, {"data", reps}};
}

} // namespace

class TestSalesReps : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesFixture> f;
    // Declared after the fixture, so it is also destroyed first if cleanup() has not run.
    std::unique_ptr<SalesRepsController> reps;

    // The reply is registered first because start() sends the request. Waiting for loading to end
    // lets callers read the rows straight away. Called without a list, it serves the one baseline
    // representative.
    void open(QJsonArray list = {kRep})
    {
        f->backend.on("GET", "/staff/sales-reps", FakeReply::json(repsReply(list)));
        reps = std::make_unique<SalesRepsController>();
        reps->start();
        QTRY_VERIFY(!reps->isLoading());
    }

    // Counts POSTs for st-1 only; the action is the tail of the path, so "payout/confirm" counts
    // "/staff/st-1/payout/confirm".
    int sent(const QString &action) { return f->backend.count("POST", "/staff/st-1/" + action); }

private Q_SLOTS:
    void init() { f = std::make_unique<SalesFixture>(); }
    void cleanup()
    {
        // The controller goes while the fixture it works with still exists.
        reps.reset();
        f.reset();
    }

    // Three representatives in one load: one owed money, one with nothing owed and details
    // missing, one with a currency of its own. Rows are read by position, so they must keep the
    // order of the reply.
    void cards()
    {
        QJsonObject nothing = kRep;
        nothing["id"] = "st-2";
        nothing["unpaid_commission"] = 0;
        nothing["is_active"] = false;
        // A missing code becomes "No Code", and the empty name on the next line becomes "?" as the
        // initial.
        nothing.remove("affiliate_code");
        nothing["user_name"] = "";
        QJsonObject own = kRep;
        own["id"] = "st-3";
        // A representative's own currency wins over the default: 99 minor units appear as $0.99.
        // The amount is still muted, so muting is not reserved for zero.
        own["currency"] = "USD";
        own["unpaid_commission"] = 99;
        open({kRep, nothing, own});
        const QVariantList rows = reps->repRows();
        const QVariantMap owed = rows.at(0).toMap();
        QCOMPARE(owed.value("initial").toString(), QStringLiteral("B"));
        QCOMPARE(owed.value("code").toString(), QStringLiteral("REP1"));
        QCOMPARE(owed.value("amount").toString(), QStringLiteral("₦2,500.00"));
        QVERIFY(owed.value("canPay").toBool());
        QVERIFY(!owed.value("amountMuted").toBool());
        const QVariantMap settled = rows.at(1).toMap();
        QVERIFY(!settled.value("canPay").toBool());
        QVERIFY(settled.value("amountMuted").toBool());
        QCOMPARE(settled.value("code").toString(), QStringLiteral("No Code"));
        QCOMPARE(settled.value("initial").toString(), QStringLiteral("?"));
        QVERIFY(!settled.value("active").toBool());
        const QVariantMap dollars = rows.at(2).toMap();
        QCOMPARE(dollars.value("amount").toString(), QStringLiteral("$0.99"));
        QVERIFY(dollars.value("amountMuted").toBool());
    }

    // The reply's own currency replaces the business's.
    void replyCurrency()
    {
        // Three stages follow: no currency before start(), the business's GHS as soon as it is
        // called, and KES once the reply has been handled.
        f->context.currency = "GHS";
        f->backend.on("GET", "/staff/sales-reps", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{kRep}},
                                                                              {"currency", "KES"}}));
        reps = std::make_unique<SalesRepsController>();
        QCOMPARE(reps->currency(), QString());
        reps->start();
        // Read without spinning the event loop, so the reply cannot have been handled yet. A
        // waiting macro here could miss the interim value.
        QCOMPARE(reps->currency(), QStringLiteral("GHS"));
        QTRY_COMPARE(reps->currency(), QStringLiteral("KES"));
    }

    // Two notices divide the failures. "Failed to load" covers a status other than 200 and a
    // readable body that reports an error; "An error occurred" covers a 200 that cannot be used
    // and a request that got no answer.
    void loadFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        // Any answer but a 200 is a failed load, whatever its body says.
        QTest::newRow("refused with message") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No access"}}, 403)
                                              << "Error / Failed to load sales reps";
        QTest::newRow("success body on a 500")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}, 500)
            << "Error / Failed to load sales reps";
        QTest::newRow("created, not 200") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}, 201)
                                          << "Error / Failed to load sales reps";
        QTest::newRow("undecodable error page") << FakeReply::raw("<html>", 502) << "Error / Failed to load sales reps";
        QTest::newRow("success status, error body") << FakeReply::json(QJsonObject{{"status", "error"}})
                                                    << "Error / Failed to load sales reps";
        QTest::newRow("undecodable") << FakeReply::raw("<html>", 200) << "Error / An error occurred while loading sales reps";
        QTest::newRow("data not a list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", "x"}})
                                         << "Error / An error occurred while loading sales reps";
        // With no HTTP status to judge, this case shares its notice with the unusable 200 replies.
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / An error occurred while loading sales reps";
    }

    // Sets up its own controller instead of using open(), which would register a successful list.
    void loadFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        f->backend.on("GET", "/staff/sales-reps", reply);
        SalesRepsController controller;
        controller.start();
        QTRY_VERIFY(!controller.isLoading());
        // Comparing the whole list also proves that the failure is reported exactly once.
        QCOMPARE(f->notices, QStringList{notice});
        QVERIFY(controller.reps().isEmpty());
    }

    // Wallet: the code is requested first, then asked for; the confirmation
    // carries it with "wallet" and the list reloads.
    void walletPayout()
    {
        open();
        f->backend.on("POST", "/staff/st-1/payout/request-otp",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"message", "OTP sent to your email"}}));
        f->backend.on("POST", "/staff/st-1/payout/confirm", FakeReply::json(QJsonObject{{"status", "success"}}));
        QJsonObject paid = kRep;
        paid["unpaid_commission"] = 0;
        reps->pay("st-1");
        QVERIFY(reps->methodDialogOpen());
        // Swapped in after the first load, so only a reload can see the commission at 0. The last
        // check of this test depends on that.
        f->backend.on("GET", "/staff/sales-reps", FakeReply::json(repsReply({paid})));
        reps->payViaWallet();
        // The method dialog closes at once, while the code dialog has to wait for the server to
        // accept the code request.
        QVERIFY(!reps->methodDialogOpen());
        QTRY_VERIFY(reps->codeDialog()->isOpen());
        QCOMPARE(reps->codeDialog()->title(), QStringLiteral("Confirm Payout"));
        QVERIFY(f->backend.requests("POST", "/staff/st-1/payout/request-otp").first().body.isEmpty());
        // The second notice is the server's own message passed on.
        QCOMPARE(f->notices, (QStringList{"Success / Requesting OTP...", "Success / OTP sent to your email"}));

        // The spy must be connected before confirm(), or an early signal would be lost.
        QSignalSpy finished(reps.get(), &SalesRepsController::payoutFinished);
        reps->codeDialog()->setProperty("code", "123456");
        reps->codeDialog()->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(f->backend.requests("POST", "/staff/st-1/payout/confirm").first().json().toObject(),
                 (QJsonObject{{"otp", "123456"}, {"method", "wallet"}}));
        // The first two notices were checked above; mid(2) leaves those of the confirmation.
        QCOMPARE(f->notices.mid(2), (QStringList{"Success / Processing Payout...", "Success / Payout successful"}));
        // There is no wait here, so the reloaded rows must be in place once payoutFinished has
        // been seen.
        QVERIFY(!reps->repRows().first().toMap().value("canPay").toBool());
    }

    // A refused code request ends the flow without a code dialog.
    void walletCodeRefused()
    {
        open();
        f->backend.on("POST", "/staff/st-1/payout/request-otp",
                      FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wallet locked"}}, 400));
        QSignalSpy finished(reps.get(), &SalesRepsController::payoutFinished);
        reps->pay("st-1");
        reps->payViaWallet();
        // The signal also marks a flow that stops before any code is entered, so listeners are not
        // left waiting.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!reps->codeDialog()->isOpen());
        QCOMPARE(f->notices.last(), QStringLiteral("Error / Wallet locked"));
    }

    // Cash: nothing is sent before the code; a short code is refused; six
    // letters go out unchanged with "manual".
    void cashPayout()
    {
        open();
        f->backend.on("POST", "/staff/st-1/payout/confirm", FakeReply::json(QJsonObject{{"status", "success"}}));
        reps->pay("st-1");
        reps->payInCash();
        // Checked without waiting: no request comes first in the cash flow, so the dialog opens
        // within payInCash().
        QVERIFY(reps->codeDialog()->isOpen());
        QCOMPARE(reps->codeDialog()->title(), QStringLiteral("Manual Payout Permit"));
        QCOMPARE(sent("payout/request-otp") + sent("payout/confirm"), 0);

        // Five characters are one too few; the dialog stays open so that the code can be
        // corrected.
        reps->codeDialog()->setProperty("code", "12345");
        reps->codeDialog()->confirm();
        QVERIFY(reps->codeDialog()->isOpen());
        QCOMPARE(f->notices.last(), QStringLiteral("Error / Please enter a valid 6-digit OTP"));
        // A request that should not happen cannot be awaited, so a stray one gets 50 ms to show up
        // before the count.
        QTest::qWait(50);
        QCOMPARE(sent("payout/confirm"), 0);

        QSignalSpy finished(reps.get(), &SalesRepsController::payoutFinished);
        reps->codeDialog()->setProperty("code", "abcdef");
        reps->codeDialog()->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(f->backend.requests("POST", "/staff/st-1/payout/confirm").first().json().toObject(),
                 (QJsonObject{{"otp", "abcdef"}, {"method", "manual"}}));
        QCOMPARE(sent("payout/request-otp"), 0);
    }

    // The server's message is shown when there is one, and a fixed text when there is none. An
    // unreadable body gets a prefix followed by the API layer's generic message.
    void confirmFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused without message") << FakeReply::json(QJsonObject{{"status", "error"}})
                                                 << "Error / Failed to process payout";
        QTest::newRow("refused with message") << FakeReply::json(QJsonObject{{"message", "Invalid permit"}}, 400)
                                              << "Error / Invalid permit";
        QTest::newRow("undecodable")
            << FakeReply::raw("oops", 500)
            << "Error / An error occurred during payout confirmation: An unexpected error occurred.";
    }

    void confirmFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        open();
        f->backend.on("POST", "/staff/st-1/payout/confirm", reply);
        // Calls the coroutine directly, without dialogs, so its result can be checked: false means
        // the payout did not go through.
        QCOMPARE(syncAwait(reps->confirmPayout("st-1", "123456", "manual")), false);
        QCOMPARE(f->notices.last(), notice);
        // The single GET is the one from open(); a failed payout does not reload the list.
        QCOMPARE(f->backend.count("GET", "/staff/sales-reps"), 1);
    }
};

TRADVALE_TEST_MAIN(TestSalesReps)
#include "tst_sales_reps.moc"
