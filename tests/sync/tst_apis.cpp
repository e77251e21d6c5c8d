/*
 * Calls SyncApi, BusinessApi and CustomerService against a scripted backend and checks what goes
 * out on the wire and what the caller gets back when the reply is missing, refused, empty or of
 * the wrong shape. init() builds a fresh SyncFixture before every test function and data row, and
 * a test scripts its replies before it awaits the call that meets them. The table test turns a
 * result or a thrown exception into one string with outcome(), so both kinds of failure fit the
 * same column. The endless-reply test moves the fixture's clock instead of waiting real minutes.
 */
#include "SyncFixture.h"
#include "HostilePeer.h"

#include "api/BusinessApi.h"
#include "sync/CustomerService.h"
#include "sync/SyncApi.h"
#include "sync/SyncSupport.h"

// The three API families and what each makes of a reply that is not a plain
// success.
class ApisTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncFixture> f;

    // QJsonObject keeps its keys sorted, so the expected texts list "message" before "status"
    // although SyncFixture::refused() names status first.
    static QString describe(const QJsonValue &value)
    {
        return QString::fromUtf8(OrderedJson::encode(value));
    }

    // What one family's caller sees: the reply as compact JSON, or "raised".
    QString outcome(const QString &family)
    {
        // A failure inside the awaited call surfaces at syncAwait(), so the await has to stay
        // within this try block to be reported as "raised".
        try {
            if (family == "sync")
                return describe(syncAwait(SyncApi::postRecord("suppliers", OrderedJson())));
            if (family == "business")
                return describe(syncAwait(BusinessApi::getSettings()));
            if (family == "memberships")
                return describe(syncAwait(BusinessApi::getMemberships()));
            // Reached for "customers". This family never raises in the table: each of the four
            // failures comes back as an empty list, which its caller cannot tell from a search
            // with no match.
            CustomerService service(&f->db);
            return describe(QJsonValue::fromVariant(syncAwait(service.searchUsers("ada"))));
        } catch (const std::exception &) {
            return QStringLiteral("raised");
        }
    }

private Q_SLOTS:
    // With false the engine is built but not registered in Services; these tests call the API
    // classes directly and push no queue.
    void init() { f = std::make_unique<SyncFixture>(false); }
    void cleanup() { f.reset(); }

    void errorPaths_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("seen");
        const QString refusedBody = R"({"message":"No","status":"error"})";
        const struct
        {
            const char *family;
            const char *path;
            const char *method;
            // One expected outcome per kind of failure, in the order in which the loop below adds
            // the rows.
            QString unsent, refused, undecodable, nonObject;
        } rows[] = {
                {"sync", "/suppliers", "POST", "raised", refusedBody,
                 R"({"message":"Invalid response format","status":"error","statusCode":204})",
                 R"({"data":[],"status":"success","statusCode":200})"},
                {"business", "/business/settings", "GET", "raised", refusedBody,
                 R"({"message":"Invalid response format","status":"error"})", "raised"},
                {"memberships", "/business/memberships", "GET", "raised", refusedBody,
                 R"({"message":"Invalid response format","status":"error"})", "[]"},
                {"customers", "/business-customers/search", "GET", "[]", "[]", "[]", "[]"},
        };
        // Four families times four kinds give 16 cases. The kind "array" is shown under the name
        // "not an object".
        for (const auto &row : rows) {
            QTest::addRow("%s unsent", row.family) << row.family << row.path << "unsent" << row.unsent;
            QTest::addRow("%s refused", row.family) << row.family << row.path << "refused" << row.refused;
            QTest::addRow("%s undecodable", row.family) << row.family << row.path << "undecodable" << row.undecodable;
            QTest::addRow("%s not an object", row.family) << row.family << row.path << "array" << row.nonObject;
        }
    }

    void errorPaths()
    {
        QFETCH(QString, family);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, seen);
        const QString method = family == "sync" ? "POST" : "GET";
        // A closed port gives no HTTP reply at all; the 204 has an empty body with no JSON to
        // decode; the last branch sends valid JSON whose top level is an array. The last two
        // succeed as HTTP, so what the caller sees depends on how the family treats the body.
        if (kind == "unsent")
            QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        else if (kind == "refused")
            f->backend.on(method, path, SyncFixture::refused("No", 422));
        else if (kind == "undecodable")
            f->backend.on(method, path, FakeReply::raw("", 204));
        else
            f->backend.on(method, path, FakeReply::json(QJsonArray()));
        // This must come before the call, and QtTest fails the test if the message never arrives.
        // So it also proves that these two failures are logged, though the caller just gets an
        // empty list.
        if (family == "customers" && (kind == "unsent" || kind == "array"))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Search users failed: "));
        QCOMPARE(outcome(family), seen);
    }

    void deltaSendsTheCursorEncoded()
    {
        // The first call has a cursor and the second a null one. A bare "+" in a query is commonly
        // read as a space, which would spoil the +01:00 offset, so it has to travel as %2B.
        // Without a cursor there must be no query at all, not an empty last_synced_at.
        f->backend.on("GET", "/categories", SyncFixture::ok());
        syncAwait(SyncApi::getDelta("categories", QStringLiteral("2024-05-01T10:00:00.000+01:00")));
        syncAwait(SyncApi::getDelta("categories", QString()));
        const auto sent = f->backend.requests("GET", "/categories");
        QCOMPARE(sent[0].query.query(QUrl::FullyEncoded), QStringLiteral("last_synced_at=2024-05-01T10%3A00%3A00.000%2B01%3A00"));
        QVERIFY(sent[1].query.isEmpty());
    }

    void uploadMediaGivesAnAddressOnlyForAStoredFile()
    {
        // Four attempts, of which the last alone yields an address: a missing file, a 201 whose
        // body claims success, a 200 whose body says error, then a 200 with success. Each later
        // on() replaces the reply for the same path.
        const QString file = f->mediaFile("a.jpg");
        QCOMPARE(syncAwait(SyncApi::uploadMedia(f->dir.path() + "/missing.jpg")), std::nullopt);
        f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "success"}, {"url", "u"}}, 201));
        QCOMPARE(syncAwait(SyncApi::uploadMedia(file)), std::nullopt);
        f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "error"}, {"url", "u"}}));
        QCOMPARE(syncAwait(SyncApi::uploadMedia(file)), std::nullopt);
        f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "success"}, {"url", "u"}}));
        QCOMPARE(syncAwait(SyncApi::uploadMedia(file)), std::optional<QString>("u"));
    }

    // A reply that drips a byte now and then never goes idle: sync requests
    // end all the same, within a bound, so the pass fails and the next one
    // can run.
    void endlessRepliesEndInBoundedTime_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limitMs");
        // The limit is in milliseconds of the fixture's clock, so five minutes here.
        QTest::newRow("sync request") << "sync" << qint64(300'000);
        // A file of a few bytes: two minutes, nothing added for its size.
        QTest::newRow("upload") << "upload" << qint64(120'000);
    }
    void endlessRepliesEndInBoundedTime()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limitMs);
        const QString file = f->mediaFile("a.jpg");
        HostilePeer peer;
        // From here the app talks to this peer instead of the fixture's backend.
        peer.useAsAppBackend();
        peer.on(kind == "sync" ? "/suppliers" : "/business/media/upload", HostilePeer::dripForever(10));
        bool done = false;
        // The coroutine uses the lambda's captures after it suspends, so the lambda is a named
        // local that outlives it. done is set after the catch because returning and raising both
        // count as an end.
        const auto request = [&]() -> QCoro::Task<> {
            try {
                if (kind == "sync")
                    co_await SyncApi::postRecord("suppliers", OrderedJson());
                else
                    co_await SyncApi::uploadMedia(file);
            } catch (const std::exception &) {
            }
            done = true;
        };
        QCoro::Task<> running = request();
        // The clock may move only once the request has reached the peer; otherwise the steps would
        // not measure a running reply.
        QTRY_VERIFY(!peer.requests().isEmpty());
        // Steps below the idle limit, each after the peer has written again,
        // so only the overall limit can end the request. Qt reports a reply's
        // progress at most every 100 ms of real time, and drops what arrives
        // in between: without the pause, 5 s steps a few milliseconds apart
        // would pass the upload's 30 s idle limit with no progress reported.
        for (qint64 moved = 0; moved + 5'000 <= limitMs - 5'000; moved += 5'000) {
            QTest::qWait(110);
            // Counted after the pause, so the wait below sees a byte written just before the clock
            // moves.
            const qint64 written = peer.bodyBytesWritten();
            (void)QTest::qWaitFor([&] { return peer.bodyBytesWritten() > written; }, 500);
            QVERIFY(!done);
            f->clock.advance(5'000);
        }
        // Lets timers that came due in the last step run before the check. For the upload, 23
        // steps have reached 115 s of 120 s; the next 10 s carry it to 125 s, past the limit.
        QTest::qWait(20);
        QVERIFY(!done);
        f->clock.advance(10'000);
        QTRY_VERIFY(done);
    }

    void serverTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("Z") << "2024-05-01T10:00:05Z" << "2024-05-01T10:00:05.000Z";
        QTest::newRow("no zone is UTC") << "2024-05-01T10:00:05" << "2024-05-01T10:00:05.000Z";
        QTest::newRow("offset") << "2024-05-01T12:00:05+02:00" << "2024-05-01T10:00:05.000Z";
        QTest::newRow("fraction") << "2024-05-01T10:00:05.250Z" << "2024-05-01T10:00:05.250Z";
        QTest::newRow("not a time") << "yesterday" << "";
    }

    void serverTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        // An unreadable time gives no value and is compared as an empty string. A readable one is
        // written in UTC with milliseconds: 12:00:05+02:00 becomes 10:00:05.000Z.
        const auto parsed = syncutil::parseServerTime(text);
        QCOMPARE(parsed ? syncutil::wireTime(*parsed) : QString(), utc);
    }

    void createTenantSendsOnlyTheValuesGiven()
    {
        f->backend.on("POST", "/business/", SyncFixture::ok());
        // Seven of the 13 fields are left empty and must be absent from the body, not sent as null
        // or zero. Comparing bytes also pins the key order.
        CreateTenantRequest request{"Shop", "shop", {}, "Main", "1 Road", "1 Road, Town", {}, {}, {}, {}, {}, {}, "+1"};
        syncAwait(BusinessApi::createTenant(request));
        request = {"Shop", "shop", "NGN", "Main", "1 Road", "1 Road, Town", 6.5, 3.25, 7, "NG", "Lagos", "Ikeja", "+1"};
        syncAwait(BusinessApi::createTenant(request));
        const auto sent = f->backend.requests("POST", "/business/");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].body, QByteArray("{\"business_name\":\"Shop\",\"subdomain\":\"shop\",\"location_name\":\"Main\","
                                          "\"address\":\"1 Road\",\"formatted_address\":\"1 Road, Town\",\"phone\":\"+1\"}"));
        QCOMPARE(sent[1].json().toObject().size(), 13);
        // toInteger() gives 0 for a string, so this holds only if the id went out as a number.
        QCOMPARE(sent[1].json().toObject().value("city_id").toInteger(), 7);
    }

    void switchBodiesAndCurrenciesWithoutToken()
    {
        f->backend.on("POST", "/business/switch", SyncFixture::ok());
        f->backend.on("GET", "/business/currencies", SyncFixture::ok());
        // No business is sent as an empty object, without a business_id key.
        syncAwait(BusinessApi::switchBusiness(std::nullopt));
        syncAwait(BusinessApi::switchBusiness(QStringLiteral("biz-2")));
        const auto sent = f->backend.requests("POST", "/business/switch");
        QCOMPARE(sent[0].body, QByteArray("{}"));
        QCOMPARE(sent[1].body, QByteArray("{\"business_id\":\"biz-2\"}"));
        // Ends the session first, so that the currencies request has no token to carry and must
        // still be sent.
        SessionManager::clearSession();
        syncAwait(BusinessApi::getCurrencies());
        QVERIFY(f->backend.requests("GET", "/business/currencies")[0].header("authorization").isEmpty());
    }
};

TRADVALE_TEST_MAIN(ApisTest)
#include "tst_apis.moc"
