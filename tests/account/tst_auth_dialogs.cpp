/*
 * Drives two dialogs through their C++ objects, without loading their views. The code dialog is a
 * local object in each test, while the verification dialog is a shared instance that tests open
 * through a free function. Outcomes are read from the open state, the callback, the current toast
 * and the navigator's route stack.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "account/OtpVerificationDialog.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"
#include "account/VerificationRequiredDialog.h"

#include <QJsonObject>

#include <memory>

// The small dialogs that other screens open: the six-character code dialog
// and the verification-required dialog.
class TestAuthDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ScreenEnvironment>();
        // Gives each test a known stack with one page, which the navigation checks below count
        // from.
        Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::businessHome));
    }

    void cleanup()
    {
        // The shared dialog outlives a test, so it is closed here, before the environment goes,
        // and cannot start the next test open.
        VerificationRequiredDialog::instance().cancel();
        m_env.reset();
    }

    void codeDialogWantsSixCharacters()
    {
        OtpVerificationDialog dialog;
        QStringList confirmed;
        // Starts true so that the final check passes only if the callback ran and saw the dialog
        // already closed.
        bool openWhenConfirmed = true;
        dialog.show(QStringLiteral("Payout permit"), QStringLiteral("Enter the code"), [&](const QString &code) {
            confirmed << code;
            openWhenConfirmed = dialog.isOpen();
        });
        QVERIFY(dialog.isOpen());

        // One character short: confirm must keep the dialog open, skip the callback and show a
        // notice.
        dialog.setProperty("code", QStringLiteral("12345"));
        dialog.confirm();
        QVERIFY(dialog.isOpen());
        QVERIFY(confirmed.isEmpty());
        // The plain notice: at the top of the window, not a red bottom one.
        const auto notice = ToastHelper::instance().current();
        QVERIFY(notice);
        QCOMPARE(notice->title + " / " + notice->message, QStringLiteral("Error / Please enter a valid 6-digit OTP"));
        QCOMPARE(notice->options.placement, ToastHelper::Placement::Top);

        dialog.setProperty("code", QStringLiteral("123456"));
        dialog.confirm();
        QCOMPARE(confirmed, QStringList{"123456"});
        QVERIFY(!openWhenConfirmed); // closed before the callback runs
    }

    void cancelledCodeDialogCallsNothing()
    {
        OtpVerificationDialog dialog;
        int calls = 0;
        dialog.show(QStringLiteral("T"), QStringLiteral("S"), [&](const QString &) { ++calls; });
        // The code is valid, so only the closed state can be what stops the later confirm from
        // calling back.
        dialog.setProperty("code", QStringLiteral("123456"));
        dialog.cancel();
        dialog.confirm(); // a late press on a closed dialog
        QVERIFY(!dialog.isOpen());
        QCOMPARE(calls, 0);
    }

    void verificationRequiredLeadsToTheProfile()
    {
        // The profile screen loads the signed-in user's profile.
        syncAwait(SessionManager::initSharedPrefrence());
        const QString token = makeLongLivedJwt({{"sub", "u1"}});
        // The same long-lived token serves as access and refresh token; the test needs a signed-in
        // session, not distinct values.
        SessionManager::startSession(token, token);
        m_env->backend.on("GET", "/auth/profile", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}));

        VerificationRequiredDialog &dialog = VerificationRequiredDialog::instance();
        showVerificationRequiredDialog(QStringLiteral("Email Verification Required"),
                                       QStringLiteral("You must verify your email address before creating a business."));
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.title(), QStringLiteral("Email Verification Required"));

        dialog.cancel();
        QVERIFY(!dialog.isOpen());
        // Cancelling only closes the dialog; the stack still holds the home page alone.
        QCOMPARE(Navigator::instance().stack(), QStringList{"/business-home"});

        showVerificationRequiredDialog(QStringLiteral("User KYC Verification Required"), QStringLiteral("..."));
        dialog.goToProfile();
        QVERIFY(!dialog.isOpen());
        // Going to the profile closes the dialog and pushes one page on top of home, so back
        // navigation still leads there.
        QCOMPARE(Navigator::instance().stack(), (QStringList{"/business-home", "/profile"}));
        dialog.goToProfile(); // already closed: no second profile page
        QCOMPARE(Navigator::instance().stack().size(), 2);
    }
};

TRADVALE_TEST_MAIN(TestAuthDialogs)
#include "tst_auth_dialogs.moc"
