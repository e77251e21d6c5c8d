/*
 * Drives the settings controller through its public calls against a fake server and platform, then
 * checks the switches, notices, request bodies and navigation that result. A test first registers
 * its server replies, then opens the screen, acts on the controller and waits with the QTRY
 * macros, which run the event loop so that replies can arrive. Flows with several cases take them
 * from a _data slot, whose rows pair inputs or a server reply with the expected outcome. The
 * fixture is rebuilt around each test, while the theme is a shared object that outlives it and is
 * reset by hand.
 */
#include "tst_profile_fixture.h"

#include "account/SettingsController.h"
#include "ui/Theme.h"

#include <memory>

// Lets a FakeReply travel inside a QVariant, which addColumn<FakeReply>() and QFETCH(FakeReply,
// ...) need.
Q_DECLARE_METATYPE(FakeReply)

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

    // Call this after the replies, preferences and theme of the test are in place, since the
    // screen takes its starting state from them.
    SettingsController *openSettings()
    {
        return f->open<SettingsController>(AppRoutes::settings);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<AccountFixture>();
        // A default answer for the profile read. Tests that need another profile register the same
        // method and path again before opening the screen, and count on the later registration
        // taking its place.
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"is_2fa_enabled", false}})));
    }

    void cleanup()
    {
        f.reset();
        // The mode and the system preference survive the fixture, so without this reset a dark
        // theme left by one row would leak into the next test.
        Theme::instance().setMode(Theme::Mode::System);
        Theme::instance().setSystemPrefersDark(false);
    }

    void darkModeStartsFromTheSavedChoice_data()
    {
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("saved dark") << QVariant("dark") << false << true;
        QTest::newRow("saved light wins over a dark system") << QVariant("light") << true << false;
        // An invalid QVariant stands for no stored entry: the test then skips the insert, and the
        // expected result comes from systemDark alone.
        QTest::newRow("nothing saved follows the system") << QVariant() << true << true;
    }

    void darkModeStartsFromTheSavedChoice()
    {
        QFETCH(QVariant, saved);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        if (saved.isValid())
            f->platform.preferences.values.insert("themeMode", saved);
        // The test itself applies the saved mode to the theme, before the controller is created.
        // For the "light" row with a dark system, isDarkMode() must be false; toggling with true
        // then turns the theme dark and stores "dark".
        Theme::instance().setMode(Theme::modeFromSaved(saved.toString()));
        Theme::instance().setSystemPrefersDark(systemDark);
        SettingsController *settings = openSettings();
        QCOMPARE(settings->isDarkMode(), dark);

        // The argument is the wanted state, not a request to flip. The theme has to follow at
        // once, while the stored preference is waited for.
        settings->toggleDarkMode(!dark);
        QCOMPARE(Theme::instance().isDark(), !dark);
        QTRY_COMPARE(f->platform.preferences.values.value("themeMode").toString(),
                     dark ? QStringLiteral("light") : QStringLiteral("dark"));
    }

    void profileSetsTheSwitches()
    {
        f->backend.on("GET", "/auth/profile",
                      FakeReply::json(AccountFixture::profile({{"push_notifications", false}, {"is_2fa_enabled", true}})));
        SettingsController *settings = openSettings();
        // Read before the event loop runs again, so this sees the starting value, which is on. The
        // profile then turns it off, which proves that the later false came from the server and
        // was not the default.
        QVERIFY(settings->pushNotifications());
        QTRY_VERIFY(settings->is2FAEnabled());
        QVERIFY(!settings->pushNotifications());
        QVERIFY(settings->emailNotifications()); // absent counts as on
    }

    void notificationSwitch_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("notice");
        QTest::newRow("accepted") << FakeReply::json(QJsonObject{{"status", "success"}}) << true << QString();
        // With no message in the reply, the notice falls back to a fixed text; the next row shows
        // that a message from the server replaces it.
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << false
                                 << "Error / Failed to update notification settings";
        QTest::newRow("refused with a message") << FakeReply::json(QJsonObject{{"message", "Try later"}}, 503)
                                                << false << "Error / Try later";
        QTest::newRow("undecodable 200") << FakeReply::raw("<html>") << false << "Error / Failed to parse response";
        QTest::newRow("not sent") << FakeReply::dropped() << false << "Error / Failed to connect to server";
    }

    void notificationSwitch()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, kept);
        QFETCH(QString, notice);
        // Two-factor is on here just to mark the arrival of the profile. With the reply from
        // init() the flag would be false before and after the read, and the wait below could not
        // tell them apart.
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"is_2fa_enabled", true}})));
        f->backend.on("PUT", "/auth/profile", reply);
        SettingsController *settings = openSettings();
        QTRY_VERIFY(settings->is2FAEnabled()); // the profile has been read
        settings->setPushNotifications(false);
        // The switch moves immediately, before the server has answered.
        QVERIFY(!settings->pushNotifications());
        // A dropped connection may be retried once by the network stack.
        QTRY_VERIFY(f->backend.count("PUT", "/auth/profile") >= 1);
        QTRY_COMPARE(f->lastNotice(), notice);
        // A failed update puts the switch back: with kept false the push value returns to true,
        // and with kept true it stays false. The email switch must not move in either case.
        QCOMPARE(settings->pushNotifications(), !kept);
        QVERIFY(settings->emailNotifications());
        // The body is not compared for the dropped row.
        if (!reply.drop) {
            // The request carries both switches, not just the changed one. The email value is true
            // because the profile did not mention it.
            QCOMPARE(f->backend.requests("PUT", "/auth/profile").value(0).json().toObject(),
                     (QJsonObject{{"email_notifications", true}, {"push_notifications", false}}));
        }
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QStringList>("fields"); // current, new, confirmation
        QTest::addColumn<QString>("notice");
        QTest::newRow("current missing") << QStringList{"", "new", "new"}
                                         << "Validation Error / All password fields must be filled";
        QTest::newRow("confirmation missing") << QStringList{"old", "new", ""}
                                              << "Validation Error / All password fields must be filled";
        // The comparison is case-sensitive: "new" and "New" differ.
        QTest::newRow("not matching") << QStringList{"old", "new", "New"}
                                      << "Validation Error / New password and confirmation do not match";
    }

    void passwordChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, notice);
        SettingsController *settings = openSettings();
        settings->setCurrentPassword(fields.at(0));
        settings->setNewPassword(fields.at(1));
        settings->setConfirmPassword(fields.at(2));
        settings->updatePassword();
        // The notice is compared without waiting because these checks run locally inside
        // updatePassword(). The zero count then confirms that nothing was sent.
        QCOMPARE(f->lastNotice(), notice);
        QCOMPARE(f->backend.count("POST", "/auth/change-password"), 0);
    }

    void passwordChange_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("changed");
        QTest::newRow("accepted") << FakeReply::json(QJsonObject{{"status", "success"}})
                                  << "Success / Password updated successfully" << true;
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"message", "Wrong password"}}, 400)
                                 << "Error / Wrong password" << false;
        QTest::newRow("undecodable 200") << FakeReply::raw("") << "Error / Failed to parse response" << false;
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / Failed to connect to server" << false;
    }

    void passwordChange()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(bool, changed);
        f->backend.on("POST", "/auth/change-password", reply);
        SettingsController *settings = openSettings();
        settings->openPasswordSheet();
        // Blanks belong to a password: a password of blanks is filled in.
        settings->setCurrentPassword(QStringLiteral("   "));
        settings->setNewPassword(QStringLiteral("new pass "));
        settings->setConfirmPassword(QStringLiteral("new pass "));
        settings->updatePassword();
        // Loading must already be on here; otherwise the wait on the next line would pass before
        // the request had finished.
        QVERIFY(settings->isLoading());
        QTRY_VERIFY(!settings->isLoading());
        QCOMPARE(f->lastNotice(), notice);
        // Success closes the sheet and empties the new password. After a failure the sheet stays
        // open with "new pass " still in the field, so the user can try again without retyping.
        QCOMPARE(settings->passwordSheetOpen(), !changed);
        QCOMPARE(settings->newPassword(), changed ? QString() : QStringLiteral("new pass "));
        if (!reply.drop) {
            // Blanks go out untouched, at the end of the new password too, and the confirmation is
            // not part of the request.
            QCOMPARE(f->backend.requests("POST", "/auth/change-password").value(0).json().toObject(),
                     (QJsonObject{{"old_password", "   "}, {"new_password", "new pass "}}));
        }
    }

    void deletionChecks_data()
    {
        QTest::addColumn<bool>("twoFactor");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("notice");
        // Unlike in the password change, a password made of blanks counts as missing here.
        QTest::newRow("blank password") << false << "   " << "" << "Validation Error / Please enter your current password to proceed.";
        // A code of one blank counts as missing as well. This check depends on the profile having
        // reported two-factor as on.
        QTest::newRow("no code with 2FA") << true << "pw" << " " << "Validation Error / Please enter your 2FA verification code.";
    }

    void deletionChecks()
    {
        QFETCH(bool, twoFactor);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, notice);
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"is_2fa_enabled", twoFactor}})));
        SettingsController *settings = openSettings();
        // The dialog's checks depend on the two-factor state, so the row with 2FA has to wait for
        // the profile before confirming.
        QTRY_COMPARE(settings->is2FAEnabled(), twoFactor);
        SettingsDeleteDialog *dialog = settings->deleteDialog();
        dialog->show();
        dialog->setPassword(password);
        dialog->setCode(code);
        dialog->confirm();
        QCOMPARE(f->lastNotice(), notice);
        // A failed check leaves the dialog open for correction and sends no request.
        QVERIFY(dialog->isOpen());
        QCOMPARE(f->backend.count("DELETE", "/auth/profile"), 0);
    }

    void deletion_data()
    {
        QTest::addColumn<bool>("twoFactor");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("deleted");
        const FakeReply ok = FakeReply::json(QJsonObject{{"status", "success"}});
        const QString done = "Account Deleted / Your account has been permanently deleted.";
        // The test types a code in every row, yet this body has no otp_code: the code is sent just
        // for accounts with two-factor on.
        QTest::newRow("without 2FA") << false << ok << QJsonObject{{"password", "pw"}} << done << true;
        QTest::newRow("with 2FA") << true << ok << QJsonObject{{"password", "pw"}, {"otp_code", "123456"}} << done
                                  << true;
        QTest::newRow("refused") << false << FakeReply::json(QJsonObject{{"message", "Wrong password"}}, 403)
                                 << QJsonObject{{"password", "pw"}} << "Error / Wrong password" << false;
        QTest::newRow("undecodable 200") << false << FakeReply::raw("<html>") << QJsonObject{{"password", "pw"}}
                                         << "Error / Failed to parse response" << false;
    }

    void deletion()
    {
        QFETCH(bool, twoFactor);
        QFETCH(FakeReply, reply);
        QFETCH(QJsonObject, body);
        QFETCH(QString, notice);
        QFETCH(bool, deleted);
        f->backend.on("GET", "/auth/profile", FakeReply::json(AccountFixture::profile({{"is_2fa_enabled", twoFactor}})));
        f->backend.on("DELETE", "/auth/profile", reply);
        SettingsController *settings = openSettings();
        QTRY_COMPARE(settings->is2FAEnabled(), twoFactor);
        SettingsDeleteDialog *dialog = settings->deleteDialog();
        dialog->show();
        // The surrounding blanks are trimmed before sending, so " pw " arrives as "pw", whereas
        // the password change sends blanks as typed.
        dialog->setPassword(QStringLiteral(" pw "));
        dialog->setCode(QStringLiteral("1234567")); // the seventh character cannot be typed
        QCOMPARE(dialog->code(), QStringLiteral("123456"));
        dialog->confirm();
        // The dialog closes on confirm, before the answer is known. A refusal is therefore
        // reported by the notice alone and does not reopen it.
        QVERIFY(!dialog->isOpen());
        QTRY_COMPARE(f->lastNotice(), notice);
        QCOMPARE(f->backend.requests("DELETE", "/auth/profile").value(0).json().toObject(), body);
        // Deleting the account also ends the session and replaces the whole stack with the login
        // screen, so there is no way back to the settings. A refusal leaves the session and both
        // screens as they were.
        QCOMPARE(SessionManager::isLoggedIn(), !deleted);
        QCOMPARE(Navigator::instance().stack(),
                 deleted ? QStringList{"/login"} : QStringList({"/marketplace-home", "/settings"}));
        // After a deletion the settings screen has left the stack, so its controller pointer is
        // not used any more.
        if (!deleted)
            QVERIFY(!settings->isLoading());
    }

    void versionRowShowsTheInstalledVersion()
    {
        // Set before the screen opens, so the controller finds this version when it starts.
        f->platform.appVersion.installed = QStringLiteral("2.3.4");
        QCOMPARE(openSettings()->appVersionText(), QStringLiteral("v2.3.4 (Stable)"));
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// after it.
TRADVALE_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
