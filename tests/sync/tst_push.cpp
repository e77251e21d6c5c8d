/*
 * Runs the sync push end to end against a scripted fake backend: a test puts rows in the queue,
 * sets a reply for a method and path, starts a pass, then compares the recorded requests, the rows
 * left in the queue and the engine's failures. These three views are checked together because a
 * pass can return false with no failures listed, or true with rows still queued. Tests about
 * timing start the pass detached and change the queue, clock or session while a reply is held.
 * Tests about crash safety read the database file through a second connection, which sees what is
 * committed. Functions ending in _data feed the rows of the test that shares their name.
 */
#include "SyncFixture.h"

#include "../storage/RawDatabaseFile.h"

#include "core/Async.h"

#include <QSet>
#include <QSignalSpy>

// The push: order, refusals, overlapping triggers, the request each queued
// change becomes, and whose rows go out under which session.
class PushTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for each test, so no queue, request log or session carries over. The store-closing
    // test resets it early, and cleanup() then resets an empty pointer, which does nothing.
    std::unique_ptr<SyncFixture> f;

    static QByteArray body(const RecordedRequest &request) { return request.body; }

private Q_SLOTS:
    // Qt Test calls this before each data row as well, not just once per function, so a row of a
    // table may count requests from zero.
    void init() { f = std::make_unique<SyncFixture>(false); }
    void cleanup() { f.reset(); }

    void signedOutSendsNothingAndKeepsTheLastFailures()
    {
        // A first refusal is needed so that there is a failure list for the signed-out push to
        // leave alone.
        f->queueRaw("categories", "INSERT", "c1", R"({"name":"A"})");
        f->backend.on("POST", "/categories", SyncFixture::refused("Slug taken"));
        QVERIFY(!f->push());
        QCOMPARE(f->engine->failures().size(), 1);

        SessionManager::clearSession();
        const int before = int(f->backend.requests().size());
        // Without a session the push returns true although c1 is still queued. Signed in, a pass
        // that finds a set-aside row returns false and empties the failures, so the two cases must
        // be told apart.
        QVERIFY(f->push());
        QCOMPARE(int(f->backend.requests().size()), before);
        QCOMPARE(f->engine->failures().size(), 1);
    }

    // A refused row is set aside with the backend's message, the time and its
    // try; it no longer holds back the rows of other records, and is not sent
    // again by later passes until a person retries it.
    void aRefusalIsSetAsideAndOtherRecordsGoOn()
    {
        // The refused row sits between two good ones: c5 shows the pass works before the refusal,
        // c7 that it carries on after it.
        f->queueRaw("categories", "INSERT", "c5", R"({"name":"Five"})");
        f->queueRaw("categories", "INSERT", "c6", R"({"name":"Six"})");
        f->queueRaw("categories", "INSERT", "c7", R"({"name":"Seven"})");
        // The queued payloads hold just a name, so the id read here is the one the push added from
        // the row's record id.
        f->backend.on("POST", "/categories", [](const RecordedRequest &r) {
            return r.json().toObject().value("id").toString() == "c6" ? SyncFixture::refused("Name taken")
                                                                      : SyncFixture::ok();
        });
        QVERIFY(!f->push());
        QStringList left;
        for (const auto &row : f->queue())
            left << row.recordId;
        QCOMPARE(left, QStringList({"c6"}));
        // One request each for c5, c6 and c7. The refused c6 gets no second try within the pass.
        QCOMPARE(f->backend.count("POST", "/categories"), 3);
        const auto failures = f->engine->failures();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].recordId, QStringLiteral("c6"));
        QCOMPARE(failures[0].toString(), QStringLiteral("categories (INSERT): Name taken"));
        // Set-aside state is looked up by the queue row's id, not by the record id, since one
        // record can have several queued rows.
        const auto owner = syncAwait(SyncQueueOwners::all(f->db)).value(f->queue().first().id);
        QCOMPARE(owner.setAsideReason, std::optional<QString>("Name taken"));
        // The clock counts milliseconds and the stored time is in seconds. Nothing has advanced
        // the fake clock, so an exact match is possible.
        QCOMPARE(owner.setAsideAtSecs, std::optional<qint64>(FakeClock::defaultStartMs / 1000));
        QCOMPARE(owner.tries, 1);

        // The set-aside row still makes the pass return false, but the failure list is now empty:
        // it holds what went wrong in the latest pass, not what was refused earlier.
        QVERIFY(!f->push());
        QCOMPARE(f->backend.count("POST", "/categories"), 3);
        QVERIFY(f->engine->failures().isEmpty());
        QCOMPARE(f->queue().size(), 1);
    }

    void overlappingTriggersSendEachRowOnce()
    {
        for (int i = 0; i < 4; ++i)
            f->queueRaw("suppliers", "INSERT", QStringLiteral("s%1").arg(i), R"({"name":"S"})");
        // The delay keeps the first pass busy while the other nine calls arrive, which is what
        // makes them overlap.
        FakeReply slow = SyncFixture::ok();
        slow.delayMs = 30;
        f->backend.on("POST", "/suppliers", slow);

        int finished = 0;
        QList<bool> results;
        for (int i = 0; i < 10; ++i) {
            // The coroutine lambda captures nothing and takes its pointers as parameters.
            // Parameters are copied into the coroutine's frame, while captures live in the
            // temporary lambda, which is gone once the coroutine has suspended and this statement
            // has ended.
            runDetached([](SyncEngineService *e, int *done, QList<bool> *out) -> QCoro::Task<> {
                out->append(co_await e->processSyncQueue());
                ++*done;
            }(f->engine, &finished, &results),
                        "push");
        }
        // The macro keeps the event loop running while it waits. The replies and the resumed
        // coroutines need that loop, so a plain comparison here would see unfinished calls.
        QTRY_COMPARE(finished, 10);
        // A caller that finds a pass already running also gets the result true, not an error or a
        // refusal to start.
        QCOMPARE(results, QList<bool>(10, true));
        QMap<QString, int> sends;
        // Counting by id is stricter than a total: one row sent twice and another not at all would
        // still add up to four.
        for (const auto &r : f->backend.requests("POST", "/suppliers"))
            ++sends[r.json().toObject().value("id").toString()];
        QCOMPARE(sends.size(), 4);
        for (int count : sends)
            QCOMPARE(count, 1);
    }

    void aWaitingCallerSeesARowQueuedBeforeItsCall()
    {
        f->queueRaw("suppliers", "INSERT", "first", R"({"name":"S"})");
        FakeReply slow = SyncFixture::ok();
        slow.delayMs = 50;
        f->backend.on("POST", "/suppliers", slow);
        bool firstDone = false;
        runDetached([](SyncEngineService *e, bool *done) -> QCoro::Task<> {
            co_await e->processSyncQueue();
            *done = true;
        }(f->engine, &firstDone),
                    "push");
        // The request must have arrived before the second row is queued. Otherwise the first pass
        // might read both rows at its start, and the case under test would not occur.
        QTRY_COMPARE(f->backend.count("POST", "/suppliers"), 1);
        // Queued while the first pass is waiting for its reply.
        f->queueRaw("suppliers", "INSERT", "second", R"({"name":"S"})");
        // This call comes after the second row was queued, so its return has to mean that row was
        // handled too, not just that the pass already running has ended.
        QVERIFY(f->push());
        // Checked without waiting: by the time the second caller resumes, the first one has
        // resumed as well.
        QVERIFY(firstDone);
        QVERIFY(f->queue().isEmpty());
        // Two requests for two rows, so serving the second caller did not send the first row
        // again.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 2);
    }

    // The first four columns describe the queued row and the last three the single request it must
    // become. The sent column is compared byte for byte, so key order and spacing count too.
    void genericRequests_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("recordId");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("sent");

        // Shows the cleaning of a creation: " Shoes " is trimmed to "Shoes", the null slug and the
        // blank notes are left out, and the id is appended after the remaining keys.
        QTest::newRow("insert adds id last") << "categories" << "INSERT" << "c1"
                                            << QByteArray(R"({"business_id":"biz-1","name":" Shoes ","slug":null,"notes":"  "})")
                                            << "POST" << "/categories"
                                            << QByteArray(R"({"business_id":"biz-1","name":"Shoes","id":"c1"})");
        // An id already in the payload keeps its place and is not appended a second time. The
        // underscore of the target becomes a hyphen in the path.
        QTest::newRow("insert keeps its own id") << "business_customers" << "INSERT" << "k1"
                                                 << QByteArray(R"({"id":"k1","name":"Ada"})") << "POST"
                                                 << "/business-customers" << QByteArray(R"({"id":"k1","name":"Ada"})");
        // An update keeps a null where a creation drops it: the null is how the backend learns
        // that the field was cleared, and a missing key would leave the old value.
        QTest::newRow("update sends cleared keys as null") << "suppliers" << "UPDATE" << "s1"
                                                           << QByteArray(R"({"name":"Acme","email":null})") << "PUT"
                                                           << "/suppliers/s1"
                                                           << QByteArray(R"({"name":"Acme","email":null})");
        // The fake shows the path decoded: a "?" still in it was sent encoded.
        QTest::newRow("update id is one path segment") << "categories" << "UPDATE" << "a/b?c"
                                                       << QByteArray(R"({"name":"X"})") << "PUT"
                                                       << "/categories/a/b?c" << QByteArray(R"({"name":"X"})");
        // The payload of a deletion stays on the device; the record is named by the path alone.
        QTest::newRow("delete has no body") << "listings" << "DELETE" << "l1"
                                            << QByteArray(R"({"deleted_at":"2024-01-01T00:00:00.000Z"})") << "DELETE"
                                            << "/listings/l1" << QByteArray();
        // Unlike the blank notes of a category, the empty address of a location is sent. The null
        // phone is dropped as in other creations.
        QTest::newRow("branch keeps a blank text") << "locations" << "INSERT" << "loc1"
                                                   << QByteArray(R"({"name":"Main","address":"","phone":null})")
                                                   << "POST" << "/locations"
                                                   << QByteArray(R"({"name":"Main","address":"","id":"loc1"})");
        // The record id appears neither in the path nor in the body, and the empty description is
        // kept, so that a description can be cleared.
        QTest::newRow("settings go through PUT") << "business_settings" << "UPDATE" << "biz-1"
                                                 << QByteArray(R"({"name":"Shop","description":""})") << "PUT"
                                                 << "/business/settings"
                                                 << QByteArray(R"({"name":"Shop","description":""})");
        // A target that already contains a slash is used as the path unchanged. As a creation it
        // still gets its id appended.
        QTest::newRow("invitation resend keeps its path") << "staff/resend" << "INSERT" << "r1"
                                                          << QByteArray(R"({"staff_id":"st1"})") << "POST"
                                                          << "/staff/resend"
                                                          << QByteArray(R"({"staff_id":"st1","id":"r1"})");
    }

    void genericRequests()
    {
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(QString, recordId);
        QFETCH(QByteArray, payload);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, sent);
        // The reply is set for the expected route alone. A request sent to another path would get
        // the fake's 404 and also fail the path comparison below.
        f->backend.on(method, path, SyncFixture::ok());
        f->queueRaw(target, action, recordId, payload);
        QVERIFY(f->push());
        const auto requests = f->backend.requests();
        // Checked before the requests are indexed: the list must hold one entry for requests[0] to
        // exist, and a second request would mean the row was sent twice.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, method);
        QCOMPARE(requests[0].path, path);
        QCOMPARE(requests[0].body, sent);
        QVERIFY(f->queue().isEmpty());
    }

    // Pairs of target and action that the push turns down itself. The first three use a known
    // action on a target that does not take it, the last a known target with an unknown action.
    void refusedLocally_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::newRow("ledger update") << "inventory_ledger" << "UPDATE";
        QTest::newRow("settings insert") << "business_settings" << "INSERT";
        QTest::newRow("checkout delete") << "marketplace_checkout" << "DELETE";
        QTest::newRow("unknown action") << "categories" << "MERGE";
    }

    void refusedLocally()
    {
        QFETCH(QString, target);
        QFETCH(QString, action);
        f->queueRaw(target, action, "x1");
        QVERIFY(!f->push());
        // The backend log has to be empty, since even a request to an unknown route would be
        // recorded before its 404.
        QVERIFY(f->backend.requests().isEmpty());
        // value(0) gives a default item when the list is empty, so a missing failure shows up as a
        // text mismatch instead of an out-of-range access.
        QCOMPARE(f->engine->failures().value(0).error, QStringLiteral("Unknown sync error"));
    }

    // Every way a reply can end, for a supplier created and then renamed
    // (two rows of one record) with an unrelated category queued after them.
    void outcomes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("outcome"); // done, retried, set aside, session ended
        QTest::addColumn<QString>("error");
        const auto raw = [](const char *body, int status) { return FakeReply::raw(body, status); };
        // Either form of success is enough by itself: a status of "success", or a boolean success
        // of true with no status at all.
        QTest::newRow("status success") << SyncFixture::ok() << "done" << QString();
        QTest::newRow("boolean success") << FakeReply::json(QJsonObject{{"success", true}}, 201) << "done" << QString();
        // An explicit false outweighs a status of "success", and the message beside it becomes the
        // reason.
        QTest::newRow("success but also success false")
                << FakeReply::json(QJsonObject{{"status", "success"}, {"success", false}, {"message", "Not saved"}})
                << "set aside" << "Not saved";
        // With no message to quote, the reason is the whole reply as compact JSON.
        QTest::newRow("2xx without success") << FakeReply::json(QJsonObject{{"status", "fail"}}, 200) << "set aside"
                                             << R"({"status":"fail"})";
        // A list is valid JSON but says nothing about success, so a 2xx code alone does not count
        // as acceptance. The null, true, 0 and "ok" replies below end the same way.
        QTest::newRow("2xx list") << FakeReply::json(QJsonArray()) << "set aside"
                                  << "The server did not confirm this change";
        QTest::newRow("2xx null") << raw("null", 200) << "set aside" << "The server did not confirm this change";
        QTest::newRow("2xx true") << raw("true", 200) << "set aside" << "The server did not confirm this change";
        QTest::newRow("2xx zero") << raw("0", 201) << "set aside" << "The server did not confirm this change";
        QTest::newRow("2xx text") << raw(R"("ok")", 200) << "set aside" << "The server did not confirm this change";
        // A body that cannot be parsed as JSON gets a different text from one that parses but does
        // not confirm.
        QTest::newRow("2xx empty") << raw("", 200) << "set aside" << "Invalid response format";
        QTest::newRow("2xx html") << raw("<html>ok</html>", 200) << "set aside" << "Invalid response format";
        // A reply that is not an object is wrapped in one, and the wrapper says "success" even for
        // a 502. The outcome here has to come from the status code, not from that text.
        QTest::newRow("list with 502") << raw("[]", 502) << "retried" << R"({"data":[],"status":"success","statusCode":502})";
        // Server errors are taken as temporary: the row stays in line with one try counted and is
        // not set aside.
        QTest::newRow("500 with a message") << SyncFixture::refused("Database down", 500) << "retried"
                                            << "Database down";
        QTest::newRow("503") << raw("", 503) << "retried" << "Invalid response format";
        // 408, 425 and 429 are the codes below 500 in this table that are retried. 400, 409 and
        // 422 set the row aside, since sending the same data again would be refused again.
        QTest::newRow("408") << SyncFixture::refused("Too slow", 408) << "retried" << "Too slow";
        QTest::newRow("425") << SyncFixture::refused("Too early", 425) << "retried" << "Too early";
        QTest::newRow("429") << SyncFixture::refused("Slow down", 429) << "retried" << "Slow down";
        // The reason is read from "error" when the reply has no "message".
        QTest::newRow("400 error key") << FakeReply::json(QJsonObject{{"error", "Bad"}}, 400) << "set aside" << "Bad";
        QTest::newRow("409") << SyncFixture::refused("Name taken", 409) << "set aside" << "Name taken";
        QTest::newRow("422 null body") << raw("null", 422) << "set aside" << R"({"data":null,"status":"success","statusCode":422})";
        // A 401 concerns the session and not the row, so the row is neither set aside nor charged
        // with a try.
        QTest::newRow("401 list") << raw("[]", 401) << "session ended" << R"({"data":[],"status":"success","statusCode":401})";
    }

    void outcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        f->backend.on("POST", "/suppliers", reply);
        f->backend.on("PUT", "/suppliers/s1", SyncFixture::ok());
        f->backend.on("POST", "/categories", SyncFixture::ok());
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        f->queueRaw("suppliers", "UPDATE", "s1", R"({"name":"T"})");
        f->queueRaw("categories", "INSERT", "c1", R"({"name":"C"})");
        // Taken before the push, because an accepted row is gone from the queue afterwards and its
        // id could no longer be read.
        const qint64 first = f->queue().first().id;
        const bool done = outcome == "done";
        QCOMPARE(f->push(), done);
        // For "done" the expected error is a null string. It equals the empty text of the default
        // item that value(0) gives for an empty list.
        QCOMPARE(f->engine->failures().value(0).error, error);
        // A row marked for retry waits for a later pass; it is not sent again within this one.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        // The rename waits behind its record's creation unless that went through.
        QCOMPARE(f->backend.count("PUT", "/suppliers/s1"), done ? 1 : 0);
        // Other records go on, unless nothing can reach the backend now.
        const bool passEnded = outcome == "session ended" || QByteArray(QTest::currentDataTag()) == "429"
                || QByteArray(QTest::currentDataTag()) == "503";
        // For example, after a 500 the rename is held back but the category still goes out. After
        // a 429, a 503 or a 401 the category waits as well.
        QCOMPARE(f->backend.count("POST", "/categories"), passEnded ? 0 : 1);
        const auto owner = syncAwait(SyncQueueOwners::all(f->db)).value(first);
        if (done) {
            QCOMPARE(f->queue().size(), passEnded ? 1 : 0);
            return;
        }
        // The failed creation keeps its queue id and its place at the head, so it will still go
        // out before the rename of the same record.
        QCOMPARE(f->queue().first().id, first);
        QCOMPARE(owner.isSetAside(), outcome == "set aside");
        if (outcome == "set aside")
            QCOMPARE(owner.setAsideReason, std::optional<QString>(error));
        // Set aside and retried rows both count one try. A 401 leaves the count at 0, so signing
        // in again starts with none used up.
        QCOMPARE(owner.tries, outcome == "session ended" ? 0 : 1);
    }

    // A 404 by what was asked: a delete is done, an update of a record that
    // is gone is set aside, a resend of an answered invitation is done and
    // told once.
    void notFoundByOperation_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error");
        // The record being absent is what the deletion wanted, so a 404 completes the row without
        // a failure.
        QTest::newRow("delete") << "suppliers" << "DELETE" << "done" << QString();
        // An update gets a text of its own here, while the creation below keeps the backend's "not
        // found".
        QTest::newRow("update") << "suppliers" << "UPDATE" << "set aside" << "This record no longer exists on the server";
        // "told" means that the row leaves the queue without a failure and rowSettled is emitted
        // once for it.
        QTest::newRow("invitation resend") << "staff/resend" << "INSERT" << "told" << QString();
        QTest::newRow("creation") << "suppliers" << "INSERT" << "set aside" << "not found";
    }

    void notFoundByOperation()
    {
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        // The fake answers every route it does not know with a 404 "not found".
        QSignalSpy told(f->engine, &SyncEngineService::rowSettled);
        // One payload serves all four cases: the name is for the supplier and staff_id for the
        // resend.
        f->queueRaw(target, action, "r1", R"({"name":"S","staff_id":"st1"})");
        // This also checks that the message is written, because Qt Test fails a test whose ignored
        // message does not appear.
        if (outcome == "told")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("invitation no longer waits"));
        QCOMPARE(f->push(), outcome != "set aside");
        QCOMPARE(f->queue().isEmpty(), outcome != "set aside");
        QCOMPARE(f->engine->failures().value(0).error, error);
        QCOMPARE(told.size(), outcome == "told" ? 1 : 0);
        // A second pass must not emit the signal again. In the set-aside cases it still returns
        // false, because the row remains in the queue.
        QCOMPARE(f->push(), outcome != "set aside");
        QCOMPARE(told.size(), outcome == "told" ? 1 : 0);
    }

    void unsentRequestKeepsTheRow()
    {
        // Nothing listens on the port, so the request ends with a network error and no HTTP
        // status. The outcome cannot be read from a reply code here.
        QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        QVERIFY(!f->push());
        QCOMPARE(f->queue().size(), 1);
        // The text comes from the network layer and can differ by platform, so just its presence
        // is checked.
        QVERIFY(!f->engine->failures().value(0).error.isEmpty());
    }

    void aReplyHeldPastTheTimeOutKeepsTheRow()
    {
        FakeReply held = SyncFixture::ok();
        // The reply's delay passes in real time, while the time-out follows the test clock. The
        // clock can therefore run out long before the three seconds do.
        held.delayMs = 3000;
        f->backend.on("POST", "/suppliers", held);
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        // Stays empty while the pass is running, which keeps "not finished yet" apart from
        // "finished and failed".
        std::optional<bool> result;
        runDetached([](SyncEngineService *e, std::optional<bool> *out) -> QCoro::Task<> {
            *out = co_await e->processSyncQueue();
        }(f->engine, &result),
                    "push");
        // The clock may not move before the request is out, or the time would pass before the
        // time-out has begun to count.
        QTRY_COMPARE(f->backend.count("POST", "/suppliers"), 1);
        f->clock.advance(59'000);
        // Lets the event loop deliver a time-out that fires too early. Without it the check below
        // would pass whatever the engine did.
        QTest::qWait(20);
        QVERIFY(!result);
        // 59,000 + 1,000 = 60,000 ms: the request is given up at one minute and not a second
        // sooner.
        f->clock.advance(1'000);
        QTRY_VERIFY(result);
        QVERIFY(!*result);
        QCOMPARE(f->queue().size(), 1);
        QVERIFY(!f->engine->failures().value(0).error.isEmpty());
    }

    void ledgerAcceptance_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        // Each possible source of an error carries its own text, so the expected column shows
        // which one was read.
        const QJsonArray failedEntries{QJsonObject{{"error", "Unknown listing"}}};
        const QJsonArray results{QJsonObject{{"status", "ok"}}, QJsonObject{{"status", "error"}, {"error", "Stale"}}};
        const QJsonArray mine{QJsonObject{{"id", "e1"}, {"status", "success"}}};
        // The id is the backend's own and does not match. The entry is recognised by its
        // idempotency key, e1.
        const QJsonArray byKey{QJsonObject{{"id", "srv-9"}, {"idempotency_key", "e1"}, {"status", "success"}}};
        const QJsonArray another{QJsonObject{{"id", "e2"}, {"status", "success"}}};
        QTest::newRow("the entry accounted for") << QJsonObject{{"status", "success"}, {"failed", 0}, {"results", mine}}
                                                 << true << QString();
        // A reply without "failed" is accepted as long as the results account for the entry.
        QTest::newRow("accounted for by its key") << QJsonObject{{"status", "success"}, {"results", byKey}} << true
                                                  << QString();
        // A success that does not account for the entry took nothing.
        QTest::newRow("success, no results") << QJsonObject{{"status", "success"}, {"message", "Nothing applied"}}
                                             << false << "Nothing applied";
        // The results name e2 while e1 was sent, and there is no message to quote, so the fixed
        // text is used.
        QTest::newRow("success for another entry") << QJsonObject{{"status", "success"}, {"results", another}} << false
                                                   << "Failed to sync inventory ledger entry.";
        // All three sources are filled in, and the text in failed_entries wins over "Stale" and
        // "M".
        QTest::newRow("failed entries first")
                << QJsonObject{{"status", "success"}, {"failed", 1}, {"failed_entries", failedEntries},
                               {"results", results}, {"message", "M"}}
                << false << "Unknown listing";
        // With failed_entries empty the results are searched. The first one is "ok" and is passed
        // over, so the reason is "Stale" from the second.
        QTest::newRow("then results") << QJsonObject{{"status", "success"}, {"failed", 1}, {"failed_entries", QJsonArray()},
                                                     {"results", results}, {"message", "M"}}
                                      << false << "Stale";
        QTest::newRow("then message") << QJsonObject{{"status", "error"}, {"message", "Closed"}} << false << "Closed";
        QTest::newRow("then fixed text") << QJsonObject{{"status", "error"}} << false
                                         << "Failed to sync inventory ledger entry.";
        // The string "1" is not read as a number. The reply is turned down even though its results
        // account for the entry, because the count cannot be relied on.
        QTest::newRow("failed not an integer") << QJsonObject{{"status", "success"}, {"failed", "1"}, {"results", mine}}
                                               << false << R"("failed" is not an integer)";
    }

    void ledgerAcceptance()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        f->backend.on("POST", "/sync/push", FakeReply::json(reply));
        // The record id and the idempotency key are both e1, which is what the results in the
        // replies are matched against.
        f->queueRaw("inventory_ledger", "INSERT", "e1",
                    R"({"business_id":"biz-1","listing_id":"l1","quantity":5,"type":"RESTOCK","idempotency_key":"e1"})");
        QCOMPARE(f->push(), accepted);
        QCOMPARE(f->engine->failures().value(0).error, error);
        // The title is built from the type and quantity in the queued payload, so a person can
        // recognise the movement without its id.
        if (!accepted)
            QCOMPARE(f->engine->failures()[0].readableTitle(), QStringLiteral("RESTOCK (Qty: 5)"));
        const auto sent = f->backend.requests("POST", "/sync/push");
        QCOMPARE(sent.size(), 1);
        // The entry travels as the sole element of an "entries" list, with its keys in the queued
        // order and the id appended at the end.
        QCOMPARE(sent[0].body, QByteArray(R"({"entries":[{"business_id":"biz-1","listing_id":"l1","quantity":5,)"
                                          R"("type":"RESTOCK","idempotency_key":"e1","id":"e1"}]})"));
    }

    void checkoutIsRebuiltFromTheStoredSale()
    {
        // The checkout currency is left unset here, and the expected body shows "NGN" in its
        // place.
        LocalOrder order;
        order.id = "o-1";
        order.orderNum = "POS-1";
        order.totalAmount = 5000;
        order.status = "COMPLETED";
        order.paymentMethod = "CASH";
        order.paymentStatus = "PAID";
        // The creation times do not appear in the body that is sent, so using the current time
        // does not make the byte comparison vary.
        order.createdAt = QDateTime::currentDateTime();
        LocalSubOrder sub;
        sub.id = "s-1";
        sub.orderId = "o-1";
        sub.businessId = "biz-1";
        sub.orderNum = "POS-1";
        sub.status = "COMPLETED";
        sub.subtotal = 5000;
        // These three belong to the sub-order but are spread over the request: the location goes
        // to the top level, the affiliate code into each cart item, and the voucher into a map
        // under the business id.
        sub.locationId = "loc-1";
        sub.appliedVoucher = "V10";
        sub.affiliateCode = "AFF";
        sub.createdAt = order.createdAt;
        QList<LocalOrderItem> items;
        // Gives one item at 1000 and two at 2000, so 1000 + 4000 matches the total of 5000 set
        // above.
        for (int i = 1; i <= 2; ++i) {
            LocalOrderItem item;
            item.id = QStringLiteral("i-%1").arg(i);
            item.orderId = "o-1";
            item.subOrderId = "s-1";
            item.listingId = QStringLiteral("l-%1").arg(i);
            item.businessId = "biz-1";
            item.name = "Thing";
            item.price = 1000 * i;
            item.quantity = i;
            item.createdAt = order.createdAt;
            items << item;
        }
        f->backend.on("POST", "/marketplace/checkout", SyncFixture::ok());
        // Saving the sale also puts its checkout row in the queue, so the test queues nothing by
        // hand.
        syncAwait(LocalRepository(&f->db).saveCheckoutLocally(items, order, {sub}));
        // The queued payload is empty. Everything in the body below therefore has to be read from
        // the stored order, sub-order and items when the row is sent.
        QCOMPARE(f->queue().value(0).payload, QStringLiteral("{}"));
        QVERIFY(f->push());
        // Compared as exact bytes. Missing values of the order are sent as null here and not
        // dropped as in other creations, and the item's name is not sent.
        const QByteArray expected =
                R"({"id":"o-1","order_num":"POS-1","total_amount":5000,"status":"COMPLETED","payment_method":"CASH",)"
                R"("payment_status":"PAID","checkout_currency":"NGN","business_customer_id":null,"location_id":"loc-1",)"
                R"("pricing_mode":null,"is_pos":true,"cart_items":[)"
                R"({"id":"i-1","sub_order_id":"s-1","listing_id":"l-1","business_id":"biz-1","quantity":1,"price":1000,"affiliate_code":"AFF"},)"
                R"({"id":"i-2","sub_order_id":"s-1","listing_id":"l-2","business_id":"biz-1","quantity":2,"price":2000,"affiliate_code":"AFF"}],)"
                R"("applied_vouchers":{"biz-1":"V10"}})";
        QCOMPARE(f->backend.requests("POST", "/marketplace/checkout").value(0).body, expected);
        QVERIFY(f->queue().isEmpty());
    }

    void aCheckoutWithoutSubOrdersSellsAtSellingPrice()
    {
        LocalOrder order;
        order.id = "o-2";
        order.orderNum = "POS-2";
        order.status = "COMPLETED";
        order.checkoutCurrency = "CAD";
        order.createdAt = QDateTime::currentDateTime();
        // Neither items nor sub-orders are given, so the location, vouchers and affiliate code
        // have no source.
        syncAwait(LocalRepository(&f->db).saveCheckoutLocally({}, order, {}));
        // Asks for the body directly, without a push, so no reply has to be set up.
        const auto body = syncAwait(f->engine->checkoutBody("o-2"));
        QVERIFY(body);
        // Differs from the sale with a sub-order in two ways: pricing_mode is "selling" instead of
        // null, and applied_vouchers is absent. The empty cart is still sent as a list.
        QCOMPARE(body->toJson(),
                 QByteArray(R"({"id":"o-2","order_num":"POS-2","total_amount":0,"status":"COMPLETED","payment_method":null,)"
                            R"("payment_status":null,"checkout_currency":"CAD","business_customer_id":null,"location_id":null,)"
                            R"("pricing_mode":"selling","is_pos":true,"cart_items":[]})"));
    }

    void aMissingOrderIsReportedAndSetAside()
    {
        // Queued by hand because saving a sale would also store its order, and here the order must
        // be missing.
        f->queueRaw("marketplace_checkout", "INSERT", "o-gone");
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Order o-gone is missing on this device"));
        QVERIFY(!f->push());
        const auto failures = f->engine->failures();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].error, QStringLiteral("Order o-gone is missing on this device"));
        // With no stored sale to describe, the title falls back on the order's id.
        QCOMPARE(failures[0].readableTitle(), QStringLiteral("Order Checkout (o-gone)"));
        // The supplier was queued after the broken checkout and still goes out in the same pass.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        QVERIFY(f->backend.requests("POST", "/marketplace/checkout").isEmpty());
        // Kept on the device, but never again in the way of later changes.
        QCOMPARE(f->queue().size(), 1);
        QVERIFY(!f->push());
        QVERIFY(f->engine->failures().isEmpty());
        QVERIFY(syncAwait(SyncQueueOwners::all(f->db)).value(f->queue().first().id).isSetAside());
    }

    void aLostAcknowledgementIsAppliedOnce()
    {
        // The fake applies by id, as the backend does, and loses the first reply.
        QSet<QString> applied;
        int appliedTimes = 0;
        bool dropNext = true;
        f->backend.on("POST", "/suppliers", [&](const RecordedRequest &r) {
            // The id is recorded before the reply is chosen, so the first request counts as
            // applied even though its answer is lost.
            const QString id = r.json().toObject().value("id").toString();
            if (!applied.contains(id)) {
                applied.insert(id);
                ++appliedTimes;
            }
            // exchange returns the old flag and clears it in one step: the first request sees true
            // and is dropped, and later ones see false and are answered.
            if (std::exchange(dropNext, false))
                return FakeReply::dropped();
            return SyncFixture::ok();
        });
        // Creating the supplier through the repository both stores it and queues it. The id it
        // returns is what makes the second send recognisable.
        const QString id = syncAwait(LocalRepository(&f->db).createSupplier(
                [] {
                    SuppliersCompanion s;
                    s.businessId = QStringLiteral("biz-1");
                    s.name = QStringLiteral("Acme");
                    return s;
                }()));
        // Applied, but the reply is lost: whether the network layer resends at
        // once or the next pass does, the same id goes out again.
        f->push();
        QVERIFY(f->push());
        const auto sent = f->backend.requests("POST", "/suppliers");
        // Two requests are expected whichever layer resends. One would mean the change was not
        // repeated, three that it was sent again after being accepted.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].json().toObject().value("id").toString(), id);
        QCOMPARE(sent[1].json().toObject().value("id").toString(), id);
        QCOMPARE(appliedTimes, 1);
        QVERIFY(f->queue().isEmpty());
    }

    // What a crash in the middle of a pass could send again: only rows the
    // backend knows by their id. An accepted update or delete is off the
    // queue file before the next row goes out; accepted creations may wait to
    // be removed together with it, and nothing accepted is left at the end.
    void aCrashCouldResendOnlyWhatTheBackendKnowsById()
    {
        // The order matters: creations stand before and after an update and a deletion, so the
        // list below shows both when removals may wait and when they must be finished.
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"One"})");
        f->queueRaw("suppliers", "INSERT", "s2", R"({"name":"Two"})");
        f->queueRaw("suppliers", "UPDATE", "s0", R"({"name":"Zero"})");
        f->queueRaw("inventory_ledger", "INSERT", "e1",
                    R"({"listing_id":"l1","quantity":3,"type":"RESTOCK","idempotency_key":"e1"})");
        f->queueRaw("suppliers", "DELETE", "s9", "{}");
        f->queueRaw("suppliers", "INSERT", "s3", R"({"name":"Three"})");

        // Read from the file, beside the app's own connection, as a restart
        // after a crash at that moment would find it.
        RawDatabaseFile file(f->db.filePath());
        QStringList onFileAtEachSend;
        // Runs while the backend handles a request, so each entry is the state of the file at the
        // moment that row goes out, before its reply.
        const auto answer = [&](const RecordedRequest &) {
            // The inner query does the ordering, because group_concat over the plain table
            // promises no order of its own.
            onFileAtEachSend << file.scalar(QStringLiteral("SELECT group_concat(record_id, ' ') FROM "
                                                           "(SELECT record_id FROM sync_queue ORDER BY id)"))
                                        .toString();
            return SyncFixture::ok();
        };
        f->backend.on("POST", "/suppliers", answer);
        f->backend.on("PUT", "/suppliers/s0", answer);
        // The ledger's success accounts for the entry.
        f->backend.on("POST", "/sync/push", [&](const RecordedRequest &r) {
            // Called for the snapshot alone. Its plain success is discarded, because a ledger
            // entry needs a reply that names it.
            answer(r);
            return SyncFixture::ok({{"results", QJsonArray{QJsonObject{{"id", "e1"}, {"status", "success"}}}}});
        });
        f->backend.on("DELETE", "/suppliers/s9", answer);
        QVERIFY(f->push());
        // One text for each of the six sends. Equal neighbours mean that nothing was removed
        // between them, and a shorter one shows that the removals were committed before that send.
        QCOMPARE(onFileAtEachSend, QStringList({
                                           "s1 s2 s0 e1 s9 s3", // s1
                                           "s1 s2 s0 e1 s9 s3", // s2: s1 waits
                                           "s1 s2 s0 e1 s9 s3", // the update: both creations wait
                                           "e1 s9 s3",          // the ledger entry: the update is gone, with them
                                           "e1 s9 s3",          // the delete: the entry waits
                                           "s3",                // s3: the delete is gone, with it
                                   }));
        QVERIFY(f->queue().isEmpty());
        // The app's own connection could also show changes it has not committed yet, so the file
        // is counted separately.
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_queue")).toInt(), 0);
    }

    // Accepted creations are removed in groups whose commits go on while the
    // next rows are sent: every group, the last one included, is on the file
    // by the time the pass reports, so the next pass sends nothing again.
    void everyGroupOfAcceptedRowsIsRemovedBeforeThePassEnds()
    {
        const int rows = 1001;
        // Inserts all rows in one batch, since committing them one by one would take much longer.
        // The lambda can read rows without capturing it because it is a constant int with a
        // constant initialiser.
        syncAwait(f->db.batch([](storage::Batch &batch) {
            for (int i = 0; i < rows; ++i)
                batch.insert(SyncQueueTable::instance(),
                             SyncQueueCompanion::insert("suppliers", "INSERT", QStringLiteral("s%1").arg(i),
                                                        R"({"name":"S"})", QDateTime::currentDateTime()));
        }));
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        RawDatabaseFile file(f->db.filePath());
        QVERIFY(f->push());
        // Read as soon as the push returns, with no waiting: a removal still being committed at
        // this point would leave rows in the count.
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_queue")).toInt(), 0);
        QSet<QString> sent;
        for (const auto &request : f->backend.requests("POST", "/suppliers"))
            sent.insert(request.json().toObject().value("id").toString());
        // 1001 distinct ids here and 1001 requests on the next line together prove that each row
        // went out once.
        QCOMPARE(sent.size(), rows);
        QCOMPARE(f->backend.count("POST", "/suppliers"), rows);
        QVERIFY(f->push());
        QCOMPARE(f->backend.count("POST", "/suppliers"), rows);
    }

    void rowsGoOutOnlyUnderTheSessionTheyWereWrittenIn()
    {
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        LocalRepository repo(&f->db);
        SuppliersCompanion s;
        s.businessId = QStringLiteral("biz-1");
        s.name = QStringLiteral("Written under A");
        // The repository stores the session's business and user with the queued row, so this one
        // belongs to biz-1 and user-1.
        const QString ownA = syncAwait(repo.createSupplier(s));
        // A row queued this way has no owner recorded, and the push sends it under whichever
        // session is signed in.
        f->queueRaw("suppliers", "INSERT", "legacy", R"({"name":"No owner"})");

        // Signed in to business B before the push runs.
        f->signIn("biz-2", "user-1");
        // Returns true although a row stays behind: a row that belongs to another session is
        // skipped and does not count as a failure.
        QVERIFY(f->push());
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        QCOMPARE(f->backend.requests().first().json().toObject().value("id").toString(), QStringLiteral("legacy"));
        QCOMPARE(f->queue().size(), 1);
        QCOMPARE(f->queue().first().recordId, ownA);

        // Another user of business A does not send it either.
        f->signIn("biz-1", "user-2");
        QVERIFY(f->push());
        // The business matches but the user does not, so the count stays at 1. Both have to match
        // before the row is sent.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);

        f->signIn("biz-1", "user-1");
        QVERIFY(f->push());
        QCOMPARE(f->backend.count("POST", "/suppliers"), 2);
        QVERIFY(f->queue().isEmpty());
    }

    void listingMediaUploadsOnlyFilesOfTheMediaFolder()
    {
        const QString inFolder = f->mediaFile("a.jpg");
        QTemporaryDir elsewhere;
        // The file really exists and can be read, so if it is not uploaded the reason is its
        // folder and not a missing file.
        const QString outside = elsewhere.path() + "/secret.jpg";
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // The list is stored as a JSON text inside a string field, which is why it is serialised
        // here and again inside the payload below.
        const QString media = QString::fromUtf8(QJsonDocument(QJsonArray{inFolder, outside, "https://cdn/x.jpg"})
                                                        .toJson(QJsonDocument::Compact));
        LocalListing listing;
        listing.id = "l1";
        listing.businessId = "biz-1";
        listing.itemType = "PRODUCT";
        listing.pricingModel = "FIXED";
        listing.name = "Lamp";
        listing.sellingPrice = 100;
        listing.isPublic = true;
        listing.mediaUrls = media;
        // A fixed time in the past, so that any touch of updated_at during the push would be
        // visible in the comparison below.
        listing.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        listing.updatedAt = listing.createdAt;
        syncAwait(f->db.insert(f->db.listings(), listing));
        f->queueRaw("listings", "UPDATE", "l1",
                    QJsonDocument(QJsonObject{{"media_urls", media}}).toJson(QJsonDocument::Compact));
        f->backend.on("POST", "/business/media/upload", SyncFixture::ok({{"url", "https://cdn/a.jpg"}}));
        // The listing is refused after the upload has succeeded, which separates what the upload
        // changes from what the listing's own reply changes.
        f->backend.on("PUT", "/listings/l1", SyncFixture::refused("Listing locked"));

        QVERIFY(!f->push());
        // One upload for three entries: the web address needs none, and the file outside the
        // folder is left out.
        QCOMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        QVERIFY(!f->backend.requests("POST", "/business/media/upload")[0].body.contains("secret"));
        // The new address takes the place of the uploaded file and the other two entries are
        // passed on unchanged, so the order of the pictures is kept.
        const QString expected = QString::fromUtf8(
                QJsonDocument(QJsonArray{"https://cdn/a.jpg", outside, "https://cdn/x.jpg"}).toJson(QJsonDocument::Compact));
        QCOMPARE(f->backend.requests("PUT", "/listings/l1")[0].json().toObject().value("media_urls").toString(), expected);
        // The local row holds the new list even though the backend refused the
        // listing; updated_at stays, and the queued payload is not rewritten.
        const auto stored = syncAwait(f->db.getFirst(f->db.listings().select()));
        QCOMPARE(stored->mediaUrls, expected);
        QCOMPARE(stored->updatedAt, listing.updatedAt);
        QCOMPARE(f->payloadOf(f->queue().first()).value("media_urls").toString(), media);
        QCOMPARE(f->engine->failures()[0].readableTitle(), QStringLiteral("Product/Service (l1)"));
    }

    void aFailedUploadFailsTheListingRow()
    {
        const QString inFolder = f->mediaFile("b.jpg");
        f->queueRaw("listings", "INSERT", "l2",
                    QJsonDocument(QJsonObject{{"name", "Lamp"},
                                              {"media_urls", QString::fromUtf8(QJsonDocument(QJsonArray{inFolder})
                                                                                       .toJson(QJsonDocument::Compact))}})
                            .toJson(QJsonDocument::Compact));
        // The upload reports success but gives no "url". Without an address there is nothing to
        // put in the listing, so this counts as a failed upload.
        f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        QVERIFY(!f->push());
        QCOMPARE(f->engine->failures()[0].error, QStringLiteral("Media upload failed for ") + inFolder);
        // The listing is held back completely and not sent with a picture missing.
        QCOMPARE(f->backend.count("POST", "/listings"), 0);
    }

    // A picture that is gone from the media folder (deleted, or the folder
    // was restored without it) can never be uploaded: the change is set aside
    // with a message saying so, instead of being tried again for ever or
    // sending the device's own path as the picture's address.
    void aMissingPictureSetsTheListingChangeAside()
    {
        const QString kept = f->mediaFile("kept.jpg");
        // The path lies inside the media folder, but no file is created for it. That sets it apart
        // from a path outside the folder, which is passed on as it is.
        const QString gone = f->dir.path() + QStringLiteral("/media/gone.jpg");
        f->queueRaw("listings", "UPDATE", "l3",
                    QJsonDocument(QJsonObject{{"media_urls", QString::fromUtf8(QJsonDocument(QJsonArray{kept, gone})
                                                                                       .toJson(QJsonDocument::Compact))}})
                            .toJson(QJsonDocument::Compact));
        f->queueRaw("suppliers", "INSERT", "s9", R"({"name":"S"})");
        f->backend.on("POST", "/business/media/upload", SyncFixture::ok({{"url", "https://cdn/kept.jpg"}}));
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        QVERIFY(!f->push());
        QCOMPARE(f->backend.count("PUT", "/listings/l3"), 0);
        // Not even kept.jpg is uploaded: the missing file is found before the first upload, so no
        // picture is sent for a change that cannot go out.
        QCOMPARE(f->backend.count("POST", "/business/media/upload"), 0);
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        QCOMPARE(f->queue().size(), 1);
        const auto owner = syncAwait(SyncQueueOwners::all(f->db)).value(f->queue().first().id);
        // The reason quotes the file name alone and not the full path, as it is meant for a person
        // to read.
        QCOMPARE(owner.setAsideReason,
                 std::optional<QString>("A picture of this listing is no longer on this device (gone.jpg)"));
        // push() returned false because of the set-aside row, but the engine does not count this
        // as a failed push.
        QVERIFY(!f->engine->lastPushFailed());
    }

    // A sign-in sends what its owner left queued, without waiting for a new
    // change or a change of connectivity; another owner's rows stay.
    void aSignInPushesWhatItsOwnerLeftQueued()
    {
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        f->engine->initializeConnectivityListener();
        // Lets the listener's start settle first. Otherwise a later request could come from that
        // start and not from the sign-in.
        QTRY_COMPARE(f->engine->queueCounts().unsent, 0);
        QTest::qWait(20);
        SessionManager::clearSession();
        // Left queued by business biz-2's session, and by biz-3's.
        for (const QString &business : {QStringLiteral("biz-2"), QStringLiteral("biz-3")}) {
            // Both rows are written with an explicit owner, because there is no session at this
            // point to take one from.
            syncAwait(f->db.transaction([business](storage::Transaction &tx) -> QCoro::Task<> {
                co_await LocalRepository::_enqueueIn(tx, QStringLiteral("suppliers"), QStringLiteral("INSERT"),
                                                     QStringLiteral("s-") + business, Payload{{"name", "S"}},
                                                     LocalRepository::QueueOwner{business, QStringLiteral("user-1")});
            }));
        }
        QTest::qWait(20);
        // Neither the new rows nor the running listener cause a request while nobody is signed in.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 0);

        // push() is not called after this. The request awaited below is started by the sign-in
        // itself.
        f->signIn("biz-2", "user-1");
        QTRY_COMPARE(f->backend.count("POST", "/suppliers"), 1);
        QCOMPARE(f->backend.requests("POST", "/suppliers")[0].json().toObject().value("id").toString(),
                 QStringLiteral("s-biz-2"));
        QTRY_COMPARE(f->queue().size(), 1);
        // One row is still in the queue, yet the count of unsent rows is 0: the count leaves out
        // rows that belong to another owner.
        QTRY_COMPARE(f->engine->queueCounts().unsent, 0);
    }

    // The pictures of a listing change take a while to upload; a business
    // switch meanwhile must not send the listing under the new token, and an
    // editor save meanwhile must keep its pictures in the stored row.
    void aSessionChangeDuringAnUploadKeepsTheRowForItsOwnSession()
    {
        const QString picture = f->mediaFile("held.jpg");
        const QString added = f->mediaFile("added.jpg");
        LocalListing listing;
        listing.id = "l1";
        listing.businessId = "biz-1";
        listing.itemType = "PRODUCT";
        listing.pricingModel = "FIXED";
        listing.name = "Lamp";
        listing.sellingPrice = 100;
        listing.isPublic = true;
        listing.mediaUrls = QString::fromUtf8(QJsonDocument(QJsonArray{picture}).toJson(QJsonDocument::Compact));
        listing.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        listing.updatedAt = listing.createdAt;
        syncAwait(f->db.insert(f->db.listings(), listing));
        f->queueRaw("listings", "UPDATE", "l1",
                    QJsonDocument(QJsonObject{{"media_urls", listing.mediaUrls}}).toJson(QJsonDocument::Compact));
        FakeReply held = SyncFixture::ok({{"url", "https://cdn/held.jpg"}});
        // Long enough to edit the listing and switch business while the upload is still
        // unanswered.
        held.delayMs = 400;
        f->backend.on("POST", "/business/media/upload", held);
        f->backend.on("PUT", "/listings/l1", SyncFixture::ok());

        bool done = false;
        bool result = true;
        runDetached([](SyncEngineService *e, bool *finished, bool *out) -> QCoro::Task<> {
            *out = co_await e->processSyncQueue();
            *finished = true;
        }(f->engine, &done, &result),
                    "push");
        // The upload must be under way before the edit and the switch. If they came first, the
        // pass would start with the new state and nothing would overlap.
        QTRY_COMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        // While the upload is held: the editor adds a picture, then the user
        // switches to another business.
        ListingsCompanion edit;
        // Only the picture list is set, so the update leaves the other columns of the listing as
        // they are.
        edit.mediaUrls = QString::fromUtf8(QJsonDocument(QJsonArray{picture, added}).toJson(QJsonDocument::Compact));
        // Changes the stored listing without queueing anything, so the queued payload still names
        // one picture.
        syncAwait(f->db.update(f->db.listings(), edit, f->db.listings().id == QStringLiteral("l1")));
        f->signIn("biz-2", "user-1");
        QTRY_VERIFY(done);

        QCOMPARE(f->backend.count("PUT", "/listings/l1"), 0);
        QCOMPARE(f->queue().size(), 1);
        // Holding the row back for its own session is not reported as a failure.
        QVERIFY(f->engine->failures().isEmpty());
        const auto stored = syncAwait(f->db.getFirst(f->db.listings().select()));
        // The upload's address replaces the entry for held.jpg in the list as it is stored now.
        // Writing back the list read before the upload would have lost added.jpg.
        QCOMPARE(stored->mediaUrls, QString::fromUtf8(QJsonDocument(QJsonArray{"https://cdn/held.jpg", added})
                                                              .toJson(QJsonDocument::Compact)));

        // Back in its own business the row goes out.
        f->signIn("biz-1", "user-1");
        QVERIFY(f->push());
        // The listing goes out once in total: not under biz-2, and once after the return to biz-1.
        QCOMPARE(f->backend.count("PUT", "/listings/l1"), 1);
        QVERIFY(f->queue().isEmpty());
    }

    // A stock movement carries its own id, so the backend's copy that the
    // next pull brings is the same ledger row.
    void aLedgerEntryIsSentUnderItsOwnId()
    {
        // A plain success would not do here, because the ledger entry is removed only when the
        // reply accounts for it.
        f->backend.on("POST", "/sync/push", &SyncFixture::ledgerAccepted);
        LocalRepository repo(&f->db);
        InventoryLedgerCompanion entry;
        entry.businessId = QStringLiteral("biz-1");
        entry.listingId = QStringLiteral("l1");
        entry.quantityDelta = 5;
        entry.type = QStringLiteral("RESTOCK");
        // The entry is given no id, so the one returned was made by the repository. It must reach
        // the backend unchanged in both fields below.
        const QString id = syncAwait(repo.createLedgerEntry(entry));
        QVERIFY(f->push());
        const QJsonObject sent =
                f->backend.requests("POST", "/sync/push").first().json().toObject().value("entries").toArray().first().toObject();
        QCOMPARE(sent.value("id").toString(), id);
        QCOMPARE(sent.value("idempotency_key").toString(), id);
    }

    // An accepted row that cannot leave the queue makes the push a failure
    // with a reason, not a silent success.
    void aFailedRemovalFromTheQueueIsReported()
    {
        f->backend.on("PUT", "/suppliers/s1", SyncFixture::ok());
        f->queueRaw("suppliers", "UPDATE", "s1", R"({"name":"S"})");
        {
            // The block closes this second connection before the push starts, so the failure comes
            // from the trigger and not from a file lock held by the test.
            RawDatabaseFile file(f->db.filePath());
            // Makes SQLite abort any deletion from the queue with a known text, which can be
            // recognised later in the reported error.
            file.exec("CREATE TRIGGER keep_queue BEFORE DELETE ON sync_queue BEGIN SELECT RAISE(ABORT, 'queue is locked'); END;");
        }
        QVERIFY(!f->push());
        QCOMPARE(f->engine->failures().size(), 1);
        const SyncFailureItem failure = f->engine->failures().first();
        // The title does not name the supplier: the change itself was accepted, and what failed is
        // clearing sent rows from the queue.
        QCOMPARE(failure.readableTitle(), QStringLiteral("Sent Changes"));
        QVERIFY2(failure.error.contains("queue is locked"), qPrintable(failure.error));
        // The row is still queued although the backend accepted it, so a later pass can try to
        // send and remove it again.
        QCOMPARE(f->queue().size(), 1);
    }

    void theConnectivityListenerPushesWhatIsQueuedAtStart()
    {
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        f->engine->initializeConnectivityListener();
        // Starting the listener is enough to send a waiting row; the test makes no call to push().
        QTRY_VERIFY(f->queue().isEmpty());
        // The queue can be empty before the pass has ended. Waiting for the end keeps the next row
        // from being picked up by this pass instead of by the change of connection.
        QTRY_VERIFY(!f->engine->isSyncing());

        f->queueRaw("suppliers", "INSERT", "s2", R"({"name":"S"})");
        f->platform.connectivity.report({ConnectionKind::None});
        // Gives a push that should not happen time to show itself. Neither the new row nor the
        // loss of the connection may start one.
        QTest::qWait(50);
        QCOMPARE(f->queue().size(), 1);
        f->platform.connectivity.report({ConnectionKind::Wifi});
        QTRY_VERIFY(f->queue().isEmpty());
        QTRY_VERIFY(!f->engine->isSyncing());
    }

    // The store closes (a sign-out, the window closing) while a push waits
    // on it: the statements already sent still finish, and the push stops
    // there instead of sending more to a store that is gone.
    void aStoreClosedDuringAPushIsNotTouchedAgain()
    {
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        f->queueRaw("suppliers", "INSERT", "s1", R"({"name":"S"})");
        // Takes the engine as a parameter so that it is held in the coroutine's own frame and does
        // not depend on a capture.
        auto push = [](SyncEngineService *engine) -> QCoro::Task<> { co_await engine->processSyncQueue(); };
        // Starts the push and returns without waiting for it, so the next line runs while the push
        // is still suspended.
        QCoro::connect(push(f->engine), this, [] {});
        // Destroys the whole fixture, store and engine included, with the push in mid-flight. The
        // backend's log goes with it, so there are no requests left to count afterwards.
        f.reset();
        // Keeps the event loop running so that anything still pending resumes now. Use of a
        // destroyed object would then show up within this test and not in a later one.
        QTest::qWait(200);
    }
};

// The class is defined in a .cpp file, so its generated meta-object code is included below, where
// the full definition is already visible.
TRADVALE_TEST_MAIN(PushTest)
#include "tst_push.moc"
