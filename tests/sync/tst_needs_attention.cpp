/*
 * Puts changes in the sync queue, has the backend refuse them during a push, and then works
 * NeedsAttentionController and SyncStatusPresenter as a person at the screen would. Rows enter
 * through queueRaw() or sellAtTheCounter(), a push sets the refused ones aside, and open() loads
 * them into the controller, so open() comes after the push. Results are read from the controller,
 * the queue, the journal table, the backend's request counts and the toasts gathered in notices.
 * Retry waits run on the fixture's clock, so a test steps to the exact millisecond.
 */
#include "SyncFixture.h"

#include "../storage/RawDatabaseFile.h"

#include "platform/Connectivity.h"
#include "sync/NeedsAttentionController.h"
#include "sync/SyncStatusPresenter.h"
#include "ui/ToastHelper.h"

#include <QSignalSpy>

// What happens to the changes the server refused: they are set aside and
// listed in words for a person, who retries them once the cause is mended or
// discards them into the journal; the status tells the truth about the queue
// meanwhile, and a pass that could not send everything is tried again.
class NeedsAttentionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncFixture> f;
    // Declared after f, so it is destroyed before the fixture even without cleanup().
    std::unique_ptr<NeedsAttentionController> screen;
    // Toasts in order of arrival, each as "title / message".
    QStringList notices;
    // Kept so that cleanup() can cut it: ToastHelper is shared by all tests, and a connection left
    // over would record each later toast twice.
    QMetaObject::Connection recording;

    // Replaces the fixture's session, whose token has no role, with one for the same user and
    // business that has one.
    void signInAs(const QString &role)
    {
        SessionManager::startSession(
                makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}, {"role", role}}),
                makeLongLivedJwt({{"sub", "user-1"}}));
    }

    // Returns once the first load has ended, so items() can be read straight away. Rows refused
    // later appear only after the controller loads again.
    void open()
    {
        screen = std::make_unique<NeedsAttentionController>();
        screen->init();
        QTRY_VERIFY(!screen->isLoading());
    }

    // Finds a row by the words a person sees; an empty result means no such row is listed.
    QString idOf(const QString &title)
    {
        for (const QVariant &item : screen->items())
            if (item.toMap().value("title").toString() == title)
                return item.toMap().value("id").toString();
        return {};
    }

    // A counter sale TV-1 of ₦12,722.50, stored and queued as the counter does.
    void sellAtTheCounter()
    {
        LocalOrder order;
        order.id = "o-1";
        order.orderNum = "TV-1";
        // Amounts are whole hundredths of the currency: 1272250 is ₦12,722.50. With one item of
        // quantity 1, the price, subtotal and total agree.
        order.totalAmount = 1272250;
        order.status = "COMPLETED";
        order.paymentMethod = "CASH";
        order.paymentStatus = "PAID";
        order.checkoutCurrency = "NGN";
        order.createdAt = QDateTime::currentDateTime();
        LocalSubOrder sub;
        sub.id = "so-1";
        sub.orderId = "o-1";
        sub.businessId = "biz-1";
        sub.orderNum = "TV-1";
        sub.status = "COMPLETED";
        sub.subtotal = 1272250;
        sub.createdAt = order.createdAt;
        LocalOrderItem item;
        item.id = "i-1";
        item.orderId = "o-1";
        item.subOrderId = "so-1";
        item.listingId = "l-garri";
        item.businessId = "biz-1";
        item.name = "Garri 2kg";
        item.price = 1272250;
        item.quantity = 1;
        item.createdAt = order.createdAt;
        // The queued row has the target marketplace_checkout and the order's id as its record id,
        // which the journal test relies on.
        syncAwait(LocalRepository(&f->db).saveCheckoutLocally({item}, order, {sub}));
    }

    // A queued price change carries no name, so the listing has to be stored for the title "Price
    // of Garri 2kg" to be made.
    void storeListing(const QString &id, const QString &name)
    {
        LocalListing listing;
        listing.id = id;
        listing.businessId = "biz-1";
        listing.itemType = "PRODUCT";
        listing.pricingModel = "FIXED";
        listing.name = name;
        listing.sellingPrice = 1000;
        listing.isPublic = true;
        listing.mediaUrls = "[]";
        listing.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        listing.updatedAt = listing.createdAt;
        syncAwait(f->db.insert(f->db.listings(), listing));
    }

    // Reads the database file directly with SQL: first the number of rows, then their fields
    // joined by "|" and the rows by ";". In SQLite a NULL field makes the whole joined row NULL
    // and group_concat skips it, so the separate count would still reveal that row.
    QVariantList journal()
    {
        RawDatabaseFile file(f->db.filePath());
        return {file.scalar(QStringLiteral("SELECT count(*) FROM sync_queue_journal")),
                file.scalar(QStringLiteral("SELECT group_concat(target_table || '|' || record_id || '|' || description "
                                           "|| '|' || message || '|' || discarded_by, ';') FROM sync_queue_journal"))};
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SyncFixture>();
        // Comes after the fixture, whose constructor signs in without a role.
        signInAs("ADMIN");
        notices.clear();
        recording = connect(&ToastHelper::instance(), &ToastHelper::posted,
                            [this](const QString &title, const QString &message) { notices << title + " / " + message; });
    }

    void cleanup()
    {
        // The order matters: toasts stop first, then the controller goes while the services it was
        // opened with still exist, and the fixture goes last.
        disconnect(recording);
        screen.reset();
        // Lets the engine's last recount of the queue end before the store goes.
        QTest::qWait(200);
        f.reset();
    }

    void listsTheRefusedChangesOfTheBusinessInWords()
    {
        // Answered before the changes are made: each asks for a push at once.
        f->backend.on("POST", "/marketplace/checkout", SyncFixture::refused("Voucher already spent"));
        f->backend.on("PUT", "/listings/l-garri", SyncFixture::refused("Price must not be negative"));
        f->backend.on("PUT", "/business/settings", SyncFixture::refused("VAT must be between 0 and 100"));
        storeListing("l-garri", "Garri 2kg");
        sellAtTheCounter();
        f->queueRaw("listings", "UPDATE", "l-garri", R"({"selling_price":-5,"updated_at":"2026-01-01T10:00:00"})");
        f->queueRaw("business_settings", "UPDATE", "biz-1", R"({"vat_percentage":150})");
        // push() is false because rows were refused, although the backend answered every one of
        // them.
        QVERIFY(!f->push());
        // Another business's refusal on this device is not this business's to settle.
        const qint64 other = f->queueRaw("suppliers", "INSERT", "s-9", R"({"name":"Elsewhere"})");
        // Rows from queueRaw() start without an owner and are still listed for biz-1. This one is
        // recorded for biz-2 and set aside by hand after the push, so its owner is what must keep
        // it out of the list.
        syncAwait(SyncQueueOwners::record(f->db, other, "biz-2", "user-1"));
        syncAwait(SyncQueueOwners::setAside(f->db, other, "Refused"));

        open();
        QStringList shown;
        for (const QVariant &item : screen->items()) {
            const QVariantMap map = item.toMap();
            shown << map.value("title").toString() + " / " + map.value("message").toString();
            QVERIFY(!map.value("when").toString().isEmpty());
            QVERIFY(map.value("canDiscard").toBool());
        }
        // Listed in the order in which the changes were queued, the sale first.
        QCOMPARE(shown, QStringList({"Counter sale TV-1, \u20a612,722.50 / Voucher already spent",
                                     "Price of Garri 2kg / Price must not be negative",
                                     "Store settings / VAT must be between 0 and 100"}));
    }

    void retryAfterTheCauseIsMendedSendsItOnce()
    {
        f->queueRaw("suppliers", "INSERT", "s-1", R"({"name":"Acme"})");
        f->queueRaw("suppliers", "UPDATE", "s-1", R"({"name":"Acme Ltd"})");
        bool mended = false;
        // Holds mended by reference, so changing the variable changes the answer without a new
        // registration.
        f->backend.on("POST", "/suppliers", [&](const RecordedRequest &) {
            return mended ? SyncFixture::ok() : SyncFixture::refused("Email is required");
        });
        f->backend.on("PUT", "/suppliers/s-1", SyncFixture::ok());
        QVERIFY(!f->push());
        QCOMPARE(f->backend.count("PUT", "/suppliers/s-1"), 0); // waits behind its creation

        open();
        // The title comes from the payload's name, since no supplier is stored on the device.
        const QString id = idOf("New supplier Acme");
        QVERIFY(!id.isEmpty());
        mended = true;
        screen->retry(id);
        screen->retry(id); // a second press while the first works does nothing
        QTRY_VERIFY(screen->workingId().isEmpty());
        // One refused POST and one from the retry; a third would mean that the second press got
        // through. The waiting PUT follows in the same retry, once its creation has succeeded.
        QCOMPARE(f->backend.count("POST", "/suppliers"), 2);
        QCOMPARE(f->backend.count("PUT", "/suppliers/s-1"), 1);
        QVERIFY(f->queue().isEmpty());
        // The list is loaded again after the work ends, so it may still hold the old row for a
        // moment.
        QTRY_VERIFY(screen->items().isEmpty());
        QVERIFY(notices.contains("Sent / New supplier Acme reached the server."));
    }

    void aRetryStillRefusedStaysAside()
    {
        f->queueRaw("suppliers", "INSERT", "s-1", R"({"name":"Acme"})");
        f->backend.on("POST", "/suppliers", SyncFixture::refused("Email is required"));
        QVERIFY(!f->push());
        open();
        screen->retry(idOf("New supplier Acme"));
        QTRY_VERIFY(screen->workingId().isEmpty());
        QCOMPARE(notices, QStringList({"Still refused / Email is required"}));
        // The first push counts as one try and the retry as the second; the row keeps its place in
        // the queue.
        QCOMPARE(syncAwait(SyncQueueOwners::all(f->db)).value(f->queue().first().id).tries, 2);
        QTRY_COMPARE(screen->items().size(), 1);
    }

    void discardMovesTheRowToTheJournal()
    {
        f->backend.on("POST", "/marketplace/checkout", SyncFixture::refused("Voucher already spent"));
        sellAtTheCounter();
        QVERIFY(!f->push());
        open();
        const QString id = idOf("Counter sale TV-1, \u20a612,722.50");
        // Discarding takes two steps: askDiscard() just opens the question, and cancelling leaves
        // the queue untouched.
        screen->askDiscard(id);
        QVERIFY(screen->confirmShown());
        QVERIFY(screen->confirmText().startsWith("Discard \u201cCounter sale TV-1, \u20a612,722.50\u201d? The sale will never reach the server"));
        screen->cancelDiscard();
        QVERIFY(!screen->confirmShown());
        QCOMPARE(f->queue().size(), 1);

        screen->askDiscard(id);
        screen->confirmDiscard();
        QTRY_VERIFY(screen->workingId().isEmpty());
        QVERIFY(f->queue().isEmpty());
        // One journal row with the target, record id, title, the server's message and the user who
        // discarded it.
        QCOMPARE(journal(), QVariantList({1, "marketplace_checkout|o-1|Counter sale TV-1, \u20a612,722.50|"
                                             "Voucher already spent|user-1"}));
        QTRY_VERIFY(screen->items().isEmpty());
        QVERIFY(notices.contains("Discarded / Counter sale TV-1, \u20a612,722.50 was discarded; a copy stays in this "
                                 "device's journal."));
        // The sale itself stays in the device's sales.
        QVERIFY(syncAwait(f->db.getFirst(f->db.orders().withId("o-1"))));
    }

    void onlyAnAdminOrTheOwnerDiscardsASale_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin") << "ADMIN" << true;
        // The owner's role is written "merchant", in lower case, unlike the staff roles.
        QTest::newRow("owner") << "merchant" << true;
        QTest::newRow("cashier") << "CASHIER" << false;
        QTest::newRow("inventory manager") << "INVENTORY_MANAGER" << false;
    }

    void onlyAnAdminOrTheOwnerDiscardsASale()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        signInAs(role);
        f->backend.on("POST", "/marketplace/checkout", SyncFixture::refused("Voucher already spent"));
        f->backend.on("POST", "/suppliers", SyncFixture::refused("Email is required"));
        sellAtTheCounter();
        f->queueRaw("suppliers", "INSERT", "s-1", R"({"name":"Acme"})");
        QVERIFY(!f->push());
        open();
        // The sale was queued first, so it is item 0. A missing item would also read as false
        // here, but the next line needs a second item and so shows that the list was filled.
        QCOMPARE(screen->items().value(0).toMap().value("canDiscard").toBool(), allowed);
        // A supplier may be discarded by each of the four roles; the restriction concerns the
        // sale.
        QVERIFY(screen->items().value(1).toMap().value("canDiscard").toBool());
        screen->askDiscard(screen->items().value(0).toMap().value("id").toString());
        // Without the right to discard, the question never opens and a toast gives the reason
        // instead.
        QCOMPARE(screen->confirmShown(), allowed);
        if (!allowed)
            QCOMPARE(notices, QStringList({"Not allowed / Only an admin or the owner can discard a counter sale."}));
    }

    // The indicator: offline, unsent, needing attention, failed, synced.
    void theStatusTellsTheTruth()
    {
        // Makes the engine follow connectivity reports, so that going online below starts a push
        // without a call to push().
        f->engine->initializeConnectivityListener();
        SyncStatusPresenter status(f->engine, f->engine, &f->platform.connectivity);
        QTRY_COMPARE(status.text(), QStringLiteral("Synced"));

        f->platform.connectivity.report({ConnectionKind::None});
        QCOMPARE(status.text(), QStringLiteral("Offline"));
        QCOMPARE(status.iconName(), QStringLiteral("cloud_off"));
        f->queueRaw("suppliers", "INSERT", "s-1", R"({"name":"Acme"})");
        f->queueRaw("suppliers", "INSERT", "s-2", R"({"name":"Bolt"})");
        // The number of unsent rows follows a recount of the queue, so it needs waiting for, while
        // the offline text above changes at once.
        QTRY_COMPARE(status.text(), QStringLiteral("Offline \u00b7 2 unsent"));

        // The 422 is final for s-1, which is set aside. The 503 is temporary: s-2 stays unsent and
        // the pass counts as failed, hence one of each in the status.
        f->backend.on("POST", "/suppliers", [](const RecordedRequest &r) {
            return r.json().toObject().value("id").toString() == "s-1" ? SyncFixture::refused("Email is required")
                                                                       : SyncFixture::refused("Try later", 503);
        });
        f->platform.connectivity.report({ConnectionKind::Wifi});
        QTRY_COMPARE(status.text(), QStringLiteral("1 needs attention \u00b7 1 unsent"));
        QVERIFY(f->engine->lastPushFailed());
        QCOMPARE(status.needAttention(), 1);

        // The server is back: the retry after the wait sends the other one.
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        // Five seconds is the wait after a first failure. s-1 stays aside although the server
        // would now accept it, because a row set aside waits for a person.
        f->clock.advance(5'000);
        QTRY_COMPARE(status.text(), QStringLiteral("1 needs attention"));
        QVERIFY(!f->engine->lastPushFailed());
        QCOMPARE(status.iconName(), QStringLiteral("sync_problem"));
    }

    void aFailedPassIsTriedAgainAfterAGrowingWait()
    {
        // The wait doubles from 5 s: the sixth is 5 × 32 = 160 s, and the seventh would be 320 s
        // but is held at 300 s. The value for 50 shows that long runs of failures do not overflow.
        QCOMPARE(SyncEngineService::retryDelay(1), std::chrono::milliseconds(5'000));
        QCOMPARE(SyncEngineService::retryDelay(2), std::chrono::milliseconds(10'000));
        QCOMPARE(SyncEngineService::retryDelay(6), std::chrono::milliseconds(160'000));
        QCOMPARE(SyncEngineService::retryDelay(7), std::chrono::milliseconds(300'000));
        QCOMPARE(SyncEngineService::retryDelay(50), std::chrono::milliseconds(300'000));

        // Set up before the listener starts, so that its first pass is counted.
        QSignalSpy passes(f->engine, &SyncEngineService::pushPassFinished);
        bool up = false;
        f->backend.on("POST", "/suppliers", [&](const RecordedRequest &) {
            return up ? SyncFixture::ok() : SyncFixture::refused("Down", 500);
        });
        f->queueRaw("suppliers", "INSERT", "s-1", R"({"name":"Acme"})");
        f->engine->initializeConnectivityListener();
        QTRY_COMPARE(passes.size(), 1); // the listener's first pass
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        QVERIFY(f->engine->lastPushFailed());
        // One millisecond short of the wait. The short real pause gives a retry that came too
        // early the chance to show itself.
        f->clock.advance(4'999);
        QTest::qWait(30);
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
        f->clock.advance(1);
        QTRY_COMPARE(passes.size(), 2);
        QCOMPARE(f->backend.count("POST", "/suppliers"), 2);
        // The second failure has doubled the wait to 10,000 ms, measured from the end of that
        // pass.
        f->clock.advance(9'999);
        QTest::qWait(30);
        QCOMPARE(f->backend.count("POST", "/suppliers"), 2);
        up = true;
        f->clock.advance(1);
        QTRY_COMPARE(passes.size(), 3);
        QVERIFY(f->queue().isEmpty());
        QVERIFY(!f->engine->lastPushFailed());
        // Twice the longest wait: after a success no retry may be left pending, so the count stays
        // at 3.
        f->clock.advance(600'000);
        QTest::qWait(30);
        QCOMPARE(f->backend.count("POST", "/suppliers"), 3);
    }
};

TRADVALE_TEST_MAIN(NeedsAttentionTest)
#include "tst_needs_attention.moc"
