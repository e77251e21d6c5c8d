/*
 * Tests the registration form's controller against a fake backend: which input is turned down
 * before sending, what the request body holds, which replies count as a created account and where
 * the user lands. It also covers the country picker that supplies the dial code for the request.
 * Tests open the form with openRegister, put text into it with fill and wait for submit to end.
 * The environment is rebuilt for each function and data row, so notices and requests start from
 * nothing.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/PhoneCountryPicker.h"
#include "account/RegisterController.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <optional>

Q_DECLARE_METATYPE(FakeReply)

class TestRegister : public QObject
{
    Q_OBJECT

    std::optional<ScreenEnvironment> m_app;

    // The marketplace home lies beneath the form, so a test can tell whether the form was replaced
    // or covered by looking at the stack afterwards.
    RegisterController *openRegister()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QString::fromLatin1(AppRoutes::marketplaceHome));
        nav.push(QString::fromLatin1(AppRoutes::registration));
        return qobject_cast<RegisterController *>(nav.currentController());
    }

    // The values go by position: first name, last name, e-mail, phone, password. A list that is
    // too short leaves the remaining fields empty. The dial code is not among them, as it comes
    // from the picker.
    static void fill(RegisterController *form, const QStringList &values)
    {
        const char *fields[] = {"firstName", "lastName", "email", "phone", "password"};
        for (int i = 0; i < 5; ++i)
            form->setProperty(fields[i], values.value(i));
    }

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
    }

    void cleanup() { m_app.reset(); }

    // Each row empties one required field. "e" passes as an e-mail, so these rows test for
    // presence and not for form.
    void requiredFieldsMustHoldSomething_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("first name") << QStringList{"", "L", "e", "", "pw"};
        QTest::newRow("last name") << QStringList{"F", "", "e", "", "pw"};
        QTest::newRow("e-mail") << QStringList{"F", "L", "", "", "pw"};
        QTest::newRow("password") << QStringList{"F", "L", "e", "", ""};
    }

    void requiredFieldsMustHoldSomething()
    {
        QFETCH(QStringList, values);
        RegisterController *form = openRegister();
        fill(form, values);
        syncAwait(form->submit());
        QCOMPARE(m_app->notices, QStringList{"Error / Please fill in all required fields"});
        // The form is turned down before any request is made, not by the backend.
        QCOMPARE(m_app->backend.requests().size(), 0);
    }

    void createdAccountLeadsToANewSignIn()
    {
        m_app->backend.on("POST", "/auth/register", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        RegisterController *form = openRegister();
        // Blank-only names pass the check and go out empty; the phone is optional.
        fill(form, {"  ", " Lovelace ", " ADA@Example.com ", "", " pass "});
        syncAwait(form->submit());

        // Comparing raw bytes pins the order of the keys as well as their values. Names and e-mail
        // are trimmed and the e-mail is lower-cased, but the password keeps its blanks, since they
        // may be part of it. "+1" is the picker's starting value.
        QCOMPARE(m_app->backend.requests("POST", "/auth/register").value(0).body,
                 QByteArray(R"({"first_name":"","last_name":"Lovelace","email":"ada@example.com","phone":"",)"
                            R"("phone_country_code":"+1","password":" pass "})"));
        QCOMPARE(m_app->notices, QStringList{"Success / Registration successful. Please login."});
        Navigator &nav = Navigator::instance();
        // The sign-in page takes the place of the form, so going back from it leads to the home
        // and not to a form already sent.
        QCOMPARE(nav.stack(), (QStringList{"/marketplace-home", "/login"}));
        nav.pop();
        QCOMPARE(nav.stack(), QStringList{"/marketplace-home"});
    }

    void onlyACreatedAccountCounts_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        // The status code decides: a 200 is refused even though its body says success, and the
        // backend's message is then shown as an error.
        QTest::newRow("200 is not 201")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"message", "Already pending"}})
            << "Error / Already pending";
        QTest::newRow("refused without message") << FakeReply::json(QJsonObject{{"status", "error"}}, 409)
                                                 << "Error / Registration failed";
        // The right code is not enough either; the body must also be readable JSON.
        QTest::newRow("undecodable 201") << FakeReply::raw("<html>Created</html>", 201)
                                         << "Error / Failed to parse response";
    }

    void onlyACreatedAccountCounts()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        m_app->backend.on("POST", "/auth/register", reply);
        RegisterController *form = openRegister();
        fill(form, {"Ada", "L", "a@b.c", "", "pw"});
        syncAwait(form->submit());
        QCOMPARE(m_app->notices, QStringList{notice});
        // After a failure the form stays on top with its text intact, so the user can correct it
        // and try again.
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/register"));
        QCOMPARE(form->property("firstName").toString(), QStringLiteral("Ada"));
        QVERIFY(!form->isLoading());
    }

    void unreachableServer()
    {
        QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        RegisterController *form = openRegister();
        fill(form, {"Ada", "L", "a@b.c", "", "pw"});
        // Must stand before submit, which logs this line; the function also fails if the line
        // never appears.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Registration failed: ")));
        syncAwait(form->submit());
        QCOMPARE(m_app->notices, QStringList{"Error / Failed to connect to server"});
        QVERIFY(!form->isLoading());
    }

    void countryPickerSetsTheDialCode()
    {
        RegisterController *form = openRegister();
        PhoneCountryPicker *picker = form->countryPicker();
        QCOMPARE(picker->isoCode(), QStringLiteral("US"));
        // The flag is a pair of regional indicator symbols, one for each letter of the country
        // code: U and S.
        QCOMPARE(picker->flag(), QStringLiteral("\U0001F1FA\U0001F1F8"));
        QCOMPARE(form->phoneCountryCode(), QStringLiteral("+1"));

        // The favourites lead the list in their order; then the rest by name.
        QStringList firstCodes;
        // Nine entries cover the eight favourites and the first country of the part sorted by
        // name, which is checked as entry 8 below.
        for (const PhoneCountry &country : PhoneCountryPicker::countries().mid(0, 9))
            firstCodes << country.isoCode;
        QCOMPARE(firstCodes.mid(0, 8), (QStringList{"US", "GB", "NG", "GH", "KE", "ZA", "CA", "AU"}));
        QCOMPARE(PhoneCountryPicker::countries().at(8).name, QStringLiteral("Afghanistan"));
        QVERIFY(PhoneCountryPicker::countries().size() > 200);

        // The list searches names, dial codes and country codes.
        picker->openList();
        QVERIFY(picker->isListOpen());
        picker->list()->setSearchText(QStringLiteral("+234"));
        QCOMPARE(picker->list()->filtered().value(0).name, QStringLiteral("Nigeria"));
        // The spy has to exist before the choice is made, as it records only signals sent after
        // its creation. Exactly one change is expected when "+1" becomes "+234".
        QSignalSpy changes(form, &RegisterController::phoneCountryCodeChanged);
        picker->choose(QStringLiteral("NG"));
        // Choosing an entry also closes the list, with no separate call.
        QVERIFY(!picker->isListOpen());
        QCOMPARE(form->phoneCountryCode(), QStringLiteral("+234"));
        QCOMPARE(changes.count(), 1);
        // A new opening starts with the full list.
        picker->openList();
        // The search for "+234" must not survive the reopening, or the row count would be below
        // that of the whole list.
        QCOMPARE(picker->list()->rowCount(), PhoneCountryPicker::countries().size());

        m_app->backend.on("POST", "/auth/register", FakeReply::json(QJsonObject{}, 201));
        // fill leaves the dial code alone, so the "+234" chosen above is what has to arrive in the
        // request, next to the trimmed phone number.
        fill(form, {"Ada", "L", "a@b.c", " 0803 ", "pw"});
        syncAwait(form->submit());
        const QJsonObject sent = m_app->backend.requests("POST", "/auth/register").value(0).json().toObject();
        QCOMPARE(sent.value("phone").toString(), QStringLiteral("0803"));
        QCOMPARE(sent.value("phone_country_code").toString(), QStringLiteral("+234"));
    }

    // "GH" shows that the lookup works for a known region, so the "+1" for "XX" is the fallback
    // and not a constant answer.
    void regionWithoutACallingCodeFallsBackToPlusOne()
    {
        QCOMPARE(PhoneCountryPicker::dialCodeFor(QStringLiteral("GH")), QStringLiteral("+233"));
        QCOMPARE(PhoneCountryPicker::dialCodeFor(QStringLiteral("XX")), QStringLiteral("+1"));
    }
};

TRADVALE_TEST_MAIN(TestRegister)
#include "tst_register.moc"
