/*
 * Tests the profile screen's controller from its opening to editing, saving, picture upload and
 * the resending of the verification mail. Values live in two places, the controller that feeds the
 * screen and the SessionManager store, and many tests check both after a reply from the fake
 * backend. Stored values and replies must be set before the screen is opened, because opening it
 * reads the store and starts the fetch. The controller's work is asynchronous, so tests wait for
 * isLoading or isResendingEmail to fall before they read the outcome.
 */
#include "tst_profile_fixture.h"

#include "account/ProfileController.h"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

class TestProfile : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

    // Returns at once, while the first fetch may still be running, unlike the fixture's method of
    // the same name, which waits for it. Tests that need the fetch out of the way wait for
    // isLoading themselves.
    ProfileController *openProfile() { return f->open<ProfileController>(AppRoutes::profile); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<AccountFixture>();
    }

    void cleanup() { f.reset(); }

    // The initials take the first letter of each name that is present, in upper case: "ada" and
    // "lovelace" give "AL", a single name gives one letter, and no name at all gives "U".
    void initials_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::newRow("no names") << "" << "" << "U";
        QTest::newRow("both, lower case") << "ada" << "lovelace" << "AL";
        QTest::newRow("last name only") << "" << "lovelace" << "L";
        QTest::newRow("first name only") << "ada" << "" << "A";
    }

    void initials()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        QCOMPARE(ProfileController::initialsOf(first, last), initials);
    }

    // The stored copy shows before the backend answers; a stored display name
    // fills the names when no first name is stored.
    void storedCopyShowsAtOnce()
    {
        // The delay of 100 ms keeps the fetch open while the stored values are checked. The
        // refusal that follows then shows that a failed fetch leaves them alone.
        f->backend.on("GET", "/auth/profile", FakeReply{.status = 500, .body = "{}", .delayMs = 100});
        // Only the display name is stored, so it is split at its first space: "Ada King Lovelace"
        // becomes "Ada" and "King Lovelace".
        SessionManager::setUserName(QStringLiteral("Ada King Lovelace"));
        SessionManager::setUserEmail(QStringLiteral("ada@x.io"));
        ProfileController *profile = openProfile();
        QVERIFY(profile);
        QCOMPARE(profile->firstName(), QStringLiteral("Ada"));
        QCOMPARE(profile->lastName(), QStringLiteral("King Lovelace"));
        QCOMPARE(profile->email(), QStringLiteral("ada@x.io"));
        // This test stores no dial code, so the controller's own default shows.
        QCOMPARE(profile->phoneCountryCode(), QStringLiteral("+234"));
        QVERIFY(profile->isLoading());
        QTRY_VERIFY(!profile->isLoading());
        QCOMPARE(profile->firstName(), QStringLiteral("Ada")); // a refused fetch changes nothing
    }

    void fetchAppliesAndStoresTheProfile()
    {
        f->backend.on("GET", "/auth/profile",
                      FakeReply::json(AccountFixture::profile({{"first_name", "Grace"},
                                                               {"last_name", "Hopper"},
                                                               {"email", "grace@x.io"},
                                                               {"phone", "0803"},
                                                               {"phone_country_code", ""},
                                                               {"avatar_url", "https://cdn/x.png"},
                                                               {"is_2fa_enabled", true}})));
        // A stored code that differs from the empty one in the reply lets the checks below tell
        // the two outcomes apart: the screen keeps "+44" while the store ends up empty.
        SessionManager::setUserPhoneCountryCode(QStringLiteral("+44"));
        ProfileController *profile = openProfile();
        // The change of the first name marks the moment the reply is applied. The plain
        // comparisons after it rely on the other fields being applied in the same go.
        QTRY_COMPARE(profile->firstName(), QStringLiteral("Grace"));
        QCOMPARE(profile->initials(), QStringLiteral("GH"));
        QCOMPARE(profile->avatarUrl(), QStringLiteral("https://cdn/x.png"));
        QVERIFY(profile->is2FAEnabled());
        // The reply above sets neither the e-mail flag nor the KYC status, so both show their
        // defaults.
        QVERIFY(!profile->isEmailVerified());
        QCOMPARE(profile->kycStatus(), QStringLiteral("UNVERIFIED"));
        // An empty dial code keeps the one on screen but is stored as given.
        QCOMPARE(profile->phoneCountryCode(), QStringLiteral("+44"));
        QCOMPARE(SessionManager::getUserPhoneCountryCode(), QString());
        // The display name is rebuilt from the two fetched names, "Grace" and "Hopper", and stored
        // along with them.
        QCOMPARE(SessionManager::getUserName(), QStringLiteral("Grace Hopper"));
        QCOMPARE(SessionManager::getUserAvatarUrl(), QStringLiteral("https://cdn/x.png"));
        // Once per opening of the screen.
        QTRY_VERIFY(!profile->isLoading());
        // Counted only after loading has ended, so that the whole opening is covered.
        QCOMPARE(f->backend.count("GET", "/auth/profile"), 1);
    }

    // Edit mode protects the fields the user can type in, but not the rest of the profile: the
    // verified flag from the same reply is still applied.
    void fetchNeverOverwritesEdits()
    {
        FakeReply reply = FakeReply::json(AccountFixture::profile(
            {{"first_name", "Grace"}, {"last_name", "Hopper"}, {"is_email_verified", true}}));
        // The reply has to arrive after edit mode is on and the name is typed; 150 ms leaves room
        // for both.
        reply.delayMs = 150;
        f->backend.on("GET", "/auth/profile", reply);
        ProfileController *profile = openProfile();
        profile->toggleEditMode();
        profile->setFirstName(QStringLiteral("Typed"));
        // This flag proves that the reply was applied. Without it, the name check below would also
        // pass if the fetch had brought nothing.
        QTRY_VERIFY(profile->isEmailVerified());
        QTRY_VERIFY(!profile->isLoading());
        QCOMPARE(profile->firstName(), QStringLiteral("Typed"));
        QVERIFY(profile->isEditing());
    }

    // One field of the wrong type, here the number 7 as last name, drops the whole reply. Even the
    // valid "Grace" reaches neither the screen nor the store.
    void wrongTypeAbandonsTheUpdate()
    {
        f->backend.on("GET", "/auth/profile",
                      FakeReply::json(AccountFixture::profile({{"first_name", "Grace"}, {"last_name", 7}})));
        SessionManager::setUserFirstName(QStringLiteral("Ada"));
        ProfileController *profile = openProfile();
        QTRY_VERIFY(!profile->isLoading());
        QCOMPARE(profile->firstName(), QStringLiteral("Ada"));
        QCOMPARE(SessionManager::getUserFirstName(), QStringLiteral("Ada"));
    }

    // A key the backend sends as null knew nothing of the value: what is
    // stored and shown stays, while the other keys apply.
    void nullFieldsLeaveStoredValues()
    {
        f->backend.on("GET", "/auth/profile",
                      FakeReply::json(AccountFixture::profile({{"first_name", QJsonValue::Null},
                                                               {"last_name", "Hopper"},
                                                               {"email", QJsonValue::Null},
                                                               {"phone", QJsonValue::Null},
                                                               {"avatar_url", QJsonValue::Null},
                                                               {"is_email_verified", QJsonValue::Null},
                                                               {"kyc_status", QJsonValue::Null}})));
        SessionManager::setUserFirstName(QStringLiteral("Ada"));
        SessionManager::setUserLastName(QStringLiteral("Lovelace"));
        SessionManager::setUserEmail(QStringLiteral("ada@x.io"));
        SessionManager::setUserPhone(QStringLiteral("0803"));
        SessionManager::setUserAvatarUrl(QStringLiteral("https://cdn/ada.png"));
        SessionManager::setIsEmailVerified(true);
        ProfileController *profile = openProfile();
        QVERIFY(profile);
        // The last name is the one key with a real value, so its arrival shows that the reply was
        // handled and that the nulls beside it were skipped, not that the update was abandoned.
        QTRY_COMPARE(profile->lastName(), QStringLiteral("Hopper"));
        QCOMPARE(profile->firstName(), QStringLiteral("Ada"));
        QCOMPARE(profile->email(), QStringLiteral("ada@x.io"));
        QCOMPARE(profile->phone(), QStringLiteral("0803"));
        QCOMPARE(profile->avatarUrl(), QStringLiteral("https://cdn/ada.png"));
        QVERIFY(profile->isEmailVerified());
        // Nothing was stored for this key, so a null leaves the default in place.
        QCOMPARE(profile->kycStatus(), QStringLiteral("UNVERIFIED"));
        QCOMPARE(SessionManager::getUserFirstName(), QStringLiteral("Ada"));
        QCOMPARE(SessionManager::getUserLastName(), QStringLiteral("Hopper"));
        // The display name mixes both sources: "Ada" was kept from the store and "Hopper" came
        // with the reply.
        QCOMPARE(SessionManager::getUserName(), QStringLiteral("Ada Hopper"));
        QCOMPARE(SessionManager::getUserEmail(), QStringLiteral("ada@x.io"));
        QCOMPARE(SessionManager::getUserPhone(), QStringLiteral("0803"));
        QCOMPARE(SessionManager::getUserAvatarUrl(), QStringLiteral("https://cdn/ada.png"));
        QVERIFY(SessionManager::getIsEmailVerified());
    }

    // The saved column decides two checks in save: whether edit mode is left and whether the names
    // reach the store. A refused save keeps the user in edit mode with nothing stored.
    void save_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("saved");
        QTest::newRow("accepted") << FakeReply::json(QJsonObject{{"status", "success"}})
                                  << "Success / Profile updated successfully" << true;
        QTest::newRow("refused with a message")
            << FakeReply::json(QJsonObject{{"message", "Phone taken"}}, 422) << "Error / Phone taken" << false;
        QTest::newRow("refused without a message")
            << FakeReply::json(QJsonObject{}, 500) << "Error / Failed to update profile" << false;
        // A 200 whose body cannot be read is no proof that anything was saved.
        QTest::newRow("undecodable 200") << FakeReply::raw("<html>proxy</html>") << "Error / Failed to parse response"
                                         << false;
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / Failed to connect to server" << false;
    }

    void save()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(bool, saved);
        f->backend.on("PUT", "/auth/profile", reply);
        ProfileController *profile = openProfile();
        // Fetch and save share isLoading. Were the fetch still running here, the checks after
        // saveProfile could see its loading state and not that of the save.
        QTRY_VERIFY(!profile->isLoading());
        profile->toggleEditMode();
        // The blanks around the names and the phone are there to be trimmed: "  Ada " goes out as
        // "Ada" and " 0803 " as "0803".
        profile->setFirstName(QStringLiteral("  Ada "));
        profile->setLastName(QStringLiteral("Lovelace "));
        profile->setPhone(QStringLiteral(" 0803 "));
        profile->setPhoneCountryCode(QStringLiteral("+44"));
        profile->saveProfile();
        // saveProfile returns before the answer is in, but the loading flag is already up by then,
        // so the wait below cannot pass too early.
        QVERIFY(profile->isLoading());
        QTRY_VERIFY(!profile->isLoading());
        QCOMPARE(f->lastNotice(), notice);
        QCOMPARE(profile->isEditing(), !saved);
        // No name was stored before, so an empty string shows that a failed save wrote nothing.
        QCOMPARE(SessionManager::getUserName(), saved ? QStringLiteral("Ada Lovelace") : QString());
        const RecordedRequest sent = f->backend.requests("PUT", "/auth/profile").value(0);
        if (!reply.drop) {
            QCOMPARE(sent.json().toObject(), (QJsonObject{{"first_name", "Ada"},
                                                          {"last_name", "Lovelace"},
                                                          {"phone", "0803"},
                                                          {"phone_country_code", "+44"}}));
        }
    }

    // Names are trimmed before the check, so "   " counts as empty here; the registration form, by
    // contrast, lets blank names through.
    void saveWithoutANameSendsNothing()
    {
        ProfileController *profile = openProfile();
        profile->toggleEditMode();
        profile->setFirstName(QStringLiteral("   "));
        profile->setLastName(QStringLiteral("Lovelace"));
        profile->saveProfile();
        // Checked without waiting, since the refusal comes before any request is made.
        QCOMPARE(f->lastNotice(), QStringLiteral("Validation Error / First name and last name cannot be empty"));
        QCOMPARE(f->backend.count("PUT", "/auth/profile"), 0);
    }

    // Leaving edit mode through toggleEditMode, without a save, throws the typed values away and
    // reads the stored ones back.
    void cancelRestoresTheStoredValues()
    {
        SessionManager::setUserFirstName(QStringLiteral("Ada"));
        SessionManager::setUserPhoneCountryCode(QStringLiteral("+44"));
        ProfileController *profile = openProfile();
        // With the fetch over, a late reply cannot be what changes the fields, so the values seen
        // at the end come from the cancel.
        QTRY_VERIFY(!profile->isLoading());
        profile->toggleEditMode();
        profile->setFirstName(QStringLiteral("Changed"));
        profile->setPhoneCountryCode(QStringLiteral("+1"));
        profile->toggleEditMode();
        QVERIFY(!profile->isEditing());
        QCOMPARE(profile->firstName(), QStringLiteral("Ada"));
        QCOMPARE(profile->phoneCountryCode(), QStringLiteral("+44"));
    }

    void avatar_data()
    {
        QTest::addColumn<bool>("picks");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("avatar");
        // The reply in this row is only a filler, as no upload is expected; the empty notice and
        // avatar mean that nothing changed.
        QTest::newRow("nothing picked") << false << FakeReply{} << QString() << QString();
        QTest::newRow("uploaded") << true << FakeReply::json(QJsonObject{{"url", "https://cdn/a.png"}})
                                  << "Success / Profile picture updated successfully" << "https://cdn/a.png";
        // Without a url there is nothing to show or store, so a reply that reports success still
        // counts as a failed upload.
        QTest::newRow("200 without url") << true << FakeReply::json(QJsonObject{{"status", "success"}})
                                         << "Upload Failed / Failed to upload profile picture" << QString();
        QTest::newRow("refused") << true << FakeReply::json(QJsonObject{{"message", "Too large"}}, 413)
                                 << "Upload Failed / Too large" << QString();
    }

    void avatar()
    {
        QFETCH(bool, picks);
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(QString, avatar);
        QTemporaryFile picture;
        QVERIFY(picture.open());
        // These bytes begin like a PNG but hold no picture that can be decoded. The rows with a
        // pick still expect one upload, so decoding is not a condition for sending.
        picture.write("\x89PNG picture");
        // The controller opens the file by its name while this handle is still open, so the
        // buffered bytes must be on disk first.
        picture.flush();
        // An empty path is the fake picker's way of saying that the user chose nothing.
        f->platform.imagePicker.answer = picks ? picture.fileName() : QString();
        f->backend.on("POST", "/auth/profile/avatar", reply);
        ProfileController *profile = openProfile();
        QTRY_VERIFY(!profile->isLoading());
        profile->selectAndUploadAvatar();
        // With a picture, the notice shows that the outcome is in, whether or not loading had
        // begun when the call returned. Without one, there is no notice to wait for.
        if (picks)
            QTRY_COMPARE(f->lastNotice(), notice);
        QTRY_VERIFY(!profile->isLoading());
        QCOMPARE(f->notices.size(), picks ? 1 : 0);
        QCOMPARE(f->backend.count("POST", "/auth/profile/avatar"), picks ? 1 : 0);
        // On a failure both the screen and the store keep their empty picture address, so neither
        // ever points to a picture that was not accepted.
        QCOMPARE(profile->avatarUrl(), avatar);
        QCOMPARE(SessionManager::getUserAvatarUrl(), avatar);
    }

    // A large picture goes up as a JPEG of at most 512 pixels a side.
    void largeAvatarIsScaledDown()
    {
        QTemporaryFile picture(QDir::tempPath() + QStringLiteral("/big-XXXXXX.png"));
        QVERIFY(picture.open());
        // The longer side sets the scale: 512 / 1600 is 0.32, and 800 times 0.32 is 256, hence the
        // expected size of 512 by 256 with the proportions kept.
        QImage big(1600, 800, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(&picture, "PNG"));
        // Closing writes out the buffered data. The file itself stays on disk until the
        // QTemporaryFile object goes away, so the name given to the picker remains valid.
        picture.close();
        f->platform.imagePicker.answer = picture.fileName();
        f->backend.on("POST", "/auth/profile/avatar", FakeReply::json(QJsonObject{{"url", "https://cdn/a.jpg"}}));
        ProfileController *profile = openProfile();
        profile->selectAndUploadAvatar();
        QTRY_COMPARE(profile->avatarUrl(), QStringLiteral("https://cdn/a.jpg"));
        const QByteArray body = f->backend.requests("POST", "/auth/profile/avatar").value(0).body;
        // A JPEG starts with these three bytes. Requiring a position above 0 rejects both a
        // missing picture (-1) and a body that is the bare picture with nothing in front of it.
        const qsizetype start = body.indexOf("\xFF\xD8\xFF");
        QVERIFY(start > 0);
        // The slice runs to the end of the body, so it may carry bytes after the picture; the
        // decoder stops at the JPEG's own end.
        const QImage sent = QImage::fromData(body.mid(start), "JPEG");
        QCOMPARE(sent.size(), QSize(512, 256));
    }

    void resendVerification_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        // An empty JSON object is enough for success, and the fixed text then stands in for the
        // missing message.
        QTest::newRow("sent") << FakeReply::json(QJsonObject{})
                              << "Verification Email Sent / Please check your inbox to verify your email address.";
        // A 202 with a success status is accepted too, and the backend's message replaces the
        // fixed text.
        QTest::newRow("success status") << FakeReply::json(QJsonObject{{"status", "success"}, {"message", "On its way"}}, 202)
                                        << "Verification Email Sent / On its way";
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"message", "Slow down"}}, 429)
                                 << "Verification Request Failed / Slow down";
        QTest::newRow("undecodable 200") << FakeReply::raw("oops")
                                         << "Verification Request Failed / Failed to parse response";
    }

    void resendVerification()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        f->backend.on("POST", "/auth/email/resend-verification", reply);
        ProfileController *profile = openProfile();
        profile->resendVerificationEmail();
        // Resending has a flag of its own, apart from isLoading, so this test need not wait for
        // the profile fetch to end first.
        QVERIFY(profile->isResendingEmail());
        QTRY_VERIFY(!profile->isResendingEmail());
        QCOMPARE(f->lastNotice(), notice);
    }
};

TRADVALE_TEST_MAIN(TestProfile)
#include "tst_profile.moc"
