/*
 * Checks the update gate from the bottom up: version parsing and ordering, then the status drawn
 * from a version document served over HTTP, then the button, dialog and screen that use the same
 * document. An HTTP test sets up the fake platform and backend, registers its reply and only then
 * runs the check, since the controllers built afterwards show what that check fetched. The
 * service, the toast helper and the dialog are singletons that outlive a test, so init() puts them
 * back before each data row.
 */
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "core/Async.h"
#include "launch/ForceUpdateService.h"
#include "launch/SemVer.h"
#include "launch/SoftUpdateDialog.h"
#include "ui/ToastHelper.h"
#include "launch/UpdateRequiredController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QJsonObject>

// Lets these types be used as test data columns and read back with QFETCH. The macro has to stand
// at global scope, which is why it comes before the anonymous namespace.
Q_DECLARE_METATYPE(UpdateStatus)
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString versionPath = QStringLiteral("/health/app-version");

// Text that does not parse gives an empty object and no error, so a typing slip in a row's JSON
// acts like a document with no fields.
QJsonObject document(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The update gate against a real HTTP server: the version document decides
// forced and soft updates, and the update buttons open only web addresses.
class TestUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt forgets this pattern after each test function, so it is set again here. It makes a
        // warning fail the test, which means that even the broken replies below must be handled
        // without one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The service answers later checks from the document it already has, so without this a row
        // would get the status of the row before it.
        ForceUpdateService::instance().reset();
        ToastHelper::instance().clear();
        SoftUpdateDialog::instance().later();
    }

    void versionPrecedence_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("patch") << "1.0.0" << "1.0.1";
        QTest::newRow("numeric, not textual") << "2.9.0" << "10.0.0";
        QTest::newRow("pre-release below its release") << "2.0.0-beta" << "2.0.0";
        QTest::newRow("fewer pre-release fields") << "1.0.0-alpha" << "1.0.0-alpha.1";
        QTest::newRow("numeric field below text field") << "1.0.0-alpha.1" << "1.0.0-alpha.beta";
        QTest::newRow("text fields by characters") << "1.0.0-alpha.beta" << "1.0.0-beta";
        // As text "11" sorts before "2"; fields made of digits must therefore be compared as
        // numbers.
        QTest::newRow("numeric fields numerically") << "1.0.0-beta.2" << "1.0.0-beta.11";
        QTest::newRow("rc before release") << "1.0.0-rc.1" << "1.0.0";
        QTest::newRow("build part cut") << "1.0.0+build.99" << "1.0.1+build.1";
        // The lower major number has twenty digits and exceeds the largest unsigned 64-bit value,
        // 18446744073709551615, so the comparison cannot go through a built-in integer type.
        QTest::newRow("very long numbers") << "99999999999999999999.0.0" << "100000000000000000000.0.0";
    }

    void versionPrecedence()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const auto a = SemVer::fromText(lower);
        const auto b = SemVer::fromText(higher);
        // Both texts must have parsed before the optionals are dereferenced below.
        QVERIFY(a && b);
        QVERIFY(*a < *b);
        // The reverse is checked too, because a comparison that always answered true would pass
        // the line above.
        QVERIFY(!(*b < *a));
    }

    void versionParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // empty: does not parse
        QTest::newRow("plain") << "1.2.3" << "1.2.3";
        QTest::newRow("blanks around") << "  1.2.3 " << "1.2.3";
        QTest::newRow("build part dropped") << "2.0.0+build.7" << "2.0.0";
        // What follows the plus sign is cut off without being validated, so even "!!" does not
        // make the version unreadable.
        QTest::newRow("anything after +") << "2.0.0+!!" << "2.0.0";
        QTest::newRow("pre-release kept") << "2.0.0-rc.1+b" << "2.0.0-rc.1";
        QTest::newRow("two fields") << "2.0" << "";
        QTest::newRow("four fields") << "1.2.3.4" << "";
        QTest::newRow("leading zero") << "01.2.3" << "";
        QTest::newRow("v prefix") << "v1.2.3" << "";
        QTest::newRow("empty pre-release") << "1.2.3-" << "";
        QTest::newRow("empty") << "" << "";
    }

    void versionParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const auto version = SemVer::fromText(text);
        // A failed parse is turned into an empty string, which lets one column hold both the
        // expected text and the expected failure.
        QCOMPARE(version ? version->toString() : QString(), parsed);
    }

    // Build parts count neither for order nor for equality: "2.0.0+other" is reduced to 2.0.0
    // before it is compared, and the leading blank is trimmed away.
    void equalVersionsAreNotLower()
    {
        QVERIFY(!(*SemVer::fromText("2.0.0") < *SemVer::fromText("2.0.0+other")));
        QVERIFY(*SemVer::fromText("2.0.0") == *SemVer::fromText(" 2.0.0+other"));
    }

    void status_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<UpdateStatus>("status");
        // The flag columns fix which values switch an update on: true, the number 1, and the texts
        // "1" and "TRUE". The number 2 and the word "yes" leave it off, so neither ordinary
        // truthiness nor a loose reading of words applies.
        QTest::newRow("flag as the number 1") << document(R"({"force_update_enabled":1,"min_required_version":"2.0.0"})")
                                             << "1.9.9" << UpdateStatus::forceUpdate;
        QTest::newRow("flag TRUE in capitals") << document(R"({"force_update_enabled":"TRUE","min_required_version":"2.0.0"})")
                                               << "1.9.9" << UpdateStatus::forceUpdate;
        QTest::newRow("flag as the word yes") << document(R"({"force_update_enabled":"yes","min_required_version":"2.0.0"})")
                                              << "1.9.9" << UpdateStatus::noUpdate;
        QTest::newRow("flag as the number 2") << document(R"({"force_update_enabled":2,"min_required_version":"2.0.0"})")
                                              << "1.9.9" << UpdateStatus::noUpdate;
        // 2.0.0-beta.1 ranks below 2.0.0, so a tester on a pre-release of the minimum is still
        // forced to update.
        QTest::newRow("installed pre-release of the minimum")
            << document(R"({"force_update_enabled":true,"min_required_version":"2.0.0"})") << "2.0.0-beta.1"
            << UpdateStatus::forceUpdate;
        // The minimum is inclusive. Its build part is dropped, leaving 2.0.0 against 2.0.0, which
        // is not lower.
        QTest::newRow("installed equal to the minimum")
            << document(R"({"force_update_enabled":true,"min_required_version":"2.0.0+build.9"})") << "2.0.0"
            << UpdateStatus::noUpdate;
        // "2.0" does not parse, so the forced rule cannot apply even with its flag on. The check
        // goes on to the soft rule instead of giving up, and 1.0.0 is below 2.1.0.
        QTest::newRow("two-field minimum leaves the soft update")
            << document(R"({"force_update_enabled":true,"min_required_version":"2.0",)"
                        R"("soft_update_enabled":true,"latest_version":"2.1.0"})")
            << "1.0.0" << UpdateStatus::softUpdate;
        QTest::newRow("forced wins over soft")
            << document(R"({"force_update_enabled":true,"min_required_version":"2.0.0",)"
                        R"("soft_update_enabled":true,"latest_version":"3.0.0"})")
            << "1.0.0" << UpdateStatus::forceUpdate;
        // 1.1.0 meets the minimum of 1.0.0, so nothing is forced; it is below 1.2.0, and the soft
        // flag given as text counts as on.
        QTest::newRow("soft only above the minimum")
            << document(R"({"force_update_enabled":true,"min_required_version":"1.0.0",)"
                        R"("soft_update_enabled":"1","latest_version":"1.2.0"})")
            << "1.1.0" << UpdateStatus::softUpdate;
        // A null is treated like an absent field. The default that takes its place does not put
        // 1.0.0 below the minimum, even though the flag is on.
        QTest::newRow("null minimum keeps its default")
            << document(R"({"force_update_enabled":true,"min_required_version":null})") << "1.0.0"
            << UpdateStatus::noUpdate;
        // With no readable installed version there is nothing to compare, and the user is let
        // through, not locked out.
        QTest::newRow("unreadable installed version")
            << document(R"({"force_update_enabled":true,"min_required_version":"2.0.0"})") << "dev"
            << UpdateStatus::noUpdate;
        // Absent flags count as off, so versions far above the installed one have no effect by
        // themselves.
        QTest::newRow("flags off") << document(R"({"min_required_version":"9.0.0","latest_version":"9.0.0"})")
                                   << "1.0.0" << UpdateStatus::noUpdate;
    }

    void status()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, installed);
        QFETCH(UpdateStatus, status);
        FakePlatform platform;
        platform.appVersion.installed = installed;
        FakeBackend backend;
        backend.useAsAppBackend();
        backend.on("GET", versionPath, FakeReply::json(body));
        QCOMPARE(syncAwait(ForceUpdateService::instance().checkUpdateStatus()), status);
    }

    // The gate fails open: when the document cannot be had, the app starts as usual. The 500 reply
    // carries a well-formed forcing document, so it is the status code that must rule it out, not
    // the body.
    void documentThatCannotBeHadGivesNoUpdate_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("server error") << FakeReply::json(document(R"({"force_update_enabled":true,"min_required_version":"9.0.0"})"), 500);
        QTest::newRow("not an object") << FakeReply::json(QJsonArray{1, 2});
        QTest::newRow("not JSON") << FakeReply::raw("<html>maintenance</html>");
        QTest::newRow("connection dropped") << FakeReply::dropped();
    }

    void documentThatCannotBeHadGivesNoUpdate()
    {
        QFETCH(FakeReply, reply);
        FakePlatform platform;
        FakeBackend backend;
        backend.useAsAppBackend();
        backend.on("GET", versionPath, reply);
        QCOMPARE(syncAwait(ForceUpdateService::instance().checkUpdateStatus()), UpdateStatus::noUpdate);
    }

    void documentIsFetchedOncePerProcessWithoutToken()
    {
        FakePlatform platform;
        // A token has to be in the store for the empty authorization header below to prove that it
        // was held back.
        platform.secureStore.values.insert(QStringLiteral("auth"), QStringLiteral("secret-token"));
        FakeBackend backend;
        backend.useAsAppBackend();
        backend.on("GET", versionPath, FakeReply::json(document(R"({"soft_update_enabled":true,"latest_version":"1.5.0"})")));
        QCOMPARE(syncAwait(ForceUpdateService::instance().checkUpdateStatus()), UpdateStatus::softUpdate);
        QCOMPARE(syncAwait(ForceUpdateService::instance().checkUpdateStatus()), UpdateStatus::softUpdate);
        // Both checks gave the same status, yet the server saw one request, so the second was
        // answered from what the first had fetched.
        QCOMPARE(backend.count("GET", versionPath), 1);
        QVERIFY(backend.requests().first().header("authorization").isEmpty());
    }

    void documentSlowerThanFourSecondsGivesNoUpdate()
    {
        FakePlatform platform;
        FakeClock clock;
        FakeBackend backend;
        backend.useAsAppBackend();
        FakeReply late = FakeReply::json(document(R"({"force_update_enabled":true,"min_required_version":"9.0.0"})"));
        late.delayMs = 60'000;
        backend.on("GET", versionPath, late);

        // An empty optional means that the check is still running, which a plain status could not
        // tell apart from noUpdate.
        std::optional<UpdateStatus> result;
        // The lambda captures nothing and takes its target as a parameter, because parameters are
        // copied into the coroutine's frame while captures would stay in the lambda object. The
        // optional it points to must outlive the detached task.
        auto check = [](std::optional<UpdateStatus> *out) -> QCoro::Task<> {
            *out = co_await ForceUpdateService::instance().checkUpdateStatus();
        };
        runDetached(check(&result), QStringLiteral("check"));
        // The clock may move only once the request has reached the server; advancing earlier could
        // pass the limit before the check is under way.
        QTRY_COMPARE(backend.count("GET", versionPath), 1);
        // The limit is tested from both sides: at 3999 ms the result must still be open, even
        // after pending events have run, and one more millisecond brings it to 4000 and ends the
        // wait with noUpdate.
        clock.advance(3999);
        QCoreApplication::processEvents();
        QVERIFY(!result);
        clock.advance(1);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, UpdateStatus::noUpdate);
    }

    void checksMadeWhileTheDocumentIsOnItsWayShareIt()
    {
        FakePlatform platform;
        FakeClock clock;
        FakeBackend backend;
        backend.useAsAppBackend();
        FakeReply held = FakeReply::json(document(R"({"soft_update_enabled":true,"latest_version":"1.5.0"})"));
        // The delay keeps the reply on its way while both checks are started. The fake clock is
        // not advanced here, so the four-second limit plays no part.
        held.delayMs = 300;
        backend.on("GET", versionPath, held);

        std::optional<UpdateStatus> first, second;
        auto check = [](std::optional<UpdateStatus> *out) -> QCoro::Task<> {
            *out = co_await ForceUpdateService::instance().checkUpdateStatus();
        };
        runDetached(check(&first), QStringLiteral("first check"));
        runDetached(check(&second), QStringLiteral("second check"));
        QTRY_VERIFY(first.has_value() && second.has_value());
        QCOMPARE(*first, UpdateStatus::softUpdate);
        QCOMPARE(*second, UpdateStatus::softUpdate);
        // A single request for two results shows that the second check joined the fetch in
        // progress, a different case from reusing a finished one.
        QCOMPARE(backend.count("GET", versionPath), 1);
    }

    // Every update button opens the desktop download page, the Apple store page
    // only when no download page is given, and only plain web addresses.
    void updateButtonOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("download page first")
            << QJsonObject{{"desktop_download_url", "https://get.example/desk"}, {"ios_store_url", "https://apps.example/ios"}}
            << true << "https://get.example/desk" << "";
        // An empty download address counts as not given, so the store page takes its place. Plain
        // http is accepted as well as https.
        QTest::newRow("store page when the download page is empty")
            << QJsonObject{{"desktop_download_url", ""}, {"ios_store_url", "http://apps.example/ios"}} << true
            << "http://apps.example/ios" << "";
        // A refused address opens nothing and is quoted in the notice, the same notice the user
        // gets when no program can handle a good address.
        QTest::newRow("other schemes refused")
            << QJsonObject{{"desktop_download_url", "file:///usr/bin/xterm"}} << true << ""
            << "Could not open download link: file:///usr/bin/xterm";
        QTest::newRow("script address refused")
            << QJsonObject{{"desktop_download_url", "javascript:void(0);"}} << true << ""
            << "Could not open download link: javascript:void(0);";
        QTest::newRow("no handler") << QJsonObject{{"desktop_download_url", "https://get.example/desk"}} << false
                                    << "" << "Could not open download link: https://get.example/desk";
    }

    void updateButtonOpensOnlyWebAddresses()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, canLaunch);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        FakePlatform platform;
        platform.urlLauncher.succeeds = canLaunch;
        FakeBackend backend;
        backend.useAsAppBackend();
        backend.on("GET", versionPath, FakeReply::json(body));
        // Must complete before either button is used, since the addresses they open come from the
        // document fetched here.
        syncAwait(ForceUpdateService::instance().checkUpdateStatus());

        UpdateRequiredController screen;
        // The spy is attached before the press; otherwise the signal that marks the start of
        // opening would be missed and the count would stay short of two.
        QSignalSpy opening(&screen, &UpdateRequiredController::openingChanged);
        screen.updateApp();
        QTRY_COMPARE(opening.count(), 2); // disabled while opening, enabled again afterwards
        QVERIFY(!screen.isOpening());
        // An empty column has to become an empty list. A list holding one empty QUrl would not
        // equal the launcher's record of nothing opened.
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)};
        QCOMPARE(platform.urlLauncher.launched, expected);
        const auto shown = ToastHelper::instance().current();
        QCOMPARE(shown ? shown->message : QString(), notice);
        if (shown)
            QCOMPARE(shown->options.background, QColor::fromRgba(0xFFEF777B));

        // The dialog's button takes the same road and closes in every case.
        platform.urlLauncher.launched.clear();
        SoftUpdateDialog::show();
        QVERIFY(SoftUpdateDialog::instance().isShowing());
        SoftUpdateDialog::instance().update();
        // Waited for, since the dialog closes after the opening attempt has run its course. The
        // rows that refuse the address or have no handler come through here too.
        QTRY_VERIFY(!SoftUpdateDialog::instance().isShowing());
        QCOMPARE(platform.urlLauncher.launched, expected);
    }

    void updateScreenShowsTheDocumentAndInstalledVersion()
    {
        FakePlatform platform;
        platform.appVersion.installed = QStringLiteral("1.4.2");
        FakeBackend backend;
        backend.useAsAppBackend();
        // One field is given and the other is null, so a single reply shows both the server's
        // title being used and the built-in message standing in for a missing one.
        backend.on("GET", versionPath, FakeReply::json(document(R"({"update_title":"Time to update","update_message":null})")));
        syncAwait(ForceUpdateService::instance().checkUpdateStatus());
        UpdateRequiredController screen;
        QCOMPARE(screen.title(), QStringLiteral("Time to update"));
        QCOMPARE(screen.message(), QStringLiteral("A new version of Tradvale is available with critical improvements. "
                                                  "Please update to continue."));
        QCOMPARE(screen.installedVersion(), QStringLiteral("1.4.2"));
    }
};

TRADVALE_TEST_MAIN(TestUpdate)
#include "tst_update.moc"
