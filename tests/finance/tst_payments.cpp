/*
 * Runs the payments controller and the withdrawal, permit and bank parts reached through it
 * against a scripted backend, a test clock and a settable business context. init registers default
 * replies, and open() creates the controller and waits for its first load. A test changes the
 * context or a reply before open() to shape that load, or afterwards to shape a later step.
 * Results are read from the controllers, the notices and the recorded requests. Amounts in replies
 * are minor units, so 500000 in NGN is ₦5,000.00, while typed amounts are major units.
 */
#include "FinanceFixture.h"

#include "finance/PaymentsController.h"
#include "finance/PayoutBankForm.h"
#include "finance/PayoutBanksController.h"
#include "finance/PayoutPermitController.h"
#include "finance/WithdrawalController.h"
#include "ui/BusinessContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// The business home as the revenue tab reads it, set by the test.
class FakeContext : public BusinessContext
{
    Q_OBJECT
public:
    // Tests write these fields directly before open(). That emits nothing, so a change meant to be
    // noticed afterwards has to go through setCurrency.
    QString role = QStringLiteral("ADMIN");
    QString currency = QStringLiteral("USD");
    // Empty by default, which permitPinCountdown needs for its first, refused attempt.
    QString staff;
    QString affiliate;

    QString userRole() const override { return role; }
    QString businessCurrency() const override { return currency; }
    QString businessSubdomain() const override { return QStringLiteral("greenleaf"); }
    QString affiliateCode() const override { return affiliate; }
    QString staffId() const override { return staff; }
    // The value is stored before the signal goes out, because a directly connected slot may read
    // businessCurrency() while the signal is being emitted.
    void setCurrency(const QString &value)
    {
        currency = value;
        Q_EMIT contextChanged();
    }
};

// Wraps data in the envelope most replies here use. The permit code sits beside the status instead
// of under data, so those tests build their own object.
QJsonObject success(const QJsonValue &data)
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// The id is derived from the currency, as in "w-NGN", and the balance is in minor units.
QJsonObject wallet(const char *currency, qint64 balance)
{
    return QJsonObject{{"id", QStringLiteral("w-") + currency}, {"currency", currency}, {"balance_cents", balance}};
}

} // namespace

// For each row QtTest runs init, the test and cleanup. The controller is not created in init, so
// that a test can still change what the first load will see.
class TestPayments : public QObject
{
    Q_OBJECT

    std::unique_ptr<FinanceFixture> f;
    // Made in init and deleted by cleanup; the tests only change it.
    FakeContext *context = nullptr;
    // Null until open() has run.
    PaymentsController *payments = nullptr;

    // Each test calls this itself, after setting the role, currency or replies its first load
    // depends on. It returns once fetchAll has finished, so wallets and balances can be read
    // directly.
    void open()
    {
        payments = new PaymentsController;
        Services::add<PaymentsController>(payments);
        syncAwait(payments->fetchAll());
    }

    // Keeps the order and the repeats of the requests. A request without a currency adds an empty
    // string, so it shows up in an exact comparison instead of vanishing.
    QStringList currenciesAsked(const QString &path)
    {
        QStringList asked;
        for (const RecordedRequest &request : f->backend.requests("GET", path))
            asked << request.query.queryItemValue("currency");
        return asked;
    }

    // Nigeria with one bank, and registrations accepted as "b-new".
    void serveNigerianBanks()
    {
        f->backend.on("GET", "/payments/banks/supported-countries",
                      FakeReply::json(success(QJsonArray{QJsonObject{{"code", "NG"}, {"name", "Nigeria"}, {"currency", "NGN"}}})));
        f->backend.on("GET", "/payments/banks/supported-list",
                      FakeReply::json(success(QJsonArray{QJsonObject{{"code", "058"}, {"name", "GTBank"}}})));
        f->backend.on("POST", "/payments/banks/add",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"bank_account_id", "b-new"}}}}));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FinanceFixture>();
        context = new FakeContext;
        // Registered before a controller exists, so the first load already finds the role and
        // currency.
        Services::add<BusinessContext>(context, {}, Services::Lifetime::Permanent);
        f->backend.on("GET", "/payments/wallet/list",
                      FakeReply::json(success(QJsonArray{wallet("USD", 1000), wallet("NGN", 500000)})));
        f->backend.on("GET", "/payments/wallet/transactions", FakeReply::json(success(QJsonArray{})));
        f->backend.on("GET", "/payments/withdrawals", FakeReply::json(success(QJsonArray{})));
        // The same three accounts come back whatever currency is asked for, so choosing among them
        // is left to the controller. One is verified by its flag, one by its status text, and
        // b-ngn-new is not verified.
        f->backend.on("GET", "/payments/banks",
                      FakeReply::json(success(QJsonArray{
                              QJsonObject{{"id", "b-usd"}, {"currency", "USD"}, {"is_verified", true}},
                              QJsonObject{{"id", "b-ngn-new"}, {"currency", "NGN"}, {"is_verified", false}},
                              QJsonObject{{"id", "b-ngn"}, {"currency", "NGN"}, {"status", "VERIFIED"},
                                          {"bank_name", "GTBank"}, {"account_number", "0123456789"}}})));
        f->backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{})));
        f->backend.on("GET", "/kyc/status", FakeReply::json(success(QJsonObject{{"user_kyc_status", "VERIFIED"}})));
        // The fee depends on the amount, which reveals a fee kept from another one: 10000 costs
        // 1000, and 495000 costs 5000.
        f->backend.on("GET", "/payments/withdrawals/fee", [](const RecordedRequest &request) {
            const qint64 amount = request.query.queryItemValue("amount_cents").toLongLong();
            return FakeReply::json(success(QJsonObject{{"transfer_fee_cents", amount >= 100000 ? 5000 : 1000}}));
        });
    }
    void cleanup()
    {
        // The fixture goes first, while the context is still alive, so whatever is torn down with
        // it can still read the context.
        f.reset();
        delete context;
        // Only the pointer is cleared here; the controller was handed to Services in open().
        payments = nullptr;
    }

    // The business currency arrives after the wallets: the wallet follows it,
    // and the old wallet's late replies are dropped.
    void walletFollowsTheBusinessCurrency()
    {
        open();
        QCOMPARE(payments->walletCurrency(), "USD");
        QCOMPARE(payments->balanceCents(), 1000);
        // Unlike writing the field, this emits contextChanged, which is what makes the open
        // controller switch wallets.
        context->setCurrency("NGN");
        QTRY_COMPARE(payments->walletCurrency(), "NGN");
        QCOMPARE(payments->balanceCents(), 500000);
        // The lists are asked for again after the switch, so the requests are waited for rather
        // than expected at once.
        QTRY_VERIFY(currenciesAsked("/payments/banks").contains("NGN"));
        QTRY_VERIFY(currenciesAsked("/payments/wallet/transactions").contains("NGN"));
        // The withdrawals are asked in the shown wallet's currency, first USD
        // and again in NGN when the wallet changes.
        QTRY_COMPARE(currenciesAsked("/payments/withdrawals"), (QStringList{"USD", "NGN"}));
        QCOMPARE(payments->balanceText(), QStringLiteral("₦5,000.00"));
        // Only the verified NGN account can receive an NGN withdrawal.
        QTRY_COMPARE(payments->banks()->payoutBanks().size(), 1);
        // This account has no is_verified flag; its VERIFIED status alone has to be enough.
        QCOMPARE(payments->banks()->payoutBanks().first().toMap().value("id").toString(), "b-ngn");
    }

    // The commission balance is written in the business's currency, also
    // when no wallet of that currency exists and another wallet is shown.
    void commissionIsInTheBusinessCurrency()
    {
        context->currency = QStringLiteral("EUR");
        open();
        // There is no EUR wallet among the replies, so the USD one is shown.
        QCOMPARE(payments->walletCurrency(), "USD");
        QCOMPARE(payments->balanceText(), QStringLiteral("$10.00"));
        // The same 1000 minor units appear with the other sign: the amount is relabelled, not
        // converted.
        QCOMPARE(payments->permit()->commissionText(), QStringLiteral("€10.00"));
    }

    // The sent column separates the two gates: a pending identity stops the withdrawal before it
    // is sent, while the unverified e-mail is known only from the server's refusal, after one
    // request.
    void identityAndEmailGates_data()
    {
        QTest::addColumn<QString>("kyc");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("sent");
        QTest::newRow("identity pending") << "PENDING" << QJsonObject() << "User KYC Verification Required" << 0;
        QTest::newRow("e-mail not verified") << "VERIFIED"
                                             << QJsonObject{{"status", "error"}, {"code", "EMAIL_NOT_VERIFIED"}}
                                             << "Email Verification Required" << 1;
    }
    void identityAndEmailGates()
    {
        QFETCH(QString, kyc);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, dialog);
        QFETCH(int, sent);
        open();
        // This replaces the VERIFIED default after the page has loaded, so the pending row passes
        // only if the status is asked for at the withdrawal itself.
        f->backend.on("GET", "/kyc/status", FakeReply::json(success(QJsonObject{{"user_kyc_status", kyc}})));
        f->backend.on("POST", "/payments/withdrawals", FakeReply::json(reply));
        QVERIFY(!syncAwait(payments->withdrawal()->requestWithdrawal("b-ngn", 100)));
        QCOMPARE(payments->withdrawal()->dialogTitle(), dialog);
        QCOMPARE(f->backend.count("POST", "/payments/withdrawals"), sent);
        // Accepting either dialog leads to the profile.
        payments->withdrawal()->closeDialog(true);
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/profile"));
    }

    // Checks before sending, with the fee of the exact amount: 4,950.00 +
    // 50.00 equals the balance and passes; a cent more is refused.
    void withdrawalChecks_data()
    {
        // An empty body marks the rows in which nothing may be sent.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QByteArray>("body");
        // The body is compared byte for byte, which also fixes the key order: the bank account
        // comes before the amount, though sorting would reverse them.
        QTest::newRow("equal to the balance") << "4950.00" << "Success / Withdrawal requested successfully"
                                              << QByteArray(R"({"bank_account_id":"b-ngn","amount_cents":495000})");
        // 495001 plus the fee of 5000 is 500001, one more than the balance of 500000.
        QTest::newRow("a cent more") << "4950.01" << "Error / Total debit (amount + fee) exceeds available balance"
                                     << QByteArray();
        // 0.004 is less than one minor unit, so it must be refused and not sent as zero.
        QTest::newRow("below a minor unit") << "0.004" << "Error / Invalid amount" << QByteArray();
        // A comma is refused rather than guessed at, since it could mean thousands or decimals.
        QTest::newRow("grouped") << "4,950" << "Error / Invalid amount" << QByteArray();
        // Floating-point parsers may accept this word as a number, and comparisons with the result
        // would then be false, so it has to be stopped as text.
        QTest::newRow("NaN") << "NaN" << "Error / Invalid amount" << QByteArray();
    }
    void withdrawalChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        QFETCH(QByteArray, body);
        context->currency = "NGN";
        open();
        f->backend.on("POST", "/payments/withdrawals", FakeReply::json(QJsonObject{{"status", "success"}}));
        payments->withdrawal()->openWithdrawal();
        // Opening the sheet preselects the verified account in the wallet's currency, so the test
        // never picks a bank.
        QCOMPARE(payments->withdrawal()->property("withdrawalBankId").toString(), "b-ngn");
        payments->withdrawal()->setWithdrawalAmountText(typed);
        syncAwait(payments->withdrawal()->withdrawalFlow());
        QTRY_VERIFY2(f->notices.contains(notice), qPrintable(f->notices.join('\n')));
        const QList<RecordedRequest> sent = f->backend.requests("POST", "/payments/withdrawals");
        // Counting comes before reading the body, because first() on an empty list is not allowed.
        QCOMPARE(sent.size(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty())
            QCOMPARE(sent.first().body, body);
    }

    // A fee asked for an earlier amount that answers last is not used.
    void staleFeeIgnored()
    {
        context->currency = "NGN";
        open();
        // Typing "1" asks for 100 minor units and gets a fee of 99999 after 400 ms; "12" asks for
        // 1200 and gets 10 at once. The older answer therefore arrives last.
        f->backend.on("GET", "/payments/withdrawals/fee", [](const RecordedRequest &request) {
            const qint64 amount = request.query.queryItemValue("amount_cents").toLongLong();
            FakeReply reply = FakeReply::json(success(QJsonObject{{"transfer_fee_cents", amount == 100 ? 99999 : 10}}));
            reply.delayMs = amount == 100 ? 400 : 0;
            return reply;
        });
        payments->withdrawal()->openWithdrawal();
        payments->withdrawal()->setWithdrawalAmountText("1");
        payments->withdrawal()->setWithdrawalAmountText("12");
        QTRY_COMPARE(payments->withdrawal()->withdrawalFeeLine(), QStringLiteral("NGN 0.10"));
        // The wait is longer than the 400 ms delay. Without it the check would pass before the
        // late fee had a chance to overwrite the line.
        QTest::qWait(600);
        QCOMPARE(payments->withdrawal()->withdrawalFeeLine(), QStringLiteral("NGN 0.10"));
        // 12.00 plus the fee of 0.10; the stale fee would have shown here as well.
        QCOMPARE(payments->withdrawal()->withdrawalTotalLine(), QStringLiteral("NGN 12.10"));
    }

    // A refused or unsent fee request ends "Calculating..." with a failure
    // and no total; the fee of an earlier amount is not kept for this one.
    void aFailedFeeShowsNoTotal_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // A refusal still brings a readable reply, whereas a dropped connection brings none, and
        // both have to end the calculation.
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Down"}}, 503);
        QTest::newRow("not sent") << FakeReply::dropped();
    }
    void aFailedFeeShowsNoTotal()
    {
        QFETCH(FakeReply, reply);
        context->currency = "NGN";
        open();
        payments->withdrawal()->openWithdrawal();
        payments->withdrawal()->setWithdrawalAmountText("100");
        // A valid fee must be on screen first, or there would be no earlier value that could
        // wrongly stay.
        QTRY_COMPARE(payments->withdrawal()->withdrawalFeeLine(), QStringLiteral("NGN 10.00"));
        f->backend.on("GET", "/payments/withdrawals/fee", reply);
        payments->withdrawal()->setWithdrawalAmountText("200");
        QTRY_COMPARE(payments->withdrawal()->withdrawalFeeLine(), QStringLiteral("Could not be calculated"));
        // A total without its fee would be too low, so a dash is shown while the amount itself
        // stays readable.
        QCOMPARE(payments->withdrawal()->withdrawalTotalLine(), QStringLiteral("-"));
        QCOMPARE(payments->withdrawal()->withdrawalAmountLine(), QStringLiteral("NGN 200.00"));
    }

    void withdrawOpensOnlyWithABankInTheWalletCurrency()
    {
        context->currency = "GBP";
        // The wallet is GBP, but the accounts from init are only USD and NGN, so none can receive
        // the money.
        f->backend.on("GET", "/payments/wallet/list", FakeReply::json(success(QJsonArray{wallet("GBP", 100)})));
        open();
        // A spy records only what is emitted after it is made, so it has to exist before the sheet
        // is asked for.
        QSignalSpy opened(payments->withdrawal(), &WithdrawalController::withdrawalSheetRequested);
        payments->withdrawal()->openWithdrawal();
        QVERIFY(f->notices.contains("Error / Add a verified bank account for GBP first"));
        QCOMPARE(opened.size(), 0);
    }

    // The PIN lives 900 s on the process clock and goes on the 901st tick.
    void permitPinCountdown()
    {
        context->role = "SALES_REP";
        f->backend.on("POST", "/staff/stf-1/permit-code", FakeReply::json(QJsonObject{{"status", "success"}, {"code", "482913"}}));
        open();
        // The staff id is still empty, so the call ends with a notice and no request.
        syncAwait(payments->permit()->generatePermitCode());
        QVERIFY(f->notices.contains("Error / Staff record not found"));
        QCOMPARE(f->backend.count("POST", "/staff/stf-1/permit-code"), 0);

        context->staff = "stf-1";
        syncAwait(payments->permit()->generatePermitCode());
        QCOMPARE(payments->permit()->permitPin(), "482913");
        QCOMPARE(payments->permit()->permitExpiry(), "Expires in 15:00");
        // The clock moves one second per step so that each tick is counted: 65 ticks leave 835
        // seconds, which is 13:55.
        for (int tick = 0; tick < 65; ++tick)
            f->clock.advance(1000);
        QCOMPARE(payments->permit()->permitExpiry(), "Expires in 13:55");
        // Continues up to 900 ticks in all. The countdown then reads zero, but the PIN is still
        // shown until one more tick.
        for (int tick = 65; tick < 900; ++tick)
            f->clock.advance(1000);
        QCOMPARE(payments->permit()->permitSecondsLeft(), 0);
        QCOMPARE(payments->permit()->permitPin(), "482913");
        f->clock.advance(1000);
        QCOMPARE(payments->permit()->permitPin(), QString());

        // Closing stops the countdown.
        syncAwait(payments->permit()->generatePermitCode());
        payments->shutDown();
        // A countdown still running would have dropped below 900 by now.
        f->clock.advance(5000);
        QCOMPARE(payments->permit()->permitSecondsLeft(), 900);
    }

    // A success whose code is neither text nor a number, or is empty, gives
    // no permit to hand over: it is a failure, not a blank PIN.
    void aCodeThatIsNoTextIsNoPermit_data()
    {
        // The column holds a raw JSON value, so each row can put a different kind into the reply.
        QTest::addColumn<QJsonValue>("code");
        // The object and the list contain a plausible PIN, which must not be dug out of them.
        QTest::newRow("object") << QJsonValue(QJsonObject{{"pin", "482913"}});
        QTest::newRow("list") << QJsonValue(QJsonArray{"482913"});
        QTest::newRow("empty text") << QJsonValue(QString());
        QTest::newRow("true") << QJsonValue(true);
    }

    void aCodeThatIsNoTextIsNoPermit()
    {
        QFETCH(QJsonValue, code);
        context->role = "SALES_REP";
        context->staff = "stf-1";
        f->backend.on("POST", "/staff/stf-1/permit-code",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"code", code}}));
        open();
        syncAwait(payments->permit()->generatePermitCode());
        QCOMPARE(payments->permit()->permitPin(), QString());
        QVERIFY(f->notices.contains("Error / Failed to generate PIN"));
        // The one request shows that the failure comes from reading the reply, not from a check
        // made before sending.
        QCOMPARE(f->backend.count("POST", "/staff/stf-1/permit-code"), 1);
    }

    // No balance: nothing is asked.
    void permitWithoutBalance()
    {
        context->role = "SALES_REP";
        context->staff = "stf-1";
        f->backend.on("GET", "/payments/wallet/list", FakeReply::json(success(QJsonArray{wallet("USD", 0)})));
        open();
        // The notice is looked for right after the call, without waiting, so the empty balance has
        // to be noticed before anything asynchronous starts.
        payments->permit()->generatePin();
        QVERIFY(f->notices.contains("Error / No unpaid commission balance to claim"));
        QCOMPARE(f->backend.count("POST", "/staff/stf-1/permit-code"), 0);
    }

    // The bank form asks for the countries once per opening, and after a
    // registration opens the code sheet for the new account.
    void bankRegistration()
    {
        context->currency = "NGN";
        open();
        serveNigerianBanks();
        f->backend.on("POST", "/payments/banks/resolve",
                      FakeReply::json(success(QJsonObject{{"account_name", "ADA OBI"}})));
        PayoutBankForm *form = payments->banks()->bankForm();
        form->open({});
        // selectBank is given only the code, so the list must have arrived for the name GTBank to
        // be found.
        QTRY_COMPARE(form->countryBanks().size(), 1);
        form->selectBank("058");
        QCOMPARE(form->property("bankName").toString(), "GTBank");
        // Three quick edits, of 7, 8 and 9 digits, must cost a single lookup, as the count below
        // shows.
        form->setAccountNumber("0123456");
        form->setAccountNumber("01234567");
        form->setAccountNumber("012345678");
        QTRY_COMPARE(form->property("accountName").toString(), "ADA OBI");
        QCOMPARE(f->backend.count("POST", "/payments/banks/resolve"), 1);
        syncAwait(form->submitFlow());
        QVERIFY(!form->shown());
        // The code sheet follows the closing of the form within 300 ms on the test clock, so the
        // clock is moved instead of waiting in real time.
        f->clock.advance(300);
        QTRY_VERIFY(form->verifyShown());
        // The id comes from bank_account_id in the reply to the registration.
        QCOMPARE(form->verifyAccountId().toString(), "b-new");
        QCOMPARE(f->backend.count("GET", "/payments/banks/supported-countries"), 1);
        const QJsonObject sent = f->backend.requests("POST", "/payments/banks/add").first().json().toObject();
        QCOMPARE(sent.value("account_name").toString(), "ADA OBI");
        QCOMPARE(sent.value("bank_name").toString(), "GTBank");
        QCOMPARE(sent.value("business_id").toString(), "biz-1");
        // The keys go out in the form's order, not sorted.
        const QByteArray raw = f->backend.requests("POST", "/payments/banks/add").first().body;
        // The raw bytes are compared because a parsed QJsonObject no longer knows the order sent.
        // Sorted keys would start with account_name.
        QVERIFY2(raw.startsWith("{\"business_id\":\"biz-1\",\"country\":"), raw.constData());
        QVERIFY(raw.indexOf("\"account_name\"") < raw.indexOf("\"account_number\""));
        // Alphabetically bank_code would come first, so this pair tells the form's order from a
        // sorted one.
        QVERIFY(raw.indexOf("\"bank_name\"") < raw.indexOf("\"bank_code\""));
    }

    // The person types the holder's name while the lookup is out: the name
    // that comes back replaces what was typed, whole, and that is what is sent.
    void aLookedUpNameReplacesTheTypedOne()
    {
        context->currency = "NGN";
        open();
        serveNigerianBanks();
        FakeReply slow = FakeReply::json(success(QJsonObject{{"account_name", "ADAEZE OKAFOR"}}));
        // The delay keeps the lookup out long enough for the name to be typed in the meantime.
        slow.delayMs = 300;
        f->backend.on("POST", "/payments/banks/resolve", slow);
        PayoutBankForm *form = payments->banks()->bankForm();
        form->open({});
        QTRY_COMPARE(form->countryBanks().size(), 1);
        form->selectBank("058");
        QString typed;
        // The number grows digit by digit as from a keyboard, giving ten edits in place of one.
        for (const QChar digit : QStringLiteral("0123456789")) {
            typed += digit;
            form->setAccountNumber(typed);
        }
        // The lookup must already be under way here, or the typing below would not overlap with
        // it.
        QVERIFY(form->resolving());
        // Each partial text is written to the property, so the test sees whether an intermediate
        // state survives or gets mixed with the looked-up name.
        for (const QString &partial : {QStringLiteral("A"), QStringLiteral("Ad"), QStringLiteral("Ada")})
            form->setProperty("accountName", partial);
        QTRY_VERIFY(!form->resolving());
        QCOMPARE(form->property("accountName").toString(), QStringLiteral("ADAEZE OKAFOR"));
        // Neither the ten digits nor the typed name may lead to another lookup.
        QCOMPARE(f->backend.count("POST", "/payments/banks/resolve"), 1);
        syncAwait(form->submitFlow());
        const QJsonObject sent = f->backend.requests("POST", "/payments/banks/add").first().json().toObject();
        // The request is checked as well as the field, since a stale copy of the typed name could
        // still be sent.
        QCOMPARE(sent.value("account_name").toString(), QStringLiteral("ADAEZE OKAFOR"));
        QCOMPARE(sent.value("account_number").toString(), QStringLiteral("0123456789"));
    }
};

// Both FakeContext and the test class use Q_OBJECT in this source file, so the moc code is
// included last, after both definitions.
TRADVALE_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
