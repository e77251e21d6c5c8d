/*
 * Checks how the app settles on a place and how it reads the backend's geography lists.
 * UserLocationService first takes a complete stored point, otherwise the device's position,
 * otherwise the backend's estimate from /geo/detect-ip; a detection that succeeds is saved to the
 * preferences and sets the sort back to distance. The service and GeoApi run for real on top of a
 * fake platform, backend and clock, so the environment must exist before a service is built and
 * outlive it. Timeouts are reached by moving the fake clock, once the requests are known to be
 * under way.
 */
#include "AppFixtures.h"
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "HostilePeer.h"
#include "TestSupport.h"

#include "account/UserLocationService.h"
#include "api/GeoApi.h"
#include "core/Services.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

namespace {

FakeReply estimate(QJsonObject data)
{
    return FakeReply::json(QJsonObject{{"status", "success"}, {"data", data}});
}

GeoPosition at(double latitude, double longitude)
{
    GeoPosition position;
    position.latitude = latitude;
    position.longitude = longitude;
    return position;
}

} // namespace

class TestLocation : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> m_env;
    // Used by the tests that go through init() and start-up. The others build a local service,
    // which is gone before cleanup() takes the environment away.
    std::unique_ptr<UserLocationService> m_service;

    // Refers to the live store of the fake platform: writing to it seeds what the service will
    // read, and reading it shows what the service saved. Seed it before started().
    QVariantHash &prefs() { return m_env->platform.preferences.values; }

    // Returns without waiting for a detection that init() may have begun, so callers poll with
    // QTRY or look at the state in between.
    UserLocationService &started()
    {
        m_service = std::make_unique<UserLocationService>();
        m_service->init();
        return *m_service;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<FakeAppEnvironment>();
        // Refused both before and after asking, so the device route is closed unless a test opens
        // it, and detection falls through to the network estimate.
        m_env->platform.geolocation.permission = LocationPermission::Denied;
        m_env->platform.geolocation.permissionAfterRequest = LocationPermission::Denied;
    }

    void cleanup()
    {
        // The service goes first because it works on the environment.
        m_service.reset();
        m_env.reset();
    }

    // The point saved on the last run wins at start-up; an incomplete or
    // unreadable one starts a detection (here: the device at 1, 2).
    void startUp_data()
    {
        // The latitude tells which route was taken: 6.5 comes from the store, 1.0 from the device.
        QTest::addColumn<QVariantHash>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("latitude");
        QTest::newRow("stored point") << QVariantHash{{"user_lat", 6.5}, {"user_lng", 3.3}, {"user_location_label", "Ikeja"}}
                                      << "Ikeja" << 6.5;
        // Text is accepted as long as it converts to a number: "6.5" gives 6.5, while "north"
        // further down makes the whole point unusable.
        QTest::newRow("stored as text after a restart")
            << QVariantHash{{"user_lat", "6.5"}, {"user_lng", "3.3"}, {"user_location_label", "Ikeja"}} << "Ikeja" << 6.5;
        // The label is not needed for a point to count as complete; a default text takes its
        // place.
        QTest::newRow("no stored label") << QVariantHash{{"user_lat", 6.5}, {"user_lng", 3.3}} << "Nearby Store Area"
                                         << 6.5;
        // Half a point is dropped altogether. The stored 6.5 is not combined with the device's
        // longitude, so the latitude becomes 1.0.
        QTest::newRow("longitude missing") << QVariantHash{{"user_lat", 6.5}} << "Current Location" << 1.0;
        QTest::newRow("not a number") << QVariantHash{{"user_lat", "north"}, {"user_lng", 3.3}} << "Current Location"
                                      << 1.0;
    }

    void startUp()
    {
        QFETCH(QVariantHash, stored);
        QFETCH(QString, label);
        QFETCH(double, latitude);
        prefs() = stored;
        // The device could answer in all the rows, so a result of 6.5 shows that the stored point
        // was preferred and not merely the last resort.
        m_env->platform.geolocation.permission = LocationPermission::WhileInUse;
        m_env->platform.geolocation.position = at(1, 2);
        UserLocationService &service = started();
        QTRY_COMPARE(service.locationLabel(), label);
        // Comparing with a filled optional also fails when the service has no point at all.
        QCOMPARE(service.latitude(), std::optional<double>(latitude));
        QVERIFY(!service.isDetecting());
    }

    void devicePositionIsSavedWithAFixedLabel()
    {
        m_env->platform.geolocation.permission = LocationPermission::WhileInUse;
        m_env->platform.geolocation.position = at(9.05, 7.49);
        UserLocationService service;
        // Starts from another sort, so that distance_asc further down can be credited to the
        // detection.
        service.setSortBy(QStringLiteral("newest"));
        QVERIFY(syncAwait(service.detectLocation()));
        QVERIFY(service.gpsPermissionGranted());
        QCOMPARE(service.locationLabel(), QStringLiteral("Current Location"));
        QCOMPARE(service.sortBy(), QStringLiteral("distance_asc"));
        QCOMPARE(prefs().value("user_lat").toDouble(), 9.05);
        QCOMPARE(prefs().value("user_lng").toDouble(), 7.49);
        QCOMPARE(prefs().value("user_location_label").toString(), QStringLiteral("Current Location"));
        // With a position from the device, the backend is not asked for an estimate.
        QCOMPARE(m_env->backend.count("GET", "/geo/detect-ip"), 0);
    }

    void forcedDetectionAsksForThePermission()
    {
        // The location service is set to off and not set to on again here, so the forced call
        // below has to reach a position from that starting state.
        m_env->platform.geolocation.serviceEnabled = false;
        // The answer changes from Denied to Always just through the request, so the second call
        // can succeed only if it really asks.
        m_env->platform.geolocation.permissionAfterRequest = LocationPermission::Always;
        m_env->platform.geolocation.position = at(1, 2);
        UserLocationService service;
        QVERIFY(!syncAwait(service.detectLocation())); // not forced: no request, no position
        QCOMPARE(m_env->platform.geolocation.requests, 0);
        QVERIFY(syncAwait(service.detectLocation(true)));
        QCOMPARE(m_env->platform.geolocation.requests, 1);
        QCOMPARE(service.latitude(), std::optional<double>(1));
    }

    // Without the device, the backend's estimate names the place.
    void networkEstimateLabel_data()
    {
        QTest::addColumn<QJsonObject>("place");
        QTest::addColumn<QString>("label");
        // City and state are joined when both are filled and differ. Equal names are shown once,
        // an empty city is skipped, and the country counts when both are absent, so Nigeria does
        // not appear in this row.
        QTest::newRow("city and state") << QJsonObject{{"city", "Ikeja"}, {"state", "Lagos"}, {"country", "Nigeria"}}
                                        << "Ikeja, Lagos";
        QTest::newRow("city equals state") << QJsonObject{{"city", "Lagos"}, {"state", "Lagos"}} << "Lagos";
        QTest::newRow("state only") << QJsonObject{{"city", ""}, {"state", "Lagos"}} << "Lagos";
        QTest::newRow("country only") << QJsonObject{{"country", "Nigeria"}} << "Nigeria";
        QTest::newRow("nothing") << QJsonObject{{"city", ""}, {"state", ""}, {"country", ""}} << "Estimated Location";
    }

    void networkEstimateLabel()
    {
        QFETCH(QJsonObject, place);
        QFETCH(QString, label);
        // The coordinates are the same for all the rows and have to be there: an estimate without
        // them counts as nothing found, and its label would be lost.
        place.insert("latitude", 6.6);
        place.insert("longitude", 3.35);
        m_env->backend.on("GET", "/geo/detect-ip", estimate(place));
        UserLocationService service;
        service.setSortBy(QStringLiteral("price_asc"));
        QVERIFY(syncAwait(service.detectLocation()));
        QCOMPARE(service.locationLabel(), label);
        QCOMPARE(service.longitude(), std::optional<double>(3.35));
        QCOMPARE(service.sortBy(), QStringLiteral("distance_asc"));
        QCOMPARE(prefs().value("user_location_label").toString(), label);
        // A request that was not made would have no header either, but the label above could come
        // only from the reply, so the request did take place.
        QVERIFY(m_env->backend.requests("GET", "/geo/detect-ip").value(0).header("authorization").isEmpty());
    }

    void nothingFoundEndsUsable_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}}, 500);
        QTest::newRow("no longitude") << estimate({{"latitude", 6.6}, {"city", "Ikeja"}});
        // Numbers sent as text are refused here, unlike in the preferences, where "6.5" is
        // accepted.
        QTest::newRow("number as text") << estimate({{"latitude", "6.6"}, {"longitude", 3.3}});
        QTest::newRow("not JSON") << FakeReply::raw("<html>");
        QTest::newRow("connection dropped") << FakeReply::dropped();
    }

    // First launch with nothing to go on: "Select Location" and no point.
    void nothingFoundEndsUsable()
    {
        QFETCH(FakeReply, reply);
        m_env->backend.on("GET", "/geo/detect-ip", reply);
        UserLocationService &service = started();
        // Looked at without running the event loop, since this text lasts just until the reply has
        // been handled.
        QCOMPARE(service.locationLabel(), QStringLiteral("Detecting location..."));
        QTRY_COMPARE(service.locationLabel(), QStringLiteral("Select Location"));
        QVERIFY(!service.latitude());
        QVERIFY(!service.isDetecting());
        // A failed detection writes nothing, so the next start finds no stored point and detects
        // again.
        QVERIFY(prefs().isEmpty());
    }

    // The device is refused by init() and the estimate fails with 500, so both routes are used up.
    // The point saved before must survive that, both label and coordinates.
    void failedDetectionKeepsTheEarlierPoint()
    {
        UserLocationService service;
        syncAwait(service.saveLocation(QStringLiteral("Ikeja"), 6.6, 3.35));
        m_env->backend.on("GET", "/geo/detect-ip", FakeReply::json(QJsonObject{}, 500));
        QVERIFY(!syncAwait(service.detectLocation()));
        QCOMPARE(service.locationLabel(), QStringLiteral("Ikeja"));
        QCOMPARE(service.latitude(), std::optional<double>(6.6));
    }

    void estimateGivesUpAfterFiveSeconds()
    {
        FakeReply slow = estimate({{"latitude", 1}, {"longitude", 2}});
        // A minute is far beyond the limit, so the end of the wait can come only from the timeout.
        slow.delayMs = 60000;
        m_env->backend.on("GET", "/geo/detect-ip", slow);
        // Starts out filled, so that the empty result at the end proves the coroutine has written
        // to it.
        std::optional<QVariantMap> result = QVariantMap{};
        bool done = false;
        // The pointers are passed as arguments because those are copied into the coroutine's
        // frame. The lambda itself is a temporary that is gone after this statement, so captures
        // would dangle while the coroutine is still waiting.
        auto task = [](std::optional<QVariantMap> *out, bool *finished) -> QCoro::Task<> {
            *out = co_await GeoApi::detectLocationByIp();
            *finished = true;
        }(&result, &done);
        // The request must have reached the backend before the clock moves, or the advance could
        // pass before the limit has begun to count.
        QTRY_COMPARE(m_env->backend.count("GET", "/geo/detect-ip"), 1);
        // Pins the limit to the millisecond: still waiting at 4999, finished at 5000.
        m_env->clock.advance(4999);
        QVERIFY(!done);
        m_env->clock.advance(1);
        QTRY_VERIFY(done);
        QVERIFY(!result);
    }

    void activeFilter_data()
    {
        // A filter counts as active as soon as one of the three values leaves its initial state. A
        // radius of 10 km with the default sort is enough.
        QTest::addColumn<QVariant>("country");
        QTest::addColumn<QVariant>("radius");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("active");
        QTest::newRow("initial state") << QVariant() << QVariant() << "distance_asc" << false;
        QTest::newRow("another sort") << QVariant() << QVariant() << "newest" << true;
        QTest::newRow("radius only") << QVariant() << QVariant(10.0) << "distance_asc" << true;
        QTest::newRow("region and sort") << QVariant("Nigeria") << QVariant() << "popular" << true;
    }

    void activeFilter()
    {
        QFETCH(QVariant, country);
        QFETCH(QVariant, radius);
        QFETCH(QString, sort);
        QFETCH(bool, active);
        UserLocationService service;
        // An invalid QVariant stands for no choice, so rows may leave the country or the radius
        // empty.
        service.setProperty("selectedCountry", country);
        service.setProperty("maxDistanceKm", radius);
        service.setSortBy(sort);
        QCOMPARE(service.hasActiveFilter(), active);
    }

    void geographyLists_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("count");
        // A list counts only with status 200, "success" and an array made of objects. The rows
        // below break one of these at a time and expect an empty list instead of an error.
        const QJsonArray countries{QJsonObject{{"id", "1"}, {"name", "Nigeria"}, {"iso2", "NG"}},
                                   QJsonObject{{"id", "2"}, {"name", "Ghana"}, {"iso2", "GH"}}};
        QTest::newRow("list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", countries}}) << 2;
        QTest::newRow("data not a list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{}}})
                                         << 0;
        // One bad entry empties the whole list: Nigeria followed by 3 gives 0 countries, not 1.
        QTest::newRow("a non-object entry")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{countries.at(0), 3}}}) << 0;
        QTest::newRow("no success") << FakeReply::json(QJsonObject{{"status", "error"}, {"data", countries}}) << 0;
        // The body is the same as in the first row; the 201 alone makes it count as a failure.
        QTest::newRow("other status")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", countries}}, 201) << 0;
        QTest::newRow("not JSON") << FakeReply::raw("oops") << 0;
        QTest::newRow("dropped") << FakeReply::dropped() << 0;
    }

    void geographyLists()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, count);
        m_env->backend.on("GET", "/geo/countries", reply);
        const QVariantList countries = syncAwait(GeoApi::getCountries());
        // The size is checked first because at(0) on an empty list would abort the test program.
        QCOMPARE(countries.size(), count);
        if (count)
            QCOMPARE(countries.at(0).toMap().value("iso2").toString(), QStringLiteral("NG"));
    }

    // A list that stalls ends empty after 30 s without a byte; the network
    // estimate gives up 5 s after it was asked, even while bytes trickle in.
    void stalledLookupsEndEmpty()
    {
        // A peer on a real connection is needed here, because both cases depend on bytes that have
        // arrived while the reply is still incomplete.
        HostilePeer peer;
        peer.useAsAppBackend();
        peer.on("/geo/countries", HostilePeer::stall(R"({"status":"success","data":[)"));
        peer.on("/geo/detect-ip", HostilePeer::dripForever(10));
        std::optional<QVariantList> countries;
        // The outer optional says whether the coroutine has finished, the inner one what it
        // returned. Giving up is a filled outer optional around an empty inner one.
        std::optional<std::optional<QVariantMap>> estimated;
        auto lists = [](std::optional<QVariantList> *out) -> QCoro::Task<> { *out = co_await GeoApi::getCountries(); }(
            &countries);
        auto ip = [](std::optional<std::optional<QVariantMap>> *out) -> QCoro::Task<> {
            *out = co_await GeoApi::detectLocationByIp();
        }(&estimated);
        // Both requests must be with the peer before the clock moves. The short wait in real time
        // after it lets the first bytes come in.
        QTRY_COMPARE(peer.requests().size(), 2);
        QTest::qWait(50);
        // Four steps of 1000 ms make 4000. The real pause between them lets dripped bytes be read,
        // which would restart a limit that counts silence.
        for (int step = 0; step < 4; ++step) { // 4 s, bytes still coming
            m_env->clock.advance(1000);
            QTest::qWait(20);
        }
        QVERIFY(!estimated);
        // The fifth second ends the estimate although bytes kept coming, so its limit covers the
        // whole request.
        m_env->clock.advance(1000);
        QTRY_VERIFY(estimated.has_value());
        QVERIFY(!estimated->has_value());
        QVERIFY(!countries);
        // 5000 ms have passed and 25000 more make 30000. The list was still pending just before,
        // so the two limits run independently of each other.
        m_env->clock.advance(25'000);
        QTRY_VERIFY(countries.has_value());
        QVERIFY(countries->isEmpty());
    }

    void geographyQueries()
    {
        const FakeReply ok = FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
        m_env->backend.on("GET", "/geo/states", ok);
        m_env->backend.on("GET", "/geo/cities", ok);
        syncAwait(GeoApi::getStates(std::nullopt));
        // An empty id is treated like none at all: both calls ask for the full list, without a
        // query.
        syncAwait(GeoApi::getStates(QString()));
        // The ampersand has to be percent-encoded, or it would end the value after "1 ". Decoding
        // it fully gives back the text as it was passed in.
        syncAwait(GeoApi::getStates(QStringLiteral("1 & 2")));
        syncAwait(GeoApi::getCities(QStringLiteral("7")));
        const QList<RecordedRequest> states = m_env->backend.requests("GET", "/geo/states");
        QCOMPARE(states.size(), 3);
        QVERIFY(states.at(0).query.isEmpty());
        QVERIFY(states.at(1).query.isEmpty());
        QCOMPARE(states.at(2).query.queryItemValue("country_id", QUrl::FullyDecoded), QStringLiteral("1 & 2"));
        QCOMPARE(m_env->backend.requests("GET", "/geo/cities").value(0).query.queryItemValue("state_id"),
                 QStringLiteral("7"));
    }
};

TRADVALE_TEST_MAIN(TestLocation)
#include "tst_location.moc"
