/*
 * Drives the customer sync, the picture uploader and the merged sync status against a scripted
 * backend, a local database and a clock that the fixture owns. A typical test stores rows, scripts
 * the replies, runs the service's coroutine to its end with syncAwait, then checks the rows, the
 * requests sent and the change queue. Replies and expected log lines have to be set up before the
 * call that meets them. Where two things must overlap, one reply is delayed and its call runs
 * detached while the test acts in between.
 */
#include "SyncFixture.h"

#include "core/Async.h"

#include "sync/CustomerService.h"
#include "sync/MediaSyncService.h"
#include "sync/SyncManagerService.h"
#include "ui/ToastHelper.h"

#include <cmath>

namespace {

// The sources with their state set directly, for the merge rule.
template<class Base>
struct Settable : Base
{
    using Base::Base;
    // The this-> is needed because Base is a template parameter: without it the compiler would not
    // look for the setters in the base class.
    void set(bool busy, double progress, const QString &message)
    {
        this->setSyncing(busy);
        this->setProgress(progress);
        this->setMessage(message);
    }
};

} // namespace

// The customer service, the media uploader and the merged status.
class ServicesTest : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test function and each data row, so stored rows, queued changes and
    // recorded requests do not carry over.
    std::unique_ptr<SyncFixture> f;

    LocalListing listing(const QString &id, const QString &business, const QJsonArray &media)
    {
        // The pictures are kept as one compact JSON array in a text column, so tests compare that
        // column as text and must build the expected value with the same compact format.
        LocalListing l;
        l.id = id;
        l.businessId = business;
        l.itemType = "PRODUCT";
        l.pricingModel = "FIXED";
        l.name = "Lamp";
        l.sellingPrice = 100;
        l.isPublic = true;
        l.mediaUrls = QString::fromUtf8(QJsonDocument(media).toJson(QJsonDocument::Compact));
        // A fixed moment in the past, shared by both timestamps, lets a test tell an untouched
        // updatedAt from one set to the current time.
        l.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        l.updatedAt = l.createdAt;
        return l;
    }

    static QJsonObject remoteCustomer(const QString &id, QJsonObject extra = {})
    {
        // These go in after the extras, so an id or business_id passed in extra is overwritten.
        extra.insert("id", id);
        extra.insert("business_id", "biz-1");
        return extra;
    }

    void storeCustomer(const QString &id)
    {
        // The name and the creation time reappear letter for letter in the request body that the
        // customer sync test expects, so change them together.
        LocalBusinessCustomer c;
        c.id = id;
        c.businessId = "biz-1";
        c.name = "Old name";
        c.createdAt = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
        c.updatedAt = c.createdAt;
        syncAwait(f->db.insert(f->db.businessCustomers(), c));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<SyncFixture>(); }
    // Runs after the test function has returned and its locals are gone, so services declared
    // there never outlive the database they point to.
    void cleanup() { f.reset(); }

    // ---- customers

    void customerSyncActsOnlyOnA200WithBooleanSuccess_data()
    {
        // The test stores k1 before syncing, so a stored list of just k1 means that nothing from
        // the reply was taken over.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("message");
        // k2 comes without a name, which shows that a customer lacking one is still stored.
        const QJsonArray two{remoteCustomer("k1", {{"name", "Ada"}}), remoteCustomer("k2")};
        QTest::newRow("200 success") << FakeReply::json(QJsonObject{{"success", true}, {"customers", two}})
                                     << QStringList{"k1", "k2"} << QString();
        // Same body as the row above; the status alone keeps k2 out, and no message is shown.
        QTest::newRow("201 success") << FakeReply::json(QJsonObject{{"success", true}, {"customers", two}}, 201)
                                     << QStringList{"k1"} << QString();
        // An explicit false ends quietly, while a missing flag, in the next row, counts as a
        // failure and leaves a message.
        QTest::newRow("success false") << FakeReply::json(QJsonObject{{"success", false}, {"customers", two}})
                                       << QStringList{"k1"} << QString();
        QTest::newRow("success missing") << FakeReply::json(QJsonObject{{"customers", two}}) << QStringList{"k1"}
                                         << "Customer sync failed";
        // Customers are stored one by one and a failure does not undo earlier ones: k3 is kept, k4
        // fails on the balance 1.5, and k5 is never reached. With k1 from before, that leaves k1
        // and k3.
        QTest::newRow("fractional balance stops there")
                << FakeReply::json(QJsonObject{{"success", true},
                                               {"customers", QJsonArray{remoteCustomer("k3"),
                                                                        remoteCustomer("k4", {{"voucher_balance", 1.5}}),
                                                                        remoteCustomer("k5")}}})
                << QStringList{"k1", "k3"} << "Customer sync failed";
    }

    void customerSyncActsOnlyOnA200WithBooleanSuccess()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        storeCustomer("k1");
        f->backend.on("POST", "/business-customers/sync", reply);
        CustomerService service(&f->db);
        // Qt Test fails a test whose expected message never arrives, so this is registered just
        // for the rows that end in a failure.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Customer sync failed: "));
        syncAwait(service.syncCustomers());
        QStringList ids;
        for (const auto &c : syncAwait(service.getLocalCustomers()))
            ids << c.id;
        // Sorted because the order in which local customers are listed is not under test.
        ids.sort();
        QCOMPARE(ids, stored);
        QCOMPARE(service.message(), message);
        // Progress ends at 1.0 in the failing rows too, so a finished run never looks half done.
        QCOMPARE(service.progress(), 1.0);
        QVERIFY(!service.isSyncing());
        // The backend's own copies are never echoed back through the queue.
        QVERIFY(f->queue().isEmpty());

        const auto sent = f->backend.requests("POST", "/business-customers/sync");
        QCOMPARE(sent.size(), 1);
        // Compared as bytes, which pins the key order, the nulls for unset fields, and the
        // milliseconds and Z in the timestamp.
        QCOMPARE(sent[0].body, QByteArray("{\"customers\":[{\"id\":\"k1\",\"name\":\"Old name\",\"phone_number\":null,"
                                          "\"email\":null,\"address\":null,\"total_spent\":0,"
                                          "\"created_at\":\"2024-01-01T00:00:00.000Z\"}]}"));
    }

    void aSecondSyncWhileOneRunsReturnsAtOnce()
    {
        FakeReply slow = FakeReply::json(QJsonObject{{"success", true}});
        // Holds the first run open long enough for the second call to arrive while it is waiting.
        slow.delayMs = 100;
        f->backend.on("POST", "/business-customers/sync", slow);
        CustomerService service(&f->db);
        bool firstDone = false;
        // The pointers are passed as parameters because a coroutine copies those into its frame;
        // captures would die with the temporary lambda at the first suspension.
        runDetached([](CustomerService *s, bool *done) -> QCoro::Task<> {
            co_await s->syncCustomers();
            *done = true;
        }(&service, &firstDone),
                    "sync");
        syncAwait(service.syncCustomers());
        // The second call has come back while the first still waits for its reply, so it neither
        // joined the first nor queued behind it.
        QVERIFY(!firstDone);
        // Also keeps service and firstDone alive until the detached coroutine has finished with
        // them.
        QTRY_VERIFY(firstDone);
        QCOMPARE(f->backend.count("POST", "/business-customers/sync"), 1);
    }

    void searchAndLink()
    {
        CustomerService service(&f->db);
        // Empty text is answered with an empty list and no request.
        QVERIFY(syncAwait(service.searchUsers(QString())).isEmpty());
        QVERIFY(f->backend.requests().isEmpty());

        f->backend.on("GET", "/business-customers/search",
                      FakeReply::json(QJsonObject{{"success", true}, {"user", QJsonObject{{"id", "u7"}}}}));
        // Blank text is not treated as empty: the request goes out, with the spaces trimmed away,
        // as "query=".
        const QVariantList found = syncAwait(service.searchUsers("   "));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].toMap().value("id").toString(), QStringLiteral("u7"));
        QCOMPARE(f->backend.requests()[0].query.query(), QStringLiteral("query="));

        // Linking takes two requests, so both replies are set first: this one gives just the new
        // id, and the sync reply below carries the customer with its business.
        f->backend.on("POST", "/business-customers/add_registered",
                      FakeReply::json(QJsonObject{{"success", true}, {"customer", QJsonObject{{"id", "k9"}}}}, 201));
        f->backend.on("POST", "/business-customers/sync",
                      FakeReply::json(QJsonObject{{"success", true}, {"customers", QJsonArray{remoteCustomer("k9")}}}));
        const auto linked = syncAwait(service.linkRegisteredUser("u7"));
        // Checked before it is dereferenced, since the result may hold no customer.
        QVERIFY(linked);
        QCOMPARE(linked->id, QStringLiteral("k9"));
        QCOMPARE(f->backend.requests("POST", "/business-customers/add_registered")[0].body, QByteArray("{\"user_id\":\"u7\"}"));
    }

    // ---- media

    void mediaUploadsFolderFilesOfTheSignedInBusinessOnly()
    {
        const QString own = f->mediaFile("own.jpg");
        const QString deleted = f->mediaFile("deleted.jpg");
        const QString other = f->mediaFile("other.jpg");
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.path() + "/secret.jpg";
        // The file really exists, so it is skipped for lying outside the media folder and not for
        // being absent.
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // One listing mixes a file in the media folder, a file elsewhere and a web address; just
        // the first may be uploaded.
        syncAwait(f->db.insert(f->db.listings(), listing("l1", "biz-1", {own, outside, "http://cdn/x.jpg"})));
        auto gone = listing("l2", "biz-1", {deleted});
        gone.deletedAt = QDateTime::currentDateTime();
        syncAwait(f->db.insert(f->db.listings(), gone));
        syncAwait(f->db.insert(f->db.listings(), listing("l3", "biz-2", {other})));
        QList<QByteArray> uploaded;
        // The handler writes to uploaded through a reference, so the list must stay in scope while
        // uploads can still arrive.
        f->backend.on("POST", "/business/media/upload", [&uploaded](const RecordedRequest &r) {
            uploaded << r.body;
            return SyncFixture::ok({{"url", "https://cdn/new.jpg"}});
        });
        f->backend.on("PUT", "/listings/l1", SyncFixture::ok());

        MediaSyncService media(&f->db);
        QTest::ignoreMessage(QtDebugMsg, "MediaSyncService updated listing l1 media URLs.");
        syncAwait(media._syncMedia());
        QCOMPARE(uploaded.size(), 1);
        QVERIFY(uploaded[0].contains("own.jpg"));
        const auto &t = f->db.listings();
        const auto row = syncAwait(f->db.getFirst(t.select().where(t.id == QStringLiteral("l1"))));
        // The new address takes the place of own.jpg at the same position, and the other two
        // entries stay as they were.
        const QString expected = QString::fromUtf8(
                QJsonDocument(QJsonArray{"https://cdn/new.jpg", outside, "http://cdn/x.jpg"}).toJson(QJsonDocument::Compact));
        QCOMPARE(row->mediaUrls, expected);
        // Swapping a path for its address leaves the listing's own change time alone.
        QCOMPARE(row->updatedAt, QDateTime::fromSecsSinceEpoch(1'600'000'000));
        // The new addresses reach the backend as a queued listing change.
        QTRY_COMPARE(f->backend.count("PUT", "/listings/l1"), 1);
        // The change carries media_urls and nothing else, and its value is the JSON text of the
        // column, not a nested array.
        QCOMPARE(f->backend.requests("PUT", "/listings/l1")[0].json().toObject(),
                 QJsonObject({{"media_urls", expected}}));
        // Waited for separately, because the row leaves the queue after the backend has already
        // recorded the request.
        QTRY_VERIFY(f->queue().isEmpty());
        QCOMPARE(media.message(), QString());
        QCOMPARE(media.progress(), 1.0);
    }

    // The editor saves while an upload is held: a picture it added stays in
    // the row and in the queued change; when it removed the uploaded picture,
    // nothing is written or queued. The queued change belongs to the session
    // the run began under.
    void mediaKeepsWhatTheEditorChangedDuringAnUpload_data()
    {
        QTest::addColumn<bool>("keepsUploaded");
        QTest::newRow("picture added") << true;
        QTest::newRow("uploaded picture removed") << false;
    }

    void mediaKeepsWhatTheEditorChangedDuringAnUpload()
    {
        QFETCH(bool, keepsUploaded);
        Services::reset();
        Services::put(&f->db); // no push: the queue is read as written
        const QString held = f->mediaFile("held.jpg");
        const QString added = f->mediaFile("added.jpg");
        syncAwait(f->db.insert(f->db.listings(), listing("l1", "biz-1", {held})));
        FakeReply slow = SyncFixture::ok({{"url", "https://cdn/held.jpg"}});
        // Leaves time for the edit and the sign-in below to happen before the reply.
        slow.delayMs = 400;
        f->backend.on("POST", "/business/media/upload", slow);
        MediaSyncService media(&f->db);
        bool done = false;
        runDetached([](MediaSyncService *m, bool *finished) -> QCoro::Task<> {
            co_await m->_syncMedia();
            *finished = true;
        }(&media, &done),
                    "media");
        // The request has arrived, so the uploader has already read the row; the edit that follows
        // falls between its read and its write.
        QTRY_COMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        const QJsonArray edited = keepsUploaded ? QJsonArray{held, added} : QJsonArray{added};
        // Sets the one column, as a save in the editor would, and goes straight to the database,
        // so a queued change found later is the uploader's.
        ListingsCompanion save;
        save.mediaUrls = QString::fromUtf8(QJsonDocument(edited).toJson(QJsonDocument::Compact));
        syncAwait(f->db.update(f->db.listings(), save, f->db.listings().id == QStringLiteral("l1")));
        f->signIn("biz-1", "user-9"); // another user signs in before the upload returns
        if (keepsUploaded)
            QTest::ignoreMessage(QtDebugMsg, "MediaSyncService updated listing l1 media URLs.");
        QTRY_VERIFY(done);

        const auto row = syncAwait(f->db.getFirst(f->db.listings().select()));
        // With held.jpg gone from the row there is nothing to replace, so the editor's text must
        // stand exactly as saved.
        if (!keepsUploaded) {
            QCOMPARE(row->mediaUrls, save.mediaUrls.value());
            QVERIFY(f->queue().isEmpty());
            return;
        }
        // The address is put into the row as it is now, not as it was read: [held, added] becomes
        // [address, added]. Writing back the earlier copy would lose added.jpg.
        const QString expected = QString::fromUtf8(
                QJsonDocument(QJsonArray{"https://cdn/held.jpg", added}).toJson(QJsonDocument::Compact));
        QCOMPARE(row->mediaUrls, expected);
        QCOMPARE(f->queue().size(), 1);
        QCOMPARE(f->payloadOf(f->queue().first()).value("media_urls").toString(), expected);
        // Owners are looked up by the id of the queue row. user-9 is signed in when the change is
        // queued, yet it is recorded for user-1.
        const auto owners = syncAwait(SyncQueueOwners::all(f->db));
        QCOMPARE(owners.value(f->queue().first().id).userId, std::optional<QString>(QStringLiteral("user-1")));
    }

    // An accepted upload that names an empty address leaves the picture's
    // path in place: an empty address would lose the picture.
    void mediaKeepsAPictureWithoutAnAddress()
    {
        const QString own = f->mediaFile("own.jpg");
        syncAwait(f->db.insert(f->db.listings(), listing("l1", "biz-1", {own})));
        f->backend.on("POST", "/business/media/upload", SyncFixture::ok({{"url", ""}}));
        MediaSyncService media(&f->db);
        syncAwait(media._syncMedia());
        // Shows that the upload was really tried, so the unchanged row below is due to the empty
        // address.
        QCOMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        const auto row = syncAwait(f->db.getFirst(f->db.listings().select()));
        QCOMPARE(row->mediaUrls, QString::fromUtf8(QJsonDocument(QJsonArray{own}).toJson(QJsonDocument::Compact)));
        QVERIFY(f->queue().isEmpty());
    }

    void mediaStaysQuietOfflineAndWithoutLocalFiles()
    {
        syncAwait(f->db.insert(f->db.listings(), listing("l1", "biz-1", {f->mediaFile("a.jpg")})));
        syncAwait(f->db.insert(f->db.listings(), listing("l2", "biz-1", {"https://cdn/a.jpg"})));
        MediaSyncService media(&f->db);
        // l1 has a file waiting, so being offline is what stops this pass.
        f->platform.connectivity.kinds = {ConnectionKind::None};
        syncAwait(media._syncMedia());
        QVERIFY(f->backend.requests().isEmpty());
        QCOMPARE(media.message(), QString());

        f->platform.connectivity.kinds = {ConnectionKind::Ethernet};
        // Online again, but the remaining listing holds just a web address, so this pass has
        // nothing to upload.
        syncAwait(f->db.deleteWhere(f->db.listings(), f->db.listings().id == QStringLiteral("l1")));
        syncAwait(media._syncMedia());
        QVERIFY(f->backend.requests().isEmpty());
        QCOMPARE(media.message(), QString());
        QVERIFY(!media.isSyncing());
    }

    void mediaRunsAfterStartAndOnEachOnlineReportWithoutOverlap()
    {
        syncAwait(f->db.insert(f->db.listings(), listing("l1", "biz-1", {f->mediaFile("a.jpg")})));
        // A refused upload leaves the path in the listing, so a later run has the same picture to
        // try again and the count can rise.
        FakeReply slow = SyncFixture::refused("busy", 503);
        slow.delayMs = 100;
        f->backend.on("POST", "/business/media/upload", slow);
        MediaSyncService media(&f->db);
        media.onInit();
        // The first run is due 5,000 ms after onInit: nothing may start at 4,999, and one more
        // millisecond sets it off.
        f->clock.advance(4'999);
        // Real time for the event loop, so that an upload started too early would show up in the
        // count.
        QTest::qWait(20);
        QCOMPARE(f->backend.count("POST", "/business/media/upload"), 0);
        f->clock.advance(1);
        QTRY_COMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        f->platform.connectivity.report({ConnectionKind::Wifi, ConnectionKind::Vpn}); // during the run
        QTRY_VERIFY(!media.isSyncing());
        // The report that came during the run was dropped, not kept for afterwards.
        QCOMPARE(f->backend.count("POST", "/business/media/upload"), 1);
        // Going offline starts nothing; the Wifi report after it accounts for the second upload.
        f->platform.connectivity.report({ConnectionKind::None});
        f->platform.connectivity.report({ConnectionKind::Wifi});
        QTRY_COMPARE(f->backend.count("POST", "/business/media/upload"), 2);
        // Lets the second run end before media is destroyed.
        QTRY_VERIFY(!media.isSyncing());
    }

    // ---- merged status

    void mergedStatus_data()
    {
        QTest::addColumn<QVariantList>("engine");
        QTest::addColumn<QVariantList>("customers");
        QTest::addColumn<QVariantList>("media");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("message");
        // An idle source with full progress and an old failure message: neither may leak into the
        // merged status.
        const QVariantList idle{false, 1.0, "Media sync failed"};
        QTest::newRow("media alone") << QVariantList{false, 0.0, ""} << QVariantList{false, 0.0, ""}
                                     << QVariantList{true, 0.0, "Uploading media..."} << true << 0.0
                                     << "Uploading media...";
        // Idle sources are left out of the mean: (0.5 + 0.0) / 2 = 0.25, where counting media's
        // 1.0 would give 0.5. Of two busy messages, the customers' one wins over the engine's.
        QTest::newRow("mean of the busy") << QVariantList{true, 0.5, "Syncing from server..."}
                                          << QVariantList{true, 0.0, "Syncing customers..."} << idle << true << 0.25
                                          << "Syncing customers...";
        // A busy source without a message yields the general text.
        QTest::newRow("no message") << QVariantList{true, 0.5, ""} << QVariantList{false, 0.0, ""} << idle << true
                                    << 0.5 << "Syncing...";
        // The failure message of an idle source is not shown in the merged status.
        QTest::newRow("all idle") << QVariantList{false, 1.0, ""} << QVariantList{false, 1.0, "Customer sync failed"}
                                  << idle << false << 1.0 << "";
    }

    void mergedStatus()
    {
        QFETCH(QVariantList, engine);
        QFETCH(QVariantList, customers);
        QFETCH(QVariantList, media);
        QFETCH(bool, busy);
        QFETCH(double, progress);
        QFETCH(QString, message);
        Settable<SyncEngineService> e(&f->db, &f->platform.preferences);
        Settable<CustomerService> c(&f->db);
        Settable<MediaSyncService> m(&f->db);
        SyncManagerService manager(&c, &m, &e);
        // Called before any state is set, so the values checked below come from following the
        // changes.
        manager.onInit();
        // Busy last, as a run starts: the merge follows every change.
        e.set(false, engine[1].toDouble(), engine[2].toString());
        c.set(false, customers[1].toDouble(), customers[2].toString());
        m.set(false, media[1].toDouble(), media[2].toString());
        e.set(engine[0].toBool(), engine[1].toDouble(), engine[2].toString());
        c.set(customers[0].toBool(), customers[1].toDouble(), customers[2].toString());
        m.set(media[0].toBool(), media[1].toDouble(), media[2].toString());
        QCOMPARE(manager.isSyncing(), busy);
        QCOMPARE(manager.progress(), progress);
        QCOMPARE(manager.message(), message);
    }

    // The person at the window is told once when a change is set aside (what
    // it was and the server's reason) and when one settled by itself (an
    // invitation resend that no longer waited); a later pass that leaves the
    // set-aside row where it is tells nothing again.
    void aRefusedOrSettledChangeIsToldOnce()
    {
        CustomerService c(&f->db);
        MediaSyncService m(&f->db);
        SyncManagerService manager(&c, &m, f->engine);
        manager.onInit();
        // The helper is one shared instance, so notices from earlier work are cleared before
        // recording starts.
        ToastHelper::instance().clear();
        QStringList notices;
        // The lambda holds notices by reference and the helper outlives this test, so the
        // connection has to be cut before notices goes out of scope.
        const auto recording = connect(&ToastHelper::instance(), &ToastHelper::posted,
                                       [&](const QString &title, const QString &message) {
                                           notices << title + QStringLiteral(" / ") + message;
                                       });
        // The name in the payload is what the notice shows in brackets to tell the person which
        // supplier is meant.
        f->queueRaw("suppliers", "UPDATE", "s1", R"({"name":"Acme"})");
        f->queueRaw("staff/resend", "INSERT", "st1", R"({"staff_id":"st1"})");
        f->backend.on("PUT", "/suppliers/s1", SyncFixture::refused("Name taken"));
        // This refusal settles the change instead of setting it aside: the resend is dropped, so
        // it gets the other kind of notice.
        f->backend.on("POST", "/staff/resend", SyncFixture::refused("Invitation not found", 404));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("invitation no longer waits"));
        QVERIFY(!f->push());
        // The notices come in the order the changes were queued.
        QCOMPARE(notices,
                 QStringList({"Needs attention / Supplier (Acme) was refused and set aside: Name taken",
                              "Sync / An invitation resend was dropped: the invitation no longer waits "
                              "(Invitation not found)"}));
        // The push still reports failure while the refused supplier change stays in the queue.
        QVERIFY(!f->push());
        QCOMPARE(notices.size(), 2);
        disconnect(recording);
    }
};

// The class is declared in a source file, not a header, so the moc output for Q_OBJECT has to be
// included after it.
TRADVALE_TEST_MAIN(ServicesTest)
#include "tst_services.moc"
