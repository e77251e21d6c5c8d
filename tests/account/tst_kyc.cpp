/*
 * Drives the identity check of the profile page from the first press to the opened web page,
 * against a scripted backend and a fake platform. initiateUserKyc() asks for /kyc/status, which
 * leads either to a notice or to the fee dialog, and confirming that dialog posts to /kyc/verify.
 * isKycLoading() stays up until the flow has ended, so the tests wait for it to drop before they
 * judge the outcome. Replies have to be registered before the step that asks for them. Two smaller
 * tests look at the error raised by the status call and at the colours of the badge.
 */
#include "tst_profile_fixture.h"

#include "account/ProfileController.h"
#include "api/KycApi.h"

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

namespace {

// Leaves the HTTP status at the default of FakeReply::json, so a row that needs a refusal such as
// 500 builds its reply by hand.
FakeReply status(QJsonObject data)
{
    return FakeReply::json(QJsonObject{{"status", "success"}, {"data", data}});
}

// Both flags are needed to reach the fee dialog: without the wallet the flow ends in the wallet
// notice, without user_can_verify in the balance notice.
const QJsonObject kCanVerify{{"user_has_wallet", true}, {"user_can_verify", true}};

} // namespace

class TestKyc : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

private Q_SLOTS:
    // The PENDING profile is a default. A test that needs another status registers the same route
    // again before it opens the page.
    void init()
    {
        f = std::make_unique<AccountFixture>();
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"kyc_status", "PENDING"}})));
    }

    // Destroys the fixture before the next init() builds one. Assigning over the old pointer would
    // create the new fixture while the old one was still alive.
    void cleanup() { f.reset(); }

    // What the status document leads to: a refusal notice, or the fee dialog
    // with the fee text on its button.
    void startFlow_data()
    {
        QTest::addColumn<FakeReply>("statusReply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("confirmLabel");
        const QString noWallet = "Wallet Required / You do not have an active wallet. You must set up and fund a "
                                 "wallet before verifying your identity.";
        // An absent user_has_wallet counts as false. The 500 reply below ends in the same notice,
        // because a status that could not be fetched leaves the wallet unknown.
        QTest::newRow("no wallet") << status({{"user_can_verify", true}}) << noWallet << QString();
        QTest::newRow("status refused") << FakeReply::json(QJsonObject{}, 500) << noWallet << QString();
        // An absent user_can_verify counts as false, and since the wallet exists the refusal is
        // about its balance. 250000 cents read 2500.00, and as the currency is not USD the dollar
        // price is added in brackets.
        QTest::newRow("wallet without can-verify")
            << status({{"user_has_wallet", true}, {"user_currency", "NGN"}, {"user_verification_fee_cents", 250000}})
            << "Insufficient Balance / Your wallet balance is insufficient to cover the verification fee "
               "(NGN 2500.00 ($1.50 USD)). Please top up your wallet first."
            << QString();
        // 150 cents read 1.50, with the currency in front and no dollar price behind it.
        QTest::newRow("USD has no suffix")
            << status({{"user_has_wallet", true}, {"user_can_verify", true}, {"user_currency", "USD"},
                       {"user_verification_fee_cents", 150}})
            << QString() << "Proceed & Pay USD 1.50";
        // 999 cents would read 9.99, but without a currency the amount is not used and the
        // built-in text stays.
        QTest::newRow("no currency keeps the default fee")
            << status({{"user_has_wallet", true}, {"user_can_verify", true}, {"user_verification_fee_cents", 999}})
            << QString() << "Proceed & Pay $1.50 USD";
        // The string "yes" is not a boolean, so reading stops there. The wallet flag read before
        // it stays true, which is why this ends in the balance notice and not in the wallet one.
        QTest::newRow("wrong type keeps what was read before it")
            << status({{"user_has_wallet", true}, {"user_can_verify", "yes"}}) 
            << "Insufficient Balance / Your wallet balance is insufficient to cover the verification fee "
               "($1.50 USD). Please top up your wallet first."
            << QString();
    }

    // A row fills either notice or confirmLabel. The empty one tells the test which of the two
    // endings to wait for.
    void startFlow()
    {
        QFETCH(FakeReply, statusReply);
        QFETCH(QString, notice);
        QFETCH(QString, confirmLabel);
        f->backend.on("GET", "/kyc/status", statusReply);
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        profile->initiateUserKyc();
        // No event loop has run since the press, so the flag must be raised inside the call itself
        // and not when the reply arrives.
        QVERIFY(profile->isKycLoading());
        if (!confirmLabel.isEmpty()) {
            QTRY_VERIFY(profile->kycDialog()->isOpen());
            QCOMPARE(profile->kycDialog()->confirmLabel(), confirmLabel);
            // The flow still counts as running while the dialog waits for an answer. cancel() is
            // the step that ends it, and it does so without a notice.
            QVERIFY(profile->isKycLoading());
            profile->kycDialog()->cancel();
            QVERIFY(f->notices.isEmpty());
        } else {
            QTRY_COMPARE(f->lastNotice(), notice);
        }
        QTRY_VERIFY(!profile->isKycLoading());
        // Neither ending confirms the fee, so no verification session may have been requested.
        QCOMPARE(f->backend.count("POST", "/kyc/verify"), 0);
    }

    // Two presses while the status is on its way open one session at most.
    void aSecondPressDoesNothingWhileTheFlowRuns()
    {
        FakeReply slow = status(kCanVerify);
        // The delay keeps the first status request open, so the second press falls in the middle
        // of it.
        slow.delayMs = 100;
        f->backend.on("GET", "/kyc/status", slow);
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        profile->initiateUserKyc();
        profile->initiateUserKyc();
        QTRY_VERIFY(profile->kycDialog()->isOpen());
        // This press comes with the dialog already open, a later stage of the same flow, and must
        // not ask for the status again.
        profile->initiateUserKyc();
        QCOMPARE(f->backend.count("GET", "/kyc/status"), 1);
        profile->kycDialog()->cancel();
        QTRY_VERIFY(!profile->isKycLoading());
    }

    void startRequest_data()
    {
        // opens is what the fake launcher reports back, and launched is the address it should have
        // recorded, empty where none is expected.
        QTest::addColumn<FakeReply>("startReply");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("launched");
        QTest::addColumn<QString>("notice");
        const QString page = QStringLiteral("https://verify.example/s/1");
        QTest::newRow("opened") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", page}}}})
                                << true << page << QString();
        // The launcher reports failure, so the address goes into the notice for the user to open
        // by hand.
        QTest::newRow("cannot be opened")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", page}}}}) << false
            << QString() << "Verification Link / Open URL to complete verification: " + page;
        // A success reply without a url gives neither a launch nor a notice; the loading flag just
        // drops.
        QTest::newRow("no url ends quietly")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}) << true << QString()
            << QString();
        // A file address is kept from the launcher and reported as a failed request, although the
        // reply itself says success.
        QTest::newRow("not a web address")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", "file:///etc/passwd"}}}})
            << true << QString() << "Verification Request Failed / Failed to initiate verification session.";
        // A 400 shows the backend's own message. The 500 in the next row goes through an exception
        // instead, whose text ends up inside the notice.
        QTest::newRow("refused with 400")
            << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Already verified"}}, 400) << true
            << QString() << "Verification Request Failed / Already verified";
        QTest::newRow("unexpected status")
            << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << true << QString()
            << "Error / An error occurred initiating verification: Exception: Failed to initiate KYC";
    }

    void startRequest()
    {
        QFETCH(FakeReply, startReply);
        QFETCH(bool, opens);
        QFETCH(QString, launched);
        QFETCH(QString, notice);
        f->platform.urlLauncher.succeeds = opens;
        f->backend.on("GET", "/kyc/status", status(kCanVerify));
        f->backend.on("POST", "/kyc/verify", startReply);
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        profile->initiateUserKyc();
        QTRY_VERIFY(profile->kycDialog()->isOpen());
        profile->kycDialog()->confirm();
        QTRY_VERIFY(!profile->isKycLoading());
        QCOMPARE(f->lastNotice(), notice);
        // value(0) on an empty list yields a default element whose text is empty, so rows without
        // a launch compare equal to their empty column instead of failing on an index.
        QCOMPARE(f->platform.urlLauncher.launched.value(0).toString(), launched);
        const RecordedRequest sent = f->backend.requests("POST", "/kyc/verify").value(0);
        // The type travels twice, in the query and in the JSON body, and both have to agree.
        QCOMPARE(sent.query.queryItemValue("type"), QStringLiteral("user"));
        QCOMPARE(sent.json().toObject(), (QJsonObject{{"type", "user"}}));
        QVERIFY(!sent.header("authorization").isEmpty());
    }

    // The error carries a fixed text; the "bad" sent by the backend does not appear in it.
    void statusOtherThan200Raises()
    {
        f->backend.on("GET", "/kyc/status", FakeReply::json(QJsonObject{{"message", "bad"}}, 400));
        try {
            // syncAwait passes on the exception thrown inside the coroutine. If nothing is thrown,
            // QFAIL ends the test here.
            syncAwait(KycApi::getKycStatus());
            QFAIL("no error raised");
        } catch (const KycError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Exception: Failed to fetch KYC status"));
        }
    }

    // The comparison is case-sensitive: "pending" gets the same orange as FAILED, not the blue of
    // PENDING.
    void badgeFollowsTheExactStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("verified");
        QTest::newRow("VERIFIED") << "VERIFIED" << QColor(0x38, 0x8E, 0x3C) << true;
        QTest::newRow("PENDING") << "PENDING" << QColor(0x19, 0x76, 0xD2) << false;
        QTest::newRow("pending in lower case") << "pending" << QColor(0xF5, 0x7C, 0x00) << false;
        QTest::newRow("FAILED") << "FAILED" << QColor(0xF5, 0x7C, 0x00) << false;
    }

    void badgeFollowsTheExactStatus()
    {
        QFETCH(QString, status);
        QFETCH(QColor, text);
        QFETCH(bool, verified);
        // Replaces the PENDING profile from init(). It has to come before openProfile(), which
        // leads to the profile being fetched.
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"kyc_status", status}})));
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        QCOMPARE(profile->kycStatus(), status);
        QCOMPARE(profile->kycBadgeText(), text);
        QCOMPARE(profile->isKycVerified(), verified);
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
TRADVALE_TEST_MAIN(TestKyc)
#include "tst_kyc.moc"
