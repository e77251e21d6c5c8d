/*
 * Drives the business creation form against a scripted backend and checks the requests it sends,
 * the notices it raises and the page the app ends on. A test first scripts its replies, then opens
 * the form through the navigator, sets fields on the controller and reads back what the backend
 * recorded. Scripting has to come first, because opening the form starts the country and currency
 * loads. The tests await the first effect of a load or a press with the QTRY_ macros and then
 * compare the rest plainly. Navigator, session and verification dialog are reached through
 * process-wide access points, so what one test leaves there can meet the next.
 */
#include "BusinessFixture.h"

#include "account/VerificationRequiredDialog.h"
#include "business/CreateBusinessController.h"

// Lets a whole scripted reply travel in a QTest data column, as creationOutcomes_data() needs.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Nigeria stands second, so a form that simply took the first country would fail the tests that
// expect Nigeria as the default.
const QJsonArray kCountries{QJsonObject{{"id", 1}, {"name", "Ghana"}, {"iso2", "GH"}, {"currency", "GHS"}},
                            QJsonObject{{"id", 2}, {"name", "Nigeria"}, {"iso2", "NG"}, {"currency", "NGN"}}};
// USD stands first, so the NGN expected after loading cannot be just the head of this list. GHS is
// missing altogether, which matters when Ghana is chosen later.
const QJsonArray kCurrencies{QJsonObject{{"code", "USD"}, {"symbol", "$"}, {"name", "US Dollar"}},
                             QJsonObject{{"code", "NGN"}, {"symbol", "₦"}, {"name", "Naira"}},
                             QJsonObject{{"symbol", "?"}}};

// Wraps the items under "data". The delay decides which of two replies lands last.
FakeReply list(const QJsonArray &items, int delayMs = 0)
{
    FakeReply reply = BusinessFixture::ok({{"data", items}});
    reply.delayMs = delayMs;
    return reply;
}

// Counting the keys catches a field that should have been left out, which checks on single values
// would miss.
QStringList keys(const QJsonObject &body)
{
    return body.keys();
}

} // namespace

// QTest runs init() and cleanup() around each data row as well as each plain test, so rows of one
// data-driven test do not share a fixture.
class TestCreateBusiness : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusinessFixture> f;

    // The form over the marketplace home, once its country list has been applied.
    CreateBusinessController *openForm()
    {
        Navigator &nav = Navigator::instance();
        // Leaves the home as the only page, so the form sits on a stack of known depth. Tests that
        // go on to choose a place wait for states() to fill first.
        nav.replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
        nav.push(QString::fromLatin1(BusinessRoutes::createBusiness));
        // Gives null when the page on top has a controller of another type.
        return qobject_cast<CreateBusinessController *>(nav.currentController());
    }

    // Reads the first recorded creation only. A test that presses twice has to fetch the second
    // request itself, by index 1.
    QJsonObject sentBody() { return f->backend.requests("POST", "/business/").value(0).json().toObject(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BusinessFixture>(QStringLiteral("merchant"));
        // A test may script the same method and path again before opening the form; its reply then
        // takes the place of this one.
        f->backend.on("GET", "/business/currencies", list(kCurrencies));
        f->backend.on("GET", "/geo/countries", list(kCountries));
        f->backend.on("GET", "/geo/states", list({QJsonObject{{"id", 25}, {"name", "Lagos"}}}));
        // Ikeja has a text id and Epe a numeric one. theBodyCarriesOnlyWhatWasGiven() uses the
        // pair to see city_id first left out and then sent.
        f->backend.on("GET", "/geo/cities", list({QJsonObject{{"id", "ikeja-1"}, {"name", "Ikeja"}},
                                                  QJsonObject{{"id", 77}, {"name", "Epe"}}}));
    }
    void cleanup()
    {
        f.reset();
        // The dialog is not part of the fixture. The e-mail verification row leaves it open, and
        // without this the isOpen() check of the next row would start from true.
        VerificationRequiredDialog::instance().cancel();
    }

    void theDefaultCountrysCurrencyWinsWhicheverLoadEndsLast_data()
    {
        QTest::addColumn<int>("currencyDelay");
        QTest::addColumn<int>("countryDelay");
        // One list answers 300 ms after the other, once in each order, so a currency set by the
        // later load alone would show up in one of the rows.
        QTest::newRow("currencies last") << 300 << 0;
        QTest::newRow("countries last") << 0 << 300;
    }

    void theDefaultCountrysCurrencyWinsWhicheverLoadEndsLast()
    {
        QFETCH(int, currencyDelay);
        QFETCH(int, countryDelay);
        f->backend.on("GET", "/business/currencies", list(kCurrencies, currencyDelay));
        f->backend.on("GET", "/geo/countries", list(kCountries, countryDelay));
        CreateBusinessController *form = openForm();
        QTRY_COMPARE(form->currencies().size(), 2); // the entry without a code is skipped
        QTRY_COMPARE(form->countryName().value_or(QString()), QStringLiteral("Nigeria"));
        QTRY_COMPARE(form->states().size(), 1);
        // Both lists have been applied by now, so this is the settled value. With the currencies
        // last, a form that took their first entry on arrival would show USD here.
        QCOMPARE(form->selectedCurrency().value_or(QString()), QStringLiteral("NGN"));
        // The list carries the id as the number 2; the controller gives it out as text.
        QCOMPARE(form->countryId().value_or(QString()), QStringLiteral("2"));
        // The currencies went out without a token.
        QVERIFY(f->backend.requests("GET", "/business/currencies").value(0).header("authorization").isEmpty());
    }

    // Walks down from state to city and then changes a level above, to see that what hangs below
    // it is cleared and that the states are asked for again.
    void choicesResetWhatDependsOnThem()
    {
        CreateBusinessController *form = openForm();
        QTRY_COMPARE(form->states().size(), 1);
        form->chooseState(QStringLiteral("Lagos"));
        QTRY_COMPARE(form->cities().size(), 2);
        form->chooseCity(QStringLiteral("Epe"));
        // Again a number in the reply (77) that is read back as text.
        QCOMPARE(form->cityId().value_or(QString()), QStringLiteral("77"));

        form->chooseState(QStringLiteral("Lagos")); // a state resets the city
        QTRY_VERIFY(!form->cityName());
        form->chooseCity(QStringLiteral("Epe"));
        form->chooseCountry(QStringLiteral("Ghana")); // a country resets state and city
        // Compared without waiting, so chooseCountry() itself must set it. GHS is not in the
        // currency list, so it has to come from the country's own record.
        QCOMPARE(form->selectedCurrency().value_or(QString()), QStringLiteral("GHS"));
        QTRY_VERIFY(!form->stateName());
        QVERIFY(!form->cityName());
        QVERIFY(form->cities().isEmpty());
        // The first states request was for Nigeria, loaded as the default; the last one must carry
        // Ghana's id, 1.
        QCOMPARE(f->backend.requests("GET", "/geo/states").last().query.queryItemValue("country_id"),
                 QStringLiteral("1"));
    }

    // Compares three bodies: six keys from a bare controller, twelve from a filled form whose city
    // has no numeric id, and thirteen once the city has one.
    void theBodyCarriesOnlyWhatWasGiven()
    {
        // A refusal keeps the form open, so the same form can be changed and sent a second time
        // below.
        f->backend.on("POST", "/business/", BusinessFixture::refused("Subdomain is already taken", 409));
        CreateBusinessController *form = openForm();
        QTRY_COMPARE(form->states().size(), 1);
        QCoreApplication::processEvents();

        // Nothing chosen and no pin (a fresh form, before any load): the six keys always sent.
        CreateBusinessController bare;
        // Blanks around the texts are trimmed and the subdomain is also lowercased: " My-Store "
        // becomes "my-store". A location name of blanks only counts as not given and falls back to
        // "Main Store".
        bare.setName(QStringLiteral(" Apex "));
        bare.setSubdomain(QStringLiteral(" My-Store "));
        bare.setLocationName(QStringLiteral("   "));
        // The body is built without sending it, then parsed back from its bytes, so the count
        // covers what would really go out.
        QJsonObject minimal = QJsonDocument::fromJson(BusinessApi::createTenantBody(bare.request()).toJson()).object();
        QCOMPARE(keys(minimal).size(), 6);
        QCOMPARE(minimal.value("subdomain").toString(), QStringLiteral("my-store"));
        QCOMPARE(minimal.value("business_name").toString(), QStringLiteral("Apex"));
        QCOMPARE(minimal.value("location_name").toString(), QStringLiteral("Main Store"));

        form->setName(QStringLiteral("Apex"));
        form->setSubdomain(QStringLiteral("My-Store"));
        form->setAddress(QStringLiteral(" 14 Admiralty Way "));
        form->setPhone(QStringLiteral("+234 800"));
        form->chooseState(QStringLiteral("Lagos"));
        QTRY_COMPARE(form->cities().size(), 2);
        form->chooseCity(QStringLiteral("Ikeja")); // an id that is not a number
        form->pickLocation(6.45, 3.39);
        form->create();
        QTRY_COMPARE(f->backend.count("POST", "/business/"), 1);
        QJsonObject body = sentBody();
        QCOMPARE(body.value("formatted_address").toString(), QStringLiteral("14 Admiralty Way"));
        QCOMPARE(body.value("state").toString(), QStringLiteral("Lagos"));
        QCOMPARE(body.value("city").toString(), QStringLiteral("Ikeja"));
        QCOMPARE(body.value("country_id").toString(), QStringLiteral("2"));
        QVERIFY(!body.contains("city_id"));
        // One key fewer than in the second request below; the difference is city_id, absent here
        // because "ikeja-1" is not a number.
        QCOMPARE(keys(body).size(), 12);

        // The first run ends with its refusal before the next press counts.
        QTRY_VERIFY(!form->isActionRunning(QStringLiteral("create")));
        form->chooseCity(QStringLiteral("Epe"));
        form->create();
        QTRY_COMPARE(f->backend.count("POST", "/business/"), 2);
        body = f->backend.requests("POST", "/business/").value(1).json().toObject();
        QCOMPARE(keys(body).size(), 13);
        // toInteger() gives 0 for a text value, so this also shows that the id, held as text in
        // the controller, is sent as a JSON number.
        QCOMPARE(body.value("city_id").toInteger(), 77);
        QTRY_COMPARE(f->notices.last(), QStringLiteral("Error / Subdomain is already taken"));
        QCOMPARE(form->name(), QStringLiteral("Apex")); // the form keeps what was typed
    }

    void anEmptyNameOrSubdomainSendsNothing()
    {
        CreateBusinessController *form = openForm();
        form->setName(QStringLiteral("Apex"));
        form->setSubdomain(QStringLiteral("   "));
        form->create();
        // Three blanks count as no subdomain. The notice is awaited first, so the zero below is
        // read after create() has made its decision.
        QTRY_COMPARE(f->notices, QStringList{"Error / Please enter business name and subdomain"});
        QCOMPARE(f->backend.count("POST", "/business/"), 0);
    }

    // Each row gives the server's answer, then the route, session business, complete notice list
    // and use of /business/switch expected afterwards. "biz-1" is the business open before the
    // press, so rows that expect it say the session must stay as it was.
    void creationOutcomes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("businessId");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("switches");
        const QString created = "Success / Business created successfully";
        const QString newToken = BusinessFixture::token("b-new", "ADMIN", "Apex");
        QTest::newRow("token and id in data")
            << BusinessFixture::ok({{"data", QJsonObject{{"business_id", "b-new"}, {"access_token", newToken}}}})
            << "/business-home" << "b-new" << QStringList{created} << false;
        // This answer holds no business_id, so the expected "b-new" can only come out of the token
        // itself.
        QTest::newRow("token at the top") << BusinessFixture::ok({{"access_token", newToken}}) << "/business-home"
                                          << "b-new" << QStringList{created} << false;
        // An id without a token cannot open the business by itself; the token comes from
        // /business/switch, which creationOutcomes() scripts for b-9.
        QTest::newRow("id alone switches") << BusinessFixture::ok({{"data", QJsonObject{{"business_id", "b-9"}}}})
                                           << "/business-home" << "b-9" << QStringList{created} << true;
        // Nothing to open the new business with: back to the marketplace, not
        // the business home on the old token.
        QTest::newRow("neither") << BusinessFixture::ok() << "/marketplace-home" << "biz-1" << QStringList{created}
                                 << false;
        // The verification dialog stands in for a notice, hence the empty list. creationOutcomes()
        // expects the dialog exactly when the status is 403, so a further 403 row without a dialog
        // would need another condition there.
        QTest::newRow("unverified e-mail")
            << FakeReply::json(QJsonObject{{"status", "error"}, {"code", "EMAIL_NOT_VERIFIED"}, {"message", "Verify"}}, 403)
            << "/create-business" << "biz-1" << QStringList{} << false;
        // With no message from the server the form uses its own text; a request that gets no
        // answer, in the next row, has a different one.
        QTest::newRow("refused without message") << FakeReply::json(QJsonObject{{"status", "error"}}, 400)
                                                 << "/create-business" << "biz-1"
                                                 << QStringList{"Error / Failed to create business"} << false;
        QTest::newRow("not sent") << FakeReply::dropped() << "/create-business" << "biz-1"
                                  << QStringList{"Error / An unexpected error occurred"} << false;
    }

    void creationOutcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, route);
        QFETCH(QString, businessId);
        QFETCH(QStringList, notices);
        QFETCH(bool, switches);
        f->backend.on("POST", "/business/", reply);
        // Scripted for each row, though only "id alone switches" may use it; the count below
        // proves the others leave it alone.
        f->backend.on("POST", "/business/switch", BusinessFixture::ok({{"access_token", BusinessFixture::token("b-9", "ADMIN")}}));
        CreateBusinessController *form = openForm();
        form->setName(QStringLiteral("Apex"));
        form->setSubdomain(QStringLiteral("apex"));
        form->create();
        QTRY_COMPARE(Navigator::instance().currentRoute(), route);
        // The business controller need not exist, as on the marketplace, so a missing one counts
        // as finished. One that is still loading is waited out.
        QTRY_VERIFY(!Services::find<BusinessController>() || !Services::find<BusinessController>()->isLoading());
        QCOMPARE(SessionManager::getBusinessId(), businessId);
        QCOMPARE(f->notices, notices);
        QCOMPARE(f->backend.count("POST", "/business/switch"), switches ? 1 : 0);
        QCOMPARE(VerificationRequiredDialog::instance().isOpen(), reply.status == 403);
        // Leaving the form must leave a single page. With the form or the old home still beneath,
        // going back would return to them.
        if (route != QLatin1String("/create-business"))
            QCOMPARE(Navigator::instance().stack().size(), 1);
        // Opening the new business must also start loading its own data, seen here by a request
        // for its categories.
        if (businessId == QLatin1String("b-new"))
            QTRY_VERIFY(f->backend.count("GET", "/categories") >= 1);
    }

    // What the open business queued goes out under its own token before the
    // new business's token is stored, as on a switch.
    void creatingABusinessSendsTheQueueUnderTheOldToken()
    {
        f->queueOwned(QStringLiteral("biz-1"));
        // Read before create(), because afterwards the session holds the new business's token.
        const QByteArray oldToken = "Bearer " + SessionManager::getAuth().toUtf8();
        f->backend.on("POST", "/suppliers", BusinessFixture::ok());
        const QString newToken = BusinessFixture::token("b-new", "ADMIN", "Apex");
        f->backend.on("POST", "/business/",
                      BusinessFixture::ok({{"data", QJsonObject{{"business_id", "b-new"}, {"access_token", newToken}}}}));
        CreateBusinessController *form = openForm();
        form->setName(QStringLiteral("Apex"));
        form->setSubdomain(QStringLiteral("apex"));
        form->create();
        QTRY_COMPARE(Navigator::instance().currentRoute(), QStringLiteral("/business-home"));
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b-new"));
        // Compared without waiting: the queued request must already have gone out when the new
        // home is reached.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        QCOMPARE(f->backend.requests("POST", "/suppliers").first().header("Authorization"), oldToken);
        QTRY_VERIFY(f->queue().isEmpty());
    }

    void ipLocationFillsThePickersByIso2()
    {
        f->backend.on("GET", "/geo/detect-ip", BusinessFixture::ok({{"data", QJsonObject{{"latitude", 6.5},
                                                                                       {"longitude", 3.4},
                                                                                       {"country", "ng"},
                                                                                       {"state", "lagos"},
                                                                                       {"city", "EPE"}}}}));
        // Rules out the device as a source, so the position has to come from the IP lookup.
        f->platform.geolocation.permission = LocationPermission::DeniedForever;
        CreateBusinessController *form = openForm();
        QTRY_COMPARE(form->states().size(), 1);
        // Nigeria is the default, so the form moves to Ghana first; otherwise a lookup that filled
        // nothing would still seem to work.
        form->chooseCountry(QStringLiteral("Ghana"));
        QTRY_COMPARE(form->countryName().value_or(QString()), QStringLiteral("Ghana"));
        QTRY_VERIFY(!form->stateName());
        form->captureCurrentLocation();
        // The flag is up as soon as the call returns, so the wait that follows cannot pass before
        // the lookup has begun.
        QVERIFY(form->isLocating());
        QTRY_VERIFY(!form->isLocating());
        // The reply says "ng", "lagos" and "EPE". The country is found by its two-letter code and
        // the other two by name, all regardless of case, and the pickers show the spelling of the
        // lists.
        QCOMPARE(form->countryName().value_or(QString()), QStringLiteral("Nigeria"));
        QCOMPARE(form->stateName().value_or(QString()), QStringLiteral("Lagos"));
        QCOMPARE(form->cityName().value_or(QString()), QStringLiteral("Epe"));
        // Filling the pickers from a lookup differs here from chooseCountry(), which does change
        // the currency.
        QCOMPARE(form->selectedCurrency().value_or(QString()), QStringLiteral("GHS")); // the currency stays
        QCOMPARE(form->gpsButtonText(), QStringLiteral("GPS Saved"));
        QCOMPARE(f->notices, QStringList{"Location Captured / Coordinates: 6.5000, 3.4000"});
    }

    // The device gives coordinates but no place names, so no state gets chosen, and the IP lookup
    // is not asked at all.
    void aDevicePositionSetsOnlyThePin()
    {
        f->platform.geolocation.position = GeoPosition{9.05, 7.49, 10, {}};
        CreateBusinessController *form = openForm();
        QTRY_COMPARE(form->states().size(), 1);
        form->captureCurrentLocation();
        QTRY_VERIFY(!form->isLocating());
        QCOMPARE(form->latitudeValue().toDouble(), 9.05);
        QVERIFY(!form->stateName());
        QCOMPARE(f->backend.count("GET", "/geo/detect-ip"), 0);
    }

    void withoutAnySourceTheNoticeShowsAndThePinStaysUnset()
    {
        // Closes the sources one by one: no current position, no last known one, and no answer to
        // the IP lookup.
        f->platform.geolocation.position.reset();
        f->platform.geolocation.lastKnown.reset();
        f->backend.on("GET", "/geo/detect-ip", FakeReply::dropped());
        CreateBusinessController *form = openForm();
        form->captureCurrentLocation();
        QTRY_VERIFY(!form->isLocating());
        QCOMPARE(f->notices.value(0), QStringLiteral("Location Notice / Could not detect exact GPS coordinates. Please "
                                                     "select your country, state, and city below."));
        QCOMPARE(form->gpsButtonText(), QStringLiteral("Get GPS Pin"));
        // Unset must be an invalid value rather than 0, since 0 is a real latitude.
        QVERIFY(!form->latitudeValue().isValid());
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
TRADVALE_TEST_MAIN(TestCreateBusiness)
#include "tst_create_business.moc"
