/*
 * Checks two-factor authentication from the profile screen: drawing the QR code, turning the
 * feature on through the setup dialog, and turning it off through the disable dialog. Turning it
 * on takes two requests with the dialog in between: setup delivers the secret and address, the
 * user enters a code, and verify confirms it. The controller is suspended while the dialog is
 * open, so the tests also cover how that wait ends on verifying, dismissing or leaving the screen.
 * Replies are registered with the fake server before the step that requests them, and notices
 * record what the user was told.
 */
#include "tst_profile_fixture.h"

#include "account/ProfileController.h"
#include "ui/QrCode.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <ZXing/ReadBarcode.h>

#include <memory>

// Needed for the FakeReply columns of the data-driven tests, which are stored as QVariant.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The secret parameter repeats kSecret, so the address and the secret shown as text describe the
// same key. The %40 is an encoded @ and must come back from the QR code still encoded.
const QString kUri = QStringLiteral("otpauth://totp/Tradvale:ada%40x.io?secret=JBFHX9CSUMMI2IFV&issuer=Tradvale");
const QString kSecret = QStringLiteral("JBFHX9CSUMMI2IFV");

// The secret and the address sit inside the data object. A reply with status success but without
// that object is treated as a failure, as the first row of setupFailures_data() shows.
QJsonObject setupReply()
{
    return {{"status", "success"}, {"data", QJsonObject{{"secret", kSecret}, {"provisioning_uri", kUri}}}};
}

// What a phone camera reads from the symbol as the dialog shows it: on white.
QString decode(const QImage &symbol)
{
    // One byte per pixel, which is the layout that ImageFormat::Lum expects below.
    QImage onWhite(symbol.size(), QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, and the symbol is transparent between its modules, so
    // the white has to be laid down first.
    onWhite.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so drawing has finished
    // before the pixels are read.
    QPainter(&onWhite).drawImage(0, 0, symbol);
    // The view refers to the image's memory without copying it, so onWhite must outlive the read.
    // The row stride is passed because QImage pads rows to four bytes: a symbol 150 pixels wide
    // takes 152 bytes a row.
    const ZXing::ImageView view(onWhite.constBits(), onWhite.width(), onWhite.height(), ZXing::ImageFormat::Lum,
                                int(onWhite.bytesPerLine()));
    const ZXing::Result result
        = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    // An unreadable symbol gives a null string, which makes the comparison with the address fail.
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

class TestTwoFactorSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<AccountFixture>();
        // The standard profile for this class; disable() registers its own with two-factor already
        // on.
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"first_name", "Ada"}})));
    }

    void cleanup() { f.reset(); }

    // 150 pixels with a margin of 10, as the dialog draws it, reads back as
    // the provisioning address; modules are black on transparency.
    void qrCodeDecodesToTheProvisioningAddress()
    {
        const QImage symbol = QrCode::render(kUri, 150, 10);
        QCOMPARE(symbol.size(), QSize(150, 150));
        QCOMPARE(decode(symbol), kUri);
        QCOMPARE(symbol.pixelColor(5, 5).alpha(), 0);    // the margin stays clear
        // With a margin of 10 the symbol starts at pixel 10, so (11, 11) falls in the dark outer
        // ring of the top left finder pattern.
        QCOMPARE(symbol.pixelColor(11, 11), QColor(Qt::black)); // a finder pattern corner
        // Empty text has no symbol: encode() returns no value, and render() leaves the image
        // transparent, checked here at its centre.
        QVERIFY(!QrCode::encode(QString()).has_value());
        QVERIFY(QrCode::render(QString(), 150, 10).pixelColor(75, 75).alpha() == 0);
    }

    void setupThenVerifyTurnsItOn()
    {
        f->backend.on("POST", "/auth/2fa/setup", FakeReply::json(setupReply()));
        f->backend.on("POST", "/auth/2fa/verify", FakeReply::json(QJsonObject{{"status", "success"}}));
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        TwoFactorSetupDialog *dialog = profile->setupDialog();
        // Switching on does not change the state yet. It starts the setup request, and loading
        // stays on until the reply opens the dialog.
        profile->toggle2FA(true);
        QVERIFY(profile->isLoading());
        QTRY_VERIFY(dialog->isOpen());
        QVERIFY(!profile->isLoading());
        QCOMPARE(dialog->provisioningUri(), kUri);
        QCOMPARE(dialog->secret(), kSecret);
        // The setup request has no body.
        QVERIFY(f->backend.requests("POST", "/auth/2fa/setup").value(0).body.isEmpty());

        dialog->copySecret();
        QCOMPARE(f->platform.clipboard.contents, kSecret);
        QCOMPARE(f->lastNotice(), QStringLiteral("Copied / Secret key copied to clipboard"));

        // Only the length is checked: five digits stay, six letters go.
        dialog->setCode(QStringLiteral("12345"));
        dialog->verify();
        // A code that is too short is stopped inside the dialog: the error appears next to the
        // field, the dialog stays open and the flow keeps waiting.
        QCOMPARE(dialog->codeError(), QStringLiteral("Please enter 6 digits"));
        QVERIFY(dialog->isOpen());
        dialog->setCode(QStringLiteral("abcdef"));
        dialog->verify();
        // The dialog closes as soon as the length is accepted, before the server has judged the
        // code. The switch turns on later, when the verify reply arrives, hence the wait that
        // follows.
        QVERIFY(!dialog->isOpen());
        QTRY_VERIFY(profile->is2FAEnabled());
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Two-factor authentication is now active."));
        QCOMPARE(f->backend.requests("POST", "/auth/2fa/verify").value(0).json().toObject(),
                 (QJsonObject{{"otp", "abcdef"}}));
        QVERIFY(!profile->isLoading());
        // The secret does not outlive the dialog, on the clipboard either.
        QCOMPARE(dialog->secret(), QString());
        QCOMPARE(f->platform.clipboard.contents, QString());
    }

    void closingTheSetupDialogLeavesItOff()
    {
        f->backend.on("POST", "/auth/2fa/setup", FakeReply::json(setupReply()));
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        profile->toggle2FA(true);
        QTRY_VERIFY(profile->setupDialog()->isOpen());
        profile->setupDialog()->copySecret();
        profile->setupDialog()->dismiss();
        // Dismissing removes the copied secret from the clipboard. This is waited for, because it
        // need not have happened by the time dismiss() returns.
        QTRY_COMPARE(f->platform.clipboard.contents, QString());
        // Drops the notice of the first round, so the final check covers the second round alone.
        f->notices.clear();
        // Something the user copied since is theirs: it stays.
        profile->toggle2FA(true);
        QTRY_VERIFY(profile->setupDialog()->isOpen());
        profile->setupDialog()->copySecret();
        // The clipboard no longer holds the secret, so the clean-up after dismissing has to
        // compare the contents before clearing them.
        f->platform.clipboard.setText(QStringLiteral("my own note"));
        profile->setupDialog()->dismiss();
        QTRY_VERIFY(!profile->setupDialog()->isOpen());
        QCOMPARE(f->platform.clipboard.contents, QStringLiteral("my own note"));
        QVERIFY(!profile->is2FAEnabled());
        QCOMPARE(f->backend.count("POST", "/auth/2fa/verify"), 0);
        // The copy notice is expected; with it removed, the empty list proves that dismissing is
        // silent and not reported as an error.
        f->notices.removeAll(QStringLiteral("Copied / Secret key copied to clipboard"));
        QVERIFY(f->notices.isEmpty());
    }

    // Leaving the screen with the dialog open ends the setup: the flow would
    // otherwise stay suspended on a dialog nobody can answer, and its
    // coroutines would never be freed.
    void leavingTheScreenEndsTheSetup()
    {
        f->backend.on("POST", "/auth/2fa/setup", FakeReply::json(setupReply()));
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        TwoFactorSetupDialog *dialog = profile->setupDialog();
        profile->toggle2FA(true);
        QTRY_VERIFY(dialog->isOpen());
        // Created after the dialog has opened, so the signal from filling in the secret is not
        // counted and the single one expected below comes from clearing it.
        QSignalSpy setupEnded(dialog, &TwoFactorSetupDialog::setupChanged);
        // Becomes null when the controller is deleted, which makes the deletion observable without
        // touching a dead object.
        const QPointer<ProfileController> watched(profile);
        Navigator::instance().pop();
        // The dialog is read directly after the pop. Once the wait below has seen the controller
        // go, the test uses just the spy, which keeps its records after the sender is gone.
        QVERIFY(!dialog->isOpen());
        QTRY_VERIFY(!watched);
        QCOMPARE(setupEnded.count(), 1); // the dialog's wait returned and cleared the secret
        QCOMPARE(f->backend.count("POST", "/auth/2fa/verify"), 0);
        QVERIFY(f->notices.isEmpty());
    }

    void setupFailures_data()
    {
        QTest::addColumn<FakeReply>("setup");
        QTest::addColumn<FakeReply>("verify");
        QTest::addColumn<QString>("notice");
        const FakeReply ok = FakeReply::json(setupReply());
        // The empty FakeReply in this and the next two rows fills the verify column; their setup
        // fails, so no code is ever submitted.
        QTest::newRow("success without data")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"message", "No secret"}}) << FakeReply{}
            << "Error / No secret";
        QTest::newRow("setup refused") << FakeReply::json(QJsonObject{{"status", "error"}}, 400) << FakeReply{}
                                       << "Error / Failed to initiate 2FA setup";
        QTest::newRow("setup unreadable") << FakeReply::raw("<html>") << FakeReply{}
                                          << "Error / Failed to set up two-factor authentication";
        // A refused code has its own notice title and text, while a verify request that gets no
        // answer falls back to the general setup failure.
        QTest::newRow("code refused") << ok << FakeReply::json(QJsonObject{{"status", "error"}}, 400)
                                      << "Verification Failed / Invalid code. Try again.";
        QTest::newRow("verify not sent") << ok << FakeReply::dropped()
                                         << "Error / Failed to set up two-factor authentication";
    }

    void setupFailures()
    {
        QFETCH(FakeReply, setup);
        QFETCH(FakeReply, verify);
        QFETCH(QString, notice);
        f->backend.on("POST", "/auth/2fa/setup", setup);
        f->backend.on("POST", "/auth/2fa/verify", verify);
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        profile->toggle2FA(true);
        // Setup ends in one of two ways, an open dialog or a notice, and waiting for either lets
        // one test body serve all rows.
        QTRY_VERIFY(profile->setupDialog()->isOpen() || !f->notices.isEmpty());
        if (profile->setupDialog()->isOpen()) {
            profile->setupDialog()->setCode(QStringLiteral("123456"));
            profile->setupDialog()->verify();
        }
        QTRY_COMPARE(f->lastNotice(), notice);
        // Whichever step failed, two-factor stays off and the loading state is released.
        QVERIFY(!profile->is2FAEnabled());
        QVERIFY(!profile->isLoading());
    }

    void disable_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("stillOn");
        QTest::newRow("accepted") << FakeReply::json(QJsonObject{{"status", "success"}})
                                  << "Success / Two-factor authentication has been disabled." << false;
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wrong code"}}, 400)
                                 << "Error / Wrong code" << true;
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / Failed to disable 2FA" << true;
    }

    void disable()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(bool, stillOn);
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"is_2fa_enabled", true}})));
        f->backend.on("POST", "/auth/2fa/disable", reply);
        ProfileController *profile = f->openProfile();
        QVERIFY(profile);
        // Checked without waiting, so openProfile() must have the profile read by the time it
        // returns.
        QVERIFY(profile->is2FAEnabled());
        profile->toggle2FA(false);
        // Switching off asks for a code first: the dialog opens at once, and the request follows
        // from verify().
        QVERIFY(profile->disableDialog()->isOpen());
        profile->disableDialog()->setCode(QStringLiteral("654321"));
        profile->disableDialog()->verify();
        QTRY_COMPARE(f->lastNotice(), notice);
        // The switch changes when the server accepts. After a refusal or a lost connection the
        // account still has two-factor on, and the switch must say so.
        QCOMPARE(profile->is2FAEnabled(), stillOn);
        QVERIFY(!profile->isLoading());
        QCOMPARE(f->backend.requests("POST", "/auth/2fa/disable").value(0).json().toObject(),
                 (QJsonObject{{"otp", "654321"}}));
    }
};

TRADVALE_TEST_MAIN(TestTwoFactorSetup)
#include "tst_twofactorsetup.moc"
