/*
 * Runs repository writes against a throwaway database and checks the stored rows, the queue rows
 * and the requests that reach a fake backend. One table of cases pairs a coroutine with the exact
 * queue row it has to leave; the remaining tests set up their own writes to check rollback,
 * ownership, ids and pushes. They all share one fixture, rebuilt around each test run, so a test
 * can count queue rows from zero. Failures are provoked from inside SQLite by triggers, which can
 * be added only once the database file has been opened.
 */
#include "SyncFixture.h"

#include "../storage/RawDatabaseFile.h"

#include <functional>

// The write path: what each operation stores and queues, and that a change
// and its queue row are written together or not at all.
class RepositoryTest : public QObject
{
    Q_OBJECT

private:
    // Owns the database, clock, backend and engine of the current run. Qt Test calls init and
    // cleanup around every data row as well as every plain test, so each case of queuedPayloads
    // starts with a fixture of its own.
    std::unique_ptr<SyncFixture> f;

    // One write and the single queue row it must produce. The payload is compared byte for byte,
    // so key order, number format and the difference between null and an absent key all count.
    struct Case
    {
        const char *name;
        // Takes the repository by reference and may suspend, so both the repository and this
        // function object have to live until the returned task has finished.
        std::function<QCoro::Task<>(LocalRepository &)> write;
        QString target;
        QString action;
        QByteArray payload; // "{id}" stands for the queued record id
    };

    // Builds the list afresh on each call. queuedPayloads_data passes on only an index, so
    // repeated calls must give the same cases in the same order.
    static QList<Case> cases();

private Q_SLOTS:
    void init() { f = std::make_unique<SyncFixture>(false); }
    void cleanup() { f.reset(); }

    void queuedPayloads_data()
    {
        QTest::addColumn<int>("index");
        const auto all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void queuedPayloads()
    {
        QFETCH(int, index);
        // The copy is needed: the list is a temporary, and a coroutine lambda reads its captures,
        // such as listing or customer, from the closure object held in c.write while the task
        // runs.
        const Case c = cases()[index];
        LocalRepository repo(&f->db);
        syncAwait(c.write(repo));
        const auto queue = f->queue();
        // QCOMPARE returns from the test on a mismatch, so an empty queue never reaches the
        // queue[0] lookups. It also catches a write that queues two rows.
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].targetTable, c.target);
        QCOMPARE(queue[0].action, c.action);
        QByteArray expected = c.payload;
        // Generated ids differ on each run, so the expected text takes the id from the row itself.
        // With record id abc, "idempotency_key":"{id}" becomes "idempotency_key":"abc"; payloads
        // without the mark stay as they are.
        expected.replace("{id}", queue[0].recordId.toUtf8());
        QCOMPARE(queue[0].payload.toUtf8(), expected);
    }

    // A stored payload is read back with its keys in their written order,
    // escaped and non-ASCII keys decoded, nested keys left to their object.
    void storedPayloadsAreReadBackInTheirKeyOrder()
    {
        const Payload payload = Payload::fromJson("{\"zeta\":1,\"a\\\"b\":\"x\",\"caf\xc3\xa9\":2,"
                                                  "\"\\u00e9t\\u00e9\":3,\"nested\":{\"inner\":[1,\"}\"]},"
                                                  "\"alpha\":null}");
        // zeta comes first and alpha last, so an order taken from QJsonObject, which sorts its
        // keys, would fail here. inner is missing from the list because it belongs to nested.
        QCOMPARE(payload.keys(), QStringList({"zeta", "a\"b", QString::fromUtf8("caf\xc3\xa9"),
                                              QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "nested", "alpha"}));
        QCOMPARE(payload.value("nested").toObject().value("inner").toArray().at(1).toString(), QStringLiteral("}"));
        QVERIFY(payload.value("alpha").isNull());
    }

    // kept says whether the given text must come back unchanged or be replaced by a new id.
    void ensureUuid_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        QTest::newRow("blanks") << std::optional<QString>("   ") << false;
        // Blanks count only towards deciding whether an id was given; the surrounding spaces
        // survive, and the text need not be a UUID.
        QTest::newRow("padded id kept as is") << std::optional<QString>(" id-1 ") << true;
    }

    void ensureUuid()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(bool, kept);
        const QString id = LocalRepository::_ensureUuid(given);
        // given is dereferenced only in the kept branch, which the row without a value never
        // takes. A replacement must parse as a random, version 4 UUID.
        if (kept)
            QCOMPARE(id, *given);
        else
            QVERIFY(!QUuid::fromString(id).isNull() && QUuid::fromString(id).version() == QUuid::Random);
    }

    // Trimming applies to the queued payload and not to the row: the table keeps the spaces around
    // Shoes, while the category insert case expects the queued name without them.
    void rowsKeepTheirOwnValuesAndDeletesLeaveUpdatedAt()
    {
        LocalRepository repo(&f->db);
        CategoriesCompanion c;
        c.businessId = QStringLiteral("biz-1");
        c.name = QStringLiteral("  Shoes ");
        c.slug = QStringLiteral("shoes");
        const QString id = syncAwait(repo.createCategory(c));
        const auto &t = f->db.categories();
        auto row = syncAwait(f->db.getFirst(t.select().where(t.id == id)));
        QCOMPARE(row->name, QStringLiteral("  Shoes "));
        const QDateTime updated = row->updatedAt;

        // Moves the clock so that a delete that rewrote updatedAt would store a different time;
        // with the clock standing still the comparison below could not tell.
        f->clock.advance(5'000);
        syncAwait(repo.deleteCategory(id));
        // The second delete finds a row already marked as deleted and still adds its own queue
        // row, which gives three rows with the insert. The row can be read afterwards because
        // deleting only sets deletedAt.
        syncAwait(repo.deleteCategory(id));
        row = syncAwait(f->db.getFirst(t.select().where(t.id == id)));
        QCOMPARE(row->updatedAt, updated);
        QVERIFY(row->deletedAt);
        QCOMPARE(f->queue().size(), 3); // INSERT, DELETE, DELETE

        // Queued even when no row matched.
        syncAwait(repo.updateCategory(QStringLiteral("nowhere"), CategoriesCompanion{}));
        // A companion with nothing set yields an empty object and not a list of nulls.
        QCOMPARE(f->queue().last().payload, QStringLiteral("{}"));
    }

    void aFailingQueueInsertLeavesNoChange()
    {
        LocalRepository repo(&f->db);
        f->queue(); // opens the file
        // The trigger becomes part of the database schema, so it also fires for inserts made
        // through the fixture's own connection. ABORT undoes only the statement that hit it; a
        // supplier row written earlier in the same transaction disappears only if the whole
        // transaction is rolled back.
        RawDatabaseFile(f->db.filePath())
                .exec("CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        SuppliersCompanion s;
        s.businessId = QStringLiteral("biz-1");
        s.name = QStringLiteral("Acme");
        QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(repo.createSupplier(s)));
        QVERIFY(syncAwait(f->db.get(f->db.suppliers().select())).isEmpty());
    }

    // Fails in the middle of a sale, after two items can have been accepted, so that all four
    // tables have something to lose if the write is not one transaction.
    void aFailingThirdItemLeavesNoSale()
    {
        // Called for its side effect: the file must be open, with its tables in place, before a
        // trigger can be put on order_items.
        f->queue();
        RawDatabaseFile(f->db.filePath())
                .exec("CREATE TRIGGER refuse_item BEFORE INSERT ON order_items WHEN NEW.id = 'i-3' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        LocalOrder order;
        order.id = "o-1";
        order.orderNum = "1";
        order.status = "COMPLETED";
        order.createdAt = QDateTime::currentDateTime();
        LocalSubOrder sub;
        sub.id = "s-1";
        sub.orderId = "o-1";
        sub.businessId = "biz-1";
        sub.orderNum = "1";
        sub.status = "COMPLETED";
        sub.createdAt = order.createdAt;
        QList<LocalOrderItem> items;
        // Gives the ids i-1, i-2 and i-3; the trigger's WHEN clause matches only the last.
        for (int i = 1; i <= 3; ++i) {
            LocalOrderItem item;
            item.id = QStringLiteral("i-%1").arg(i);
            item.orderId = "o-1";
            item.subOrderId = "s-1";
            item.listingId = "l1";
            item.businessId = "biz-1";
            item.name = "Thing";
            item.createdAt = order.createdAt;
            items << item;
        }
        // The temporary repository lives until the end of the full expression, so it outlasts the
        // awaited task.
        QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(LocalRepository(&f->db).saveCheckoutLocally(items, order, {sub})));
        QVERIFY(syncAwait(f->db.get(f->db.orders().select())).isEmpty());
        QVERIFY(syncAwait(f->db.get(f->db.subOrders().select())).isEmpty());
        QVERIFY(syncAwait(f->db.get(f->db.orderItems().select())).isEmpty());
        QVERIFY(f->queue().isEmpty());
    }

    // A sale's queue row is owned by the session that made it, beside the
    // rows queued before it under another one; no owner lands on another row.
    void aSalesQueueRowIsOwnedByItsSession()
    {
        LocalRepository repo(&f->db);
        SuppliersCompanion s;
        s.businessId = QStringLiteral("biz-1");
        s.name = QStringLiteral("Acme");
        syncAwait(repo.createSupplier(s));
        // Changes the session between the two writes. The supplier row, queued earlier, must stay
        // with biz-1 even though biz-2 is signed in when the owners are read.
        f->signIn(QStringLiteral("biz-2"), QStringLiteral("user-2"));
        LocalOrder order;
        order.id = "o-1";
        order.orderNum = "1";
        order.status = "COMPLETED";
        order.createdAt = QDateTime::currentDateTime();
        // A sale with no items and no sub orders still queues one row. The 7.5 reaches the payload
        // as vat_percentage.
        syncAwait(repo.saveCheckoutLocally({}, order, {}, {std::optional<double>(7.5), std::nullopt}));
        const auto queue = f->queue();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue[1].targetTable, QStringLiteral("marketplace_checkout"));
        QCOMPARE(queue[1].recordId, QStringLiteral("o-1"));
        QCOMPARE(f->payloadOf(queue[1]).value("vat_percentage").toDouble(), 7.5);
        const auto owners = syncAwait(SyncQueueOwners::all(f->db));
        QCOMPARE(owners.size(), 2);
        // Owners are looked up by queue row id, so an owner attached to the wrong row shows up
        // here even when the number of owners is right.
        QCOMPARE(owners.value(queue[0].id).businessId, std::optional<QString>(QStringLiteral("biz-1")));
        QCOMPARE(owners.value(queue[1].id).businessId, std::optional<QString>(QStringLiteral("biz-2")));
        QCOMPARE(owners.value(queue[1].id).userId, std::optional<QString>(QStringLiteral("user-2")));
    }

    void theWriteStartsAPushThatSeesIt()
    {
        // The repository is given only the database, so the engine has to be registered before the
        // write for a push to start.
        Services::put(f->engine);
        f->backend.on("POST", "/suppliers", SyncFixture::ok());
        SuppliersCompanion s;
        s.businessId = QStringLiteral("biz-1");
        s.name = QStringLiteral("Acme");
        syncAwait(LocalRepository(&f->db).createSupplier(s));
        // The push goes on after createSupplier has returned. QTRY_VERIFY keeps the event loop
        // running until the row is gone or its timeout passes; a plain check could look too early.
        QTRY_VERIFY(f->queue().isEmpty());
        QCOMPARE(f->backend.count("POST", "/suppliers"), 1);
    }

    // A row written through writeQueueRowOnly has to wait in the queue, even with the engine
    // registered.
    void theResendRowStartsNoPush()
    {
        Services::put(f->engine);
        syncAwait(LocalRepository(&f->db).writeQueueRowOnly("staff/resend", "INSERT", "r1", Payload{{"staff_id", "st1"}}));
        // There is no event to wait for when nothing should happen, so the event loop runs for 50
        // ms to let an unwanted push show itself.
        QTest::qWait(50);
        QVERIFY(f->backend.requests().isEmpty());
        QCOMPARE(f->queue().size(), 1);
    }

    void globalCategoriesAreReplacedWholeOrNotAtAll()
    {
        LocalRepository repo(&f->db);
        // g1 has one child and g2 has null in place of a list, which counts as no children: two
        // categories and one subcategory.
        const QJsonArray tree{QJsonObject{{"id", "g1"}, {"name", "Food"}, {"slug", "food"}, {"type", "PRODUCT"},
                                          {"subcategories", QJsonArray{QJsonObject{{"id", "gs1"}, {"name", "Fruit"},
                                                                                   {"slug", "fruit"}}}}},
                              QJsonObject{{"id", "g2"}, {"name", "Repairs"}, {"slug", "repairs"}, {"type", "SERVICE"},
                                          {"subcategories", QJsonValue::Null}}};
        syncAwait(repo.syncGlobalCategories(tree));
        QCOMPARE(syncAwait(f->db.get(f->db.globalCategories().select())).size(), 2);
        QCOMPARE(syncAwait(f->db.get(f->db.globalSubcategories().select())).size(), 1);

        // Both children carry the id x, so the set cannot be stored as a whole.
        const QJsonArray repeated{QJsonObject{{"id", "g3"}, {"name", "A"}, {"slug", "a"}, {"type", "BOTH"},
                                              {"subcategories", QJsonArray{QJsonObject{{"id", "x"}, {"name", "X"}, {"slug", "x"}},
                                                                           QJsonObject{{"id", "x"}, {"name", "Y"}, {"slug", "y"}}}}}};
        QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(repo.syncGlobalCategories(repeated)));
        // This entry has neither a type nor subcategories, and the call must throw instead of
        // filling in defaults.
        const QJsonArray badEntry{QJsonObject{{"id", "g4"}, {"name", "B"}, {"slug", "b"}}};
        QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(repo.syncGlobalCategories(badEntry)));
        // Still the two rows of the first tree. Had either failed call taken effect, its single
        // category would leave 1, and a clearing that was not rolled back would leave 0.
        QCOMPARE(syncAwait(f->db.get(f->db.globalCategories().select())).size(), 2);

        // An empty list is a valid replacement and removes everything; it is not treated as
        // missing data.
        syncAwait(repo.syncGlobalCategories({}));
        QVERIFY(syncAwait(f->db.get(f->db.globalCategories().select())).isEmpty());
        QVERIFY(f->queue().isEmpty());
    }
};

// The expected payloads record rules that differ by table. Listing, supplier and staff inserts
// write unset values as null, a ledger entry leaves them out, and updates built from a companion
// send only what was set.
QList<RepositoryTest::Case> RepositoryTest::cases()
{
    using R = LocalRepository;
    // Holds two values that change on the way to the queue: the name loses its outer spaces, and
    // the blank barcode becomes null.
    const auto listing = [] {
        ListingsCompanion l;
        l.businessId = QStringLiteral("biz-1");
        l.itemType = QStringLiteral("PRODUCT");
        l.pricingModel = QStringLiteral("FIXED");
        l.name = QStringLiteral(" Lamp ");
        l.barcode = std::optional<QString>(QStringLiteral("   "));
        l.sellingPrice = 1200.0;
        l.mediaUrls = QStringLiteral("[]");
        return l;
    };
    // Left without its closing brace so that each listing case can add its own ending, either the
    // brace alone or a store_stocks list first. The price 1200.0 is expected as 1200, without a
    // fraction.
    const QByteArray listingInsert =
            "{\"business_id\":\"biz-1\",\"category_id\":null,\"subcategory_id\":null,\"global_category_id\":null,"
            "\"global_subcategory_id\":null,\"item_type\":\"PRODUCT\",\"pricing_model\":\"FIXED\",\"packages\":null,"
            "\"name\":\"Lamp\",\"model\":null,\"brand\":null,\"description\":null,\"barcode\":null,\"cost_price\":null,"
            "\"selling_price\":1200,\"wholesale_price\":null,\"affiliate_price\":null,\"duration_minutes\":null,"
            "\"service_location\":null,\"is_public\":null,\"media_urls\":\"[]\"";
    // A fixed time can be expected because deletes are stamped from the fixture's clock, which no
    // case moves.
    const QByteArray deleted = "{\"deleted_at\":\"2023-11-14T22:13:20.000Z\"}";
    // The insert sends the id, the total spent and the creation time, the last with milliseconds
    // added: 03:04:05Z becomes 03:04:05.000Z. The update sends none of these three, and updatedAt
    // appears in neither payload.
    const auto customer = [] {
        LocalBusinessCustomer c;
        c.id = QStringLiteral("k1");
        c.businessId = QStringLiteral("biz-1");
        c.name = QStringLiteral("Ada");
        c.phone = QStringLiteral("+234");
        c.totalSpent = 2500;
        c.createdAt = QDateTime::fromString(QStringLiteral("2024-01-02T03:04:05Z"), Qt::ISODate);
        c.updatedAt = c.createdAt;
        return c;
    };
    return {
            {"category insert",
             [](R &r) -> QCoro::Task<> {
                 CategoriesCompanion c;
                 c.businessId = QStringLiteral("biz-1");
                 c.name = QStringLiteral(" Shoes ");
                 c.slug = QStringLiteral("shoes");
                 co_await r.createCategory(c);
             },
             "categories", "INSERT", "{\"business_id\":\"biz-1\",\"name\":\"Shoes\",\"slug\":\"shoes\"}"},
            {"category delete", [](R &r) -> QCoro::Task<> { co_await r.deleteCategory(QStringLiteral("c1")); },
             "categories", "DELETE", deleted},
            {"subcategory moved to another parent",
             [](R &r) -> QCoro::Task<> {
                 // The fields are set as name, category, slug but expected as category_id, name,
                 // slug: the order belongs to the repository and not to the caller.
                 SubcategoriesCompanion s;
                 s.name = QStringLiteral("Boots");
                 s.categoryId = QStringLiteral("c2");
                 s.slug = QStringLiteral("boots");
                 co_await r.updateSubcategory(QStringLiteral("s1"), s);
             },
             "subcategories", "UPDATE", "{\"category_id\":\"c2\",\"name\":\"Boots\",\"slug\":\"boots\"}"},
            {"listing insert without stocks", [listing](R &r) -> QCoro::Task<> { co_await r.createListing(listing()); },
             "listings", "INSERT", listingInsert + "}"},
            {"listing insert with an empty stock list",
             [listing](R &r) -> QCoro::Task<> { co_await r.createListing(listing(), QJsonArray()); }, "listings",
             "INSERT", listingInsert + ",\"store_stocks\":[]}"},
            {"listing update sends only what was set",
             [](R &r) -> QCoro::Task<> {
                 ListingsCompanion l;
                 l.sellingPrice = 1500.0;
                 // The business, the quantity bought and the approval status are set here and must
                 // all be missing from the payload, so an update cannot send them through this
                 // path.
                 l.businessId = QStringLiteral("other");
                 l.totalQuantityBought = 9;
                 l.approvalStatus = std::optional<QString>(QStringLiteral("APPROVED"));
                 // Set to an empty optional, which differs from not being set: it is sent as null,
                 // whereas a field left alone has no key.
                 l.description = std::optional<QString>();
                 co_await r.updateListing(QStringLiteral("l1"), l);
             },
             "listings", "UPDATE", "{\"selling_price\":1500,\"description\":null}"},
            {"supplier insert without contacts",
             [](R &r) -> QCoro::Task<> {
                 // With no contacts passed, the payload has no contacts key at all, while the
                 // unset columns are still listed as null.
                 SuppliersCompanion s;
                 s.businessId = QStringLiteral("biz-1");
                 s.name = QStringLiteral("Acme");
                 co_await r.createSupplier(s);
             },
             "suppliers", "INSERT",
             "{\"business_id\":\"biz-1\",\"supplier_business_id\":null,\"name\":\"Acme\",\"email\":null,\"phone\":null,"
             "\"address\":null}"},
            {"supplier name only",
             [](R &r) -> QCoro::Task<> {
                 SuppliersCompanion s;
                 s.name = QStringLiteral("Acme Ltd");
                 co_await r.updateSupplier(QStringLiteral("s1"), s);
             },
             "suppliers", "UPDATE", "{\"name\":\"Acme Ltd\"}"},
            {"staff insert",
             [](R &r) -> QCoro::Task<> {
                 StaffCompanion s;
                 s.userId = QStringLiteral("u9");
                 s.businessId = QStringLiteral("biz-1");
                 s.role = QStringLiteral("CASHIER");
                 // Permissions are stored as JSON text and sent as a string, so their quotes are
                 // escaped once more in the payload; they do not become a nested array.
                 s.permissions = QStringLiteral("[\"pos\"]");
                 s.isActive = true;
                 co_await r.createStaff(s);
             },
             "staff", "INSERT",
             "{\"user_id\":\"u9\",\"business_id\":\"biz-1\",\"role\":\"CASHIER\",\"permissions\":\"[\\\"pos\\\"]\","
             "\"user_name\":null,\"user_email\":null,\"user_phone\":null,\"is_active\":true}"},
            {"branch insert keeps a blank address",
             [](R &r) -> QCoro::Task<> {
                 LocationsCompanion l;
                 l.businessId = QStringLiteral("biz-1");
                 l.name = QStringLiteral("Main");
                 // A blank address is sent as empty text, unlike a listing's blank barcode, which
                 // is sent as null.
                 l.address = std::optional<QString>(QStringLiteral(" "));
                 // An empty geography adds no country, state, city or coordinate keys, yet both
                 // flags are still sent as false.
                 co_await r.createLocation(l, {});
             },
             "locations", "INSERT",
             "{\"business_id\":\"biz-1\",\"name\":\"Main\",\"address\":\"\",\"phone\":null,\"is_primary\":false,"
             "\"is_default\":false}"},
            {"branch update with geography",
             [](R &r) -> QCoro::Task<> {
                 LocationsCompanion l;
                 l.name = QStringLiteral("Main");
                 // The fourth value is empty and leaves no key, while 6.5 is sent as the
                 // longitude. The single true fills both is_primary and is_default.
                 co_await r.updateLocation(QStringLiteral("loc1"), l, {1, 2, 3, std::nullopt, 6.5, true});
             },
             "locations", "UPDATE",
             "{\"name\":\"Main\",\"country_id\":1,\"state_id\":2,\"city_id\":3,\"longitude\":6.5,\"is_primary\":true,"
             "\"is_default\":true}"},
            {"ledger entry, minimal",
             [](R &r) -> QCoro::Task<> {
                 // quantityDelta is sent under the key quantity. The empty location text adds no
                 // location_id, and the record's own id doubles as the idempotency key.
                 InventoryLedgerCompanion e;
                 e.businessId = QStringLiteral("biz-1");
                 e.listingId = QStringLiteral("l1");
                 e.quantityDelta = 5;
                 e.type = QStringLiteral("RESTOCK");
                 co_await r.createLedgerEntry(e, QString());
             },
             "inventory_ledger", "INSERT",
             "{\"business_id\":\"biz-1\",\"listing_id\":\"l1\",\"quantity\":5,\"type\":\"RESTOCK\","
             "\"idempotency_key\":\"{id}\"}"},
            {"ledger adjustment, full",
             [](R &r) -> QCoro::Task<> {
                 // Each optional value now gets its key, with the location placed between staff_id
                 // and quantity. The delta keeps its sign, and the reason code is sent as its
                 // name.
                 InventoryLedgerCompanion e;
                 e.businessId = QStringLiteral("biz-1");
                 e.listingId = QStringLiteral("l1");
                 e.staffId = std::optional<QString>(QStringLiteral("st1"));
                 e.quantityDelta = -2;
                 e.unitCostPrice = std::optional<double>(3.5);
                 e.type = QStringLiteral("ADJUSTMENT");
                 e.reasonCode = std::optional<ReasonCode>(ReasonCode::SPOILT);
                 e.notes = std::optional<QString>(QStringLiteral("wet"));
                 co_await r.createLedgerEntry(e, QStringLiteral("loc1"));
             },
             "inventory_ledger", "INSERT",
             "{\"business_id\":\"biz-1\",\"listing_id\":\"l1\",\"staff_id\":\"st1\",\"location_id\":\"loc1\","
             "\"quantity\":-2,\"unit_cost_price\":3.5,\"type\":\"ADJUSTMENT\",\"reason_code\":\"SPOILT\","
             "\"notes\":\"wet\",\"idempotency_key\":\"{id}\"}"},
            {"customer insert", [customer](R &r) -> QCoro::Task<> { co_await r.insertBusinessCustomer(customer()); },
             "business_customers", "INSERT",
             "{\"id\":\"k1\",\"name\":\"Ada\",\"phone_number\":\"+234\",\"email\":null,\"address\":null,"
             "\"total_spent\":2500,\"created_at\":\"2024-01-02T03:04:05.000Z\"}"},
            {"customer update", [customer](R &r) -> QCoro::Task<> { co_await r.updateBusinessCustomer(customer()); },
             "business_customers", "UPDATE",
             "{\"name\":\"Ada\",\"phone_number\":\"+234\",\"email\":null,\"address\":null}"},
            {"settings keep a cleared text and nested texts",
             [](R &r) -> QCoro::Task<> {
                 // Trimming reaches only the top level: " Shop " loses its spaces and the blank
                 // description becomes empty text, so clearing it is still sent, but " @shop "
                 // inside social_links is left untouched.
                 co_await r.enqueueSync(Payload{{"name", " Shop "},
                                                {"description", "  "},
                                                {"social_links", QJsonObject{{"x", " @shop "}}}},
                                        QStringLiteral("biz-1"));
             },
             "business_settings", "UPDATE",
             "{\"name\":\"Shop\",\"description\":\"\",\"social_links\":{\"x\":\" @shop \"}}"},
    };
}

// The class uses Q_OBJECT inside a source file, so the moc include that follows is needed for its
// meta-object to be defined at link time.
TRADVALE_TEST_MAIN(RepositoryTest)
#include "tst_repository.moc"
