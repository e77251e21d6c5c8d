/*
 * Runs the catalogue controller and its parts against a fixture that bundles a local store, a fake
 * backend, a business context and fake platform services. A test usually seeds the store, asks the
 * fixture for the controller, makes one call or edit, and then reads the list models, the recorded
 * notices, the sync queue or the requests the backend received. Store changes reach the models
 * later through the event loop, so checks on them poll, while context and search changes are
 * checked at once. The fixture is rebuilt for each test function and data row, so nothing stored
 * by one is seen by the next.
 */
#include "InventoryFixture.h"

#include "inventory/CatalogueRules.h"
#include "inventory/CategoryDirectory.h"
#include "inventory/ListingCards.h"
#include "inventory/ListingMedia.h"
#include "inventory/SalesRepCatalogue.h"
#include "inventory/SuppliersController.h"
#include "net/AppConfig.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <QCoroFuture>

// The catalogue controller: what the cards show, the search, rows changed in
// place, the category dialogs' checks, the global tree, the recalculation
// and the sales representative's catalogue.
class InventoryTest : public QObject
{
    Q_OBJECT

private:
    // Built in init() and dropped in cleanup(), so it is valid only while a test runs. Controllers
    // taken from it must not be kept beyond that.
    std::unique_ptr<InventoryFixture> f;

    // Finds a card by listing id, so checks don't depend on sort order. A missing id gives an
    // empty map, whose texts read as empty: a check that expects an empty text would also pass for
    // a missing row, so pair it with one that expects some text.
    static QVariantMap row(KeyedListModel *model, const QString &id)
    {
        const int at = model->indexOfKey(id);
        return at < 0 ? QVariantMap() : model->at(at);
    }

    // Listings "0", "1", ... named "Item 0", ..., the last one newest.
    void storeItems(int count)
    {
        for (int i = 0; i < count; ++i)
            f->storeListing(QString::number(i), QStringLiteral("Item %1").arg(i), [i](LocalListing &l) {
                // Listings written within the same instant could tie on their creation time.
                // Adding i seconds gives a strict order, so with 20 items "19" is the newest and
                // comes first.
                l.createdAt = QDateTime::currentDateTimeUtc().addSecs(i);
            });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init() { f = std::make_unique<InventoryFixture>(); }
    void cleanup()
    {
        // The suppliers test obtains this controller outside the fixture, so resetting the fixture
        // is not relied on to remove it. It goes first, while the store and services it was made
        // with still exist. Deleting a null pointer does nothing, which covers a null result from
        // find().
        delete Services::find<SuppliersController>();
        f.reset();
    }

    void cardsShowPriceStockBadgesAndCategoryPath()
    {
        LocalCategory food;
        food.id = "cat-1";
        food.businessId = "biz-1";
        food.name = "Food";
        food.slug = "food";
        food.createdAt = food.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.categories(), food));
        LocalSubcategory rice;
        rice.id = "sub-1";
        rice.businessId = "biz-1";
        rice.categoryId = "cat-1";
        rice.name = "Rice";
        rice.slug = "rice";
        rice.createdAt = rice.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.subcategories(), rice));
        f->storeListing("p", "Basmati", [](LocalListing &l) {
            l.sellingPrice = 250;
            l.totalQuantityBought = 10;
            l.totalSoldSoFar = 12;
            // Lower case on purpose: the badge must still read "Approved", whereas other tests
            // store "APPROVED".
            l.approvalStatus = "approved";
            l.brand = "Acme";
            l.model = "X1";
            l.categoryId = "cat-1";
            l.subcategoryId = "sub-1";
        });
        f->storeListing("s", "Haircut", [](LocalListing &l) {
            l.itemType = "SERVICE";
            // No status at all is a different case from a pending one, and must also show as
            // "Pending Review".
            l.approvalStatus = std::nullopt;
        });
        f->storeListing("r", "Fake Watch", [](LocalListing &l) {
            l.approvalStatus = "REJECTED";
            l.rejectionReason = "Counterfeit";
            l.subcategoryId = "sub-1"; // its category is unknown
        });
        auto *inventory = f->inventory();
        KeyedListModel *cards = inventory->cards()->filteredModel();
        // The cards are filled after the controller is created, so the count is polled. Once it
        // reaches 3, the rows can be read without waiting.
        QTRY_COMPARE(cards->count(), 3);

        const QVariantMap product = row(cards, "p");
        // Prices are held in hundredths of the currency unit: 250 is shown as 2.50.
        QCOMPARE(product["price_text"].toString(), QStringLiteral("$2.50"));
        // Stock is bought minus sold, 10 - 12 = -2. Overselling is shown as a negative number, not
        // cut off at zero.
        QCOMPARE(product["stock_text"].toString(), QStringLiteral("Stock: -2"));
        QCOMPARE(product["badge_label"].toString(), QStringLiteral("Approved"));
        QCOMPARE(product["detail_line"].toString(), QStringLiteral("Acme • X1 • Food > Rice"));
        const QVariantMap service = row(cards, "s");
        // A service has no stock, so its text is empty. The badge check that follows also proves
        // that the row was found.
        QCOMPARE(service["stock_text"].toString(), QString());
        QCOMPARE(service["badge_label"].toString(), QStringLiteral("Pending Review"));
        QCOMPARE(service["detail_line"].toString(), QStringLiteral("No Brand / Category"));
        const QVariantMap rejected = row(cards, "r");
        QCOMPARE(rejected["badge_label"].toString(), QStringLiteral("Rejected"));
        QVERIFY(rejected["has_rejection_reason"].toBool());
        // The stored subcategory names cat-1 as its parent, but the listing itself has no category
        // id. The path is built from the listing's own ids, so only "Rice" appears, with no "Food
        // >" in front.
        QCOMPARE(rejected["detail_line"].toString(), QStringLiteral("Rice"));

        // The business's currency, never a written-in sign.
        f->context.currency = "NGN";
        // Setting the field alone tells nobody; changed() announces it. The price is compared
        // straight afterwards without polling, so the cards must renew their texts before
        // changed() returns.
        f->context.changed();
        QCOMPARE(row(cards, "p")["price_text"].toString(), QStringLiteral("₦2.50"));
        // With no currency known the amount stands alone, with no fallback sign.
        f->context.currency = "";
        f->context.changed();
        QCOMPARE(row(cards, "p")["price_text"].toString(), QStringLiteral("2.50"));

        // The query is trimmed and matched without regard to case, and it reaches the brand:
        // "Acme" is found although the listing is named "Basmati". A query of blanks counts as no
        // search and brings back all three cards.
        inventory->cards()->setSearchQuery("  ACME ");
        QCOMPARE(cards->count(), 1);
        inventory->cards()->setSearchQuery("   ");
        QCOMPARE(cards->count(), 3);
    }

    void anEditElsewhereChangesItsOneRowInPlace()
    {
        storeItems(20);
        auto *inventory = f->inventory();
        KeyedListModel *cards = inventory->cards()->filteredModel();
        QTRY_COMPARE(cards->count(), 20);
        QCOMPARE(cards->at(0)["id"].toString(), QStringLiteral("19")); // newest first
        // Watches the model from here on and fails the test if its signals and its contents
        // disagree, for example when a row count changes without the matching signal.
        QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies are attached after the first fill, so they count only what the edit causes.
        QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(cards, &QAbstractItemModel::modelReset);
        QSignalSpy layout(cards, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);

        // Only the price is set in the companion, so the update changes that one column and the
        // listing keeps its place in the order.
        ListingsCompanion price;
        price.sellingPrice = 99900;
        syncAwait(f->repo().updateListing("7", price));
        // The write has finished by now, but the model hears of it later, so the new text is
        // polled for. 99900 hundredths give $999.00.
        QTRY_COMPARE(row(cards, "7")["price_text"].toString(), QStringLiteral("$999.00"));
        // Exactly one dataChanged and no reset, layout change or insert: a view keeps its scroll
        // position and selection. Newest first, "7" stands at row 19 - 7 = 12, and the signal must
        // name that row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), cards->indexOfKey("7"));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(inserted.size(), 0);
    }

    // An edit that takes a listing out of the search or brings it back, or
    // that decides whether it pays a commission, moves it between the lists;
    // the one-row path must not leave it where it was.
    void anEditMovesAListingBetweenListsWhenItMust()
    {
        storeItems(5);
        auto *inventory = f->inventory();
        KeyedListModel *cards = inventory->cards()->filteredModel();
        // A second list fed by the same listings. It holds those that pay a commission, and starts
        // empty here because none of the stored items qualifies.
        KeyedListModel *paying = inventory->salesRep()->affiliateListingsModel();
        QTRY_COMPARE(cards->count(), 5);
        QCOMPARE(paying->count(), 0);
        // Matches "Item 0" to "Item 4", so renaming one of them decides whether it stays in the
        // list.
        inventory->cards()->setSearchQuery("item");

        ListingsCompanion edit;
        edit.name = QStringLiteral("Gadget");
        syncAwait(f->repo().updateListing("2", edit));
        QTRY_COMPARE(cards->count(), 4);
        QCOMPARE(cards->indexOfKey("2"), -1);

        edit.name = QStringLiteral("Item again");
        syncAwait(f->repo().updateListing("2", edit));
        QTRY_COMPARE(cards->count(), 5);
        // The order is 4, 3, 2, 1, 0, so "2" belongs at index 2. Appending it at the end would
        // give index 4.
        QCOMPARE(cards->indexOfKey("2"), 2); // newest first, back in its place

        ListingsCompanion commission;
        // A commission needs an affiliate price below the selling price, and an approved listing,
        // so both fields are set in one edit. Setting the price alone would not be enough to bring
        // it into the list.
        commission.affiliatePrice = std::optional<double>(900.0);
        commission.approvalStatus = std::optional<QString>(QStringLiteral("APPROVED"));
        syncAwait(f->repo().updateListing("3", commission));
        QTRY_COMPARE(paying->count(), 1);
        // The listing stays in both lists this time and only its text changes. Comparing the two
        // price texts proves that the one-row path updates both models, not just the cards.
        commission.sellingPrice = 1500.0;
        syncAwait(f->repo().updateListing("3", commission));
        QTRY_VERIFY(row(cards, "3")["price_text"].toString().contains("15.00"));
        QCOMPARE(paying->at(0)["price_text"].toString(), row(cards, "3")["price_text"].toString());
        // An empty optional is a value to be written, not a field left out: it clears the stored
        // price, and the listing leaves the commission list.
        commission.affiliatePrice = std::optional<double>();
        syncAwait(f->repo().updateListing("3", commission));
        QTRY_COMPARE(paying->count(), 0);
    }

    void categoryDialogsCheckTheParentBeforeTheName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");
        QTest::newRow("blank category") << "category" << "" << "   " << "Error / Category name is required";
        // This row settles the order of the checks. Both fields are wrong, and the only notice
        // allowed is the one about the parent.
        QTest::newRow("neither parent nor name") << "subcategory" << "" << "" << "Error / Please select a parent category";
        QTest::newRow("no parent") << "subcategory" << "" << "Phones" << "Error / Please select a parent category";
        QTest::newRow("blank subcategory") << "subcategory" << "cat-1" << "  " << "Error / Subcategory name is required";
    }

    void categoryDialogsCheckTheParentBeforeTheName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        auto *inventory = f->inventory();
        // The whole list is compared below, so notices from setting up must go first. The
        // comparison then also rules out a second notice.
        f->notices.clear();
        QSignalSpy done(inventory->directory(), &CategoryDirectory::dialogDone);
        if (kind == "category")
            inventory->directory()->submitCategory({}, name);
        else
            inventory->directory()->submitSubcategory({}, parent, name);
        QCOMPARE(f->notices, QStringList{notice});
        // Something that must not happen can't be polled for. The short wait gives a submission
        // that went through by mistake time to close the dialog or to queue a change.
        QTest::qWait(50);
        QCOMPARE(done.size(), 0);
        QVERIFY(f->queue().isEmpty());
    }

    void namesAreTrimmedAndSluggedAndDeletesLeaveChildren()
    {
        auto *inventory = f->inventory();
        QSignalSpy done(inventory->directory(), &CategoryDirectory::dialogDone);
        inventory->directory()->submitCategory({}, "  Phones! ");
        // The spy is shared by both submissions, so its count runs on: 1 after the category and 2
        // after the subcategory.
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Category created successfully"));
        QCOMPARE(inventory->categories().size(), 1);
        const LocalCategory category = inventory->categories().first();
        QCOMPARE(category.name, QStringLiteral("Phones!"));
        // The name is trimmed before the slug is made. "  Phones! " becomes "Phones!", and the
        // mark turns into a dash, giving "phones-"; the outer blanks leave no dashes.
        QCOMPARE(category.slug, QStringLiteral("phones-"));

        inventory->directory()->submitSubcategory({}, category.id, "Smart Phones");
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(inventory->directory()->subcategoriesModel()->at(0)["parent_line"].toString(),
                 QStringLiteral("Category: Phones! • Slug: smart-phones"));

        inventory->directory()->confirmDeleteCategory(category.id);
        QTRY_COMPARE(f->lastNotice(), QStringLiteral("Deleted / Category deleted successfully"));
        QTRY_COMPARE(inventory->categories().size(), 0);
        // Deleting a category does not cascade. The subcategory stays, and since its parent can't
        // be found any more its line falls back to "General", with the slug unchanged.
        QCOMPARE(inventory->subcategories().size(), 1);
        QCOMPARE(inventory->directory()->subcategoriesModel()->at(0)["parent_line"].toString(),
                 QStringLiteral("Category: General • Slug: smart-phones"));
    }

    // A delete confirmed twice before the first has finished writes one
    // delete: the second press starts nothing while the first runs.
    void aDeletePressedTwiceDeletesOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("category") << QStringLiteral("categories");
        QTest::newRow("subcategory") << QStringLiteral("subcategories");
        QTest::newRow("supplier") << QStringLiteral("suppliers");
        QTest::newRow("listing") << QStringLiteral("listings");
    }
    void aDeletePressedTwiceDeletesOnce()
    {
        QFETCH(QString, table);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Holds the one call that differs between the tables, so the gate and the counting below
        // are shared by all four rows.
        std::function<void()> press;
        if (table == QLatin1String("categories")) {
            LocalCategory row;
            row.id = "x";
            row.businessId = "biz-1";
            row.name = "Food";
            row.slug = "food";
            row.createdAt = row.updatedAt = now;
            syncAwait(f->db.insertOrReplace(f->db.categories(), row));
            press = [this] { f->inventory()->directory()->confirmDeleteCategory("x"); };
        } else if (table == QLatin1String("subcategories")) {
            LocalSubcategory row;
            row.id = "x";
            row.businessId = "biz-1";
            row.categoryId = "cat-1";
            row.name = "Rice";
            row.slug = "rice";
            row.createdAt = row.updatedAt = now;
            syncAwait(f->db.insertOrReplace(f->db.subcategories(), row));
            press = [this] { f->inventory()->directory()->confirmDeleteSubcategory("x"); };
        } else if (table == QLatin1String("suppliers")) {
            LocalSupplier row;
            row.id = "x";
            row.businessId = "biz-1";
            row.name = "Cargo";
            row.createdAt = row.updatedAt = now;
            syncAwait(f->db.insertOrReplace(f->db.suppliers(), row));
            // Suppliers are deleted through a controller of their own, obtained at the first press
            // and found again at the second. cleanup() removes it.
            press = [] { SuppliersController::obtain()->confirmDelete("x"); };
        } else {
            f->storeListing("x", "Rice");
            press = [this] { f->inventory()->cards()->requestDelete("x"); };
        }
        f->inventory();
        // Reads the queue afresh at each call, as the polling check below needs. It counts only
        // deletes for the table under test, so other queued changes, such as the listing's own
        // creation, would not disturb the result.
        const auto deletes = [this, table] {
            int rows = 0;
            for (const LocalSyncQueueItem &row : f->queue())
                rows += row.targetTable == table && row.action == QLatin1String("DELETE") ? 1 : 0;
            return rows;
        };
        // The store's one writer is kept busy until both presses are in, so
        // the first delete is still running at the second: on a loaded
        // machine it could otherwise finish in between, and the second press
        // would then be a press of its own.
        QPromise<void> gate;
        // The future handed to the transaction completes only at finish(), so the transaction
        // stays open for as long as the test wants.
        gate.start();
        bool holding = false;
        QCoro::Task<> busy =
            f->db.transaction([open = gate.future(), &holding](storage::Transaction &) -> QCoro::Task<> {
                // Set from inside the transaction, so it proves that the writer is really taken
                // and not merely asked for. It is captured by reference, which is why the task is
                // awaited before the function ends.
                holding = true;
                co_await open;
            });
        QTRY_VERIFY(holding);
        press();
        press();
        // Lets the transaction end, and with it the first delete go ahead. Awaiting the task
        // before the count makes sure the writer has been released.
        gate.finish();
        syncAwait(std::move(busy));
        QTRY_COMPARE(deletes(), 1);
        // A count of one may be only the first of two, so the number is read again after a pause.
        QTest::qWait(100);
        QCOMPARE(deletes(), 1);
    }

    void globalCategoriesReplaceTheTreeOnlyOnSuccess_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("debug");
        QTest::newRow("success") << "success" << true << "";
        QTest::newRow("status error") << "error" << false << "";
        QTest::newRow("data not a list") << "object" << false << "Error fetching global categories: ";
        QTest::newRow("unsent") << "unsent" << false << "Error fetching global categories: ";
    }

    void globalCategoriesReplaceTheTreeOnlyOnSuccess()
    {
        QFETCH(QString, reply);
        QFETCH(bool, replaced);
        QFETCH(QString, debug);
        auto *inventory = f->inventory();
        // Stores a known tree first, so that a failed fetch can be told from one that emptied the
        // tree: "old" must still be there.
        syncAwait(f->repo().syncGlobalCategories(QJsonArray{QJsonObject{{"id", "old"}, {"name", "Old"}, {"slug", "old"},
                                                                        {"type", "BOTH"}, {"subcategories", QJsonArray()}}}));
        const QJsonArray tree{QJsonObject{{"id", "g1"}, {"name", "Phones"}, {"slug", "phones"}, {"type", "PRODUCT"},
                                          {"subcategories", QJsonArray{QJsonObject{{"id", "gs1"}, {"name", "Smart"}, {"slug", "smart"}}}}}};
        // The error reply carries the same valid tree as the success one, so its status alone must
        // keep it out. The "object" reply is the reverse: its status is good but its data is not a
        // list.
        if (reply == "unsent")
            QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        else
            f->backend.on("GET", "/marketplace/global-categories",
                          FakeReply::json(QJsonObject{{"status", reply == "error" ? "error" : "success"},
                                                      {"data", reply == "object" ? QJsonValue(QJsonObject()) : QJsonValue(tree)}}));
        // Must be registered before the fetch. It also makes the message compulsory, since Qt Test
        // fails a test whose expected message does not appear. The "status error" row expects
        // none.
        if (!debug.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^" + QRegularExpression::escape(debug)));
        syncAwait(inventory->fetchGlobalCategories());
        QTRY_VERIFY(!inventory->globalCategories().isEmpty());
        // The stored tree already satisfies the poll above, so a replacement gets a moment more to
        // arrive before the first id is read.
        QTest::qWait(50);
        QCOMPARE(inventory->globalCategories().first().id, replaced ? QStringLiteral("g1") : QStringLiteral("old"));
        if (replaced) {
            QCOMPARE(inventory->globalCategories().first().type, QStringLiteral("PRODUCT"));
            QTRY_COMPARE(inventory->globalSubcategories().size(), 1);
            // The nested entry in the reply carries no parent id; it is taken from the category
            // that contains it.
            QCOMPARE(inventory->globalSubcategories().first().globalCategoryId, QStringLiteral("g1"));
        }
    }

    void recalculation_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("pulls");
        QTest::newRow("success") << "success" << "Success / Stock metrics recalculated successfully." << true;
        QTest::newRow("refused with message") << "refused" << "Error / Not allowed" << false;
        QTest::newRow("refused without message") << "bare" << "Error / Failed to recalculate stock" << false;
        QTest::newRow("undecodable") << "html" << "Error / An error occurred while recalculating stock." << false;
        QTest::newRow("unsent") << "unsent" << "Error / An error occurred while recalculating stock." << false;
    }

    void recalculation()
    {
        QFETCH(QString, reply);
        QFETCH(QString, notice);
        QFETCH(bool, pulls);
        // The engine has to be there before the spy below is attached to it.
        f->registerEngine();
        auto *inventory = f->inventory();
        f->notices.clear();
        // Answered in all rows, not just the successful one, so that a pull started by mistake
        // would reach the backend and be counted.
        f->backend.on("GET", "/listings", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray()}}));
        if (reply == "success")
            f->backend.on("POST", "/inventory/recalculate", FakeReply::json(QJsonObject{{"status", "success"}}));
        else if (reply == "refused")
            f->backend.on("POST", "/inventory/recalculate",
                          FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Not allowed"}}, 403));
        else if (reply == "bare")
            f->backend.on("POST", "/inventory/recalculate", FakeReply::json(QJsonObject{{"status", "error"}}, 500));
        else if (reply == "html")
            f->backend.on("POST", "/inventory/recalculate", FakeReply::raw("<html>oops</html>", 200));
        else
            QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        // This reply has status 200 but is not JSON, so the failure shows up while decoding and
        // not in the status code.
        if (reply == "html")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to parse inventory reply"));
        QSignalSpy pulled(f->engine.get(), &SyncEngineService::pullFinished);
        inventory->requestRecalculation();
        // The loading flag must be up as soon as the call returns, before any reply can arrive.
        // Otherwise the poll on the next line could pass before the work had begun.
        QVERIFY(inventory->isLoading());
        QTRY_VERIFY(!inventory->isLoading());
        QCOMPARE(f->notices, QStringList{notice});
        // An unsent request leaves nothing in the backend's record to look at. In the other rows
        // the body must be an empty JSON object, not an empty body.
        if (reply != "unsent") {
            QCOMPARE(f->backend.requests("POST", "/inventory/recalculate").first().json(), QJsonValue(QJsonObject()));
            if (pulls) {
                QTRY_VERIFY(f->backend.count("GET", "/listings") > 0);
                // The pull must end before its store goes with the test.
                QTRY_VERIFY_WITH_TIMEOUT(pulled.size() > 0, 20000);
            }
            else
                QCOMPARE(f->backend.count("GET", "/listings"), 0);
        }
    }

    void pickedPicturesAreCopiedIntoTheMediaFolder()
    {
        auto *inventory = f->inventory();
        // Two dots and an upper-case suffix: only the part after the last dot is taken, with its
        // case kept.
        const QString picked = f->dir.path() + "/holiday.photo.JPG";
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg bytes");
        // QFile buffers what is written; closing it puts the bytes on disk before the picker's
        // path is read.
        file.close();
        f->platform.imagePicker.answer = picked;
        const auto copy = syncAwait(ListingMedia::pick(*inventory));
        QVERIFY(copy.has_value());
        QVERIFY(copy->startsWith(f->dir.path() + "/media/"));
        QVERIFY(copy->endsWith(".JPG"));
        QFile copied(*copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        // These bytes are no real picture despite the suffix, so they can't be encoded again and
        // must be copied unchanged.
        QCOMPARE(copied.readAll(), QByteArray("jpeg bytes"));
        QVERIFY(!ListingMedia::shownUrl(*copy).isEmpty());
        // Anything outside our own folder is never shown from disk.
        QVERIFY(ListingMedia::shownUrl(picked).isEmpty());

        // An empty answer stands for a cancelled pick and gives no value, rather than an empty
        // path.
        f->platform.imagePicker.answer.clear();
        QVERIFY(!syncAwait(ListingMedia::pick(*inventory)).has_value());

        // A real JPEG (here at quality 100) is stored at quality 80.
        QImage photo(400, 300, QImage::Format_RGB32);
        // Fills the picture with busy detail. A plain area would compress to nearly nothing at any
        // quality and hardly show the step from 100 to 80.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
        const QString camera = f->dir.path() + "/camera.jpeg";
        QVERIFY(photo.save(camera, "JPEG", 100));
        f->platform.imagePicker.answer = camera;
        const auto stored = syncAwait(ListingMedia::pick(*inventory));
        QVERIFY(stored.has_value());
        QFile storedFile(*stored);
        QVERIFY(storedFile.open(QIODevice::ReadOnly));
        const QByteArray storedBytes = storedFile.readAll();
        QByteArray at80;
        QBuffer buffer(&at80);
        buffer.open(QIODevice::WriteOnly);
        // Encodes the saved file, not the picture in memory: JPEG loses detail even at quality
        // 100, so starting from photo would give other bytes and the exact comparison would fail.
        QVERIFY(QImage(camera).save(&buffer, "JPEG", 80));
        QCOMPARE(storedBytes, at80);
        QVERIFY(storedBytes.size() < QFileInfo(camera).size());
        QCOMPARE(QImage::fromData(storedBytes).size(), QSize(400, 300));
        // A PNG is kept as it came.
        QCOMPARE(ListingMedia::pickedCopy("png bytes", "png"), QByteArray("png bytes"));
    }

    void salesRepCatalogueShowsCommissionListingsAndSharesLinks()
    {
        f->context.role = "SALES_REP";
        f->context.subdomain = "greenleaf";
        f->context.currency = "USD";
        f->storeListing("a", "Rice", [](LocalListing &l) {
            l.sellingPrice = 500000;
            l.affiliatePrice = 450000;
            l.description = "Long grain";
            l.approvalStatus = QStringLiteral("APPROVED");
        });
        // Selling at the affiliate price leaves a commission of 0, which is no offer.
        f->storeListing("b", "Beans", [](LocalListing &l) { l.affiliatePrice = 1000; }); // equal to selling
        f->storeListing("c", "Oil", [](LocalListing &l) { l.affiliatePrice = std::nullopt; });
        // A commission on what a buyer cannot order is no offer: pending,
        // rejected, private and deleted listings are left out.
        const auto paying = [](const char *status, bool shown, bool deleted) {
            // Captures by value because this function is called after the outer one has returned
            // and its parameters are gone. Each listing made with it fails on one point only, so
            // each exclusion is tested alone.
            return [=](LocalListing &l) {
                l.affiliatePrice = 500;
                l.approvalStatus = QString::fromLatin1(status);
                l.isPublic = shown;
                if (deleted)
                    l.deletedAt = QDateTime::currentDateTimeUtc();
            };
        };
        f->storeListing("pending", "Yam", paying("PENDING", true, false));
        f->storeListing("rejected", "Salt", paying("REJECTED", true, false));
        f->storeListing("private", "Palm oil", paying("APPROVED", false, false));
        f->storeListing("deleted", "Garri", paying("APPROVED", true, true));
        auto *inventory = f->inventory();
        QVERIFY(inventory->showsSalesRepCatalogue());
        QTRY_COMPARE(inventory->salesRep()->affiliateListingsModel()->count(), 1);
        // The commission is the selling price minus the affiliate price: 500000 - 450000 = 50000,
        // shown as $500.00.
        QCOMPARE(row(inventory->salesRep()->affiliateListingsModel(), "a")["commission_text"].toString(),
                 QStringLiteral("$500.00"));

        // Without a code yet, REP-DEFAULT; fixed for the built catalogue.
        inventory->salesRep()->fixReferralCode();
        f->context.affiliate = "REP-LATE";
        f->context.changed();
        QCOMPARE(inventory->salesRep()->referralCode(), QStringLiteral("REP-DEFAULT"));

        const QString domain = AppConfig::storefrontDomain();
        const QString link = "https://greenleaf." + domain + "/p/a?ref=REP-DEFAULT";
        inventory->salesRep()->copyProductLink("a");
        QCOMPARE(f->platform.clipboard.contents, link);
        QCOMPARE(f->lastNotice(), QStringLiteral("Copied / Referral link copied to clipboard!"));

        const QVariantMap detail = inventory->salesRep()->affiliateDetail("a");
        // The caption is meant for buyers, so it gives the selling price of $5,000.00 and says
        // nothing of the affiliate price or the commission.
        QCOMPARE(detail["long_caption"].toString(),
                 "🔥 EXCLUSIVE DEAL: Rice!\n\n💰 Price: $5,000.00\n\nLong grain\n\n👉 Buy directly using my official "
                 "referral link:\n" + link);
        QStringList earnings;
        for (const QVariant &e : detail["earnings"].toList())
            earnings << e.toMap()["amount"].toString();
        // The $500.00 commission times 1, 5, 10 and 20.
        QCOMPARE(earnings, (QStringList{"$500.00", "$2,500.00", "$5,000.00", "$10,000.00"}));
        // The service address may end in a slash; one is cut off so that the joined path does not
        // contain two. The link is percent-encoded whole, so that its own "?" and "=" stay part of
        // the data value.
        QCOMPARE(inventory->salesRep()->qrImageUrl(link),
                 AppConfig::qrServiceUrl().chopped(AppConfig::qrServiceUrl().endsWith('/') ? 1 : 0)
                     + "/v1/create-qr-code/?size=300x300&data=" + QString::fromLatin1(QUrl::toPercentEncoding(link)));

        // The messaging app opens when it can; otherwise the caption is copied.
        inventory->salesRep()->shareOnWhatsApp("a");
        QTRY_COMPARE(f->platform.urlLauncher.launched.size(), 1);
        // %F0%9F%94%A5 is the UTF-8 form of 🔥, the first character of the caption, so the shared
        // text starts where the caption does.
        QVERIFY(f->platform.urlLauncher.launched[0].toString(QUrl::FullyEncoded).contains("/?text=%F0%9F%94%A5"));
        f->platform.urlLauncher.succeeds = false;
        // The product link copied earlier is still in the clipboard. Clearing it shows that the
        // caption comes from this call.
        f->platform.clipboard.contents.clear();
        inventory->salesRep()->shareOnWhatsApp("a");
        QTRY_COMPARE(f->lastNotice(), QStringLiteral("Copied / Ad caption copied for WhatsApp!"));
        QCOMPARE(f->platform.clipboard.contents, detail["long_caption"].toString());

        // The role is matched with regard to case, and is read when asked, so no changed() is
        // needed for this check.
        f->context.role = "sales_rep";
        QVERIFY(!inventory->showsSalesRepCatalogue());
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its generated moc code included in
// that same file, after the class, as done below.
TRADVALE_TEST_MAIN(InventoryTest)
#include "tst_inventory.moc"
