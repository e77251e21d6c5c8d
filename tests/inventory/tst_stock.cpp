/*
 * Drives the restock form, the restock history and the supplier list on a local store and checks
 * the notices, the stored rows and the queued payloads. A test seeds rows for business biz-1,
 * opens a form through the navigator, fills it by property name and calls confirm, or calls a list
 * controller directly. The controllers answer asynchronously, so checks on their results poll with
 * the QTRY macros, while the seeding writes are awaited before a screen has to show them. Amounts
 * are stored on listings in minor units, but shown, typed and queued in major ones.
 */
#include "InventoryFixture.h"

#include "inventory/InventoryRouteNames.h"
#include "inventory/RestockFormController.h"
#include "inventory/RestockHistoryController.h"
#include "inventory/SuppliersController.h"
#include "ui/Navigator.h"

#include <QSignalSpy>
#include <QTest>

// Suppliers, restocks and their history: the checks in order, what is
// recorded and queued, and the lists that follow the store.
class StockTest : public QObject
{
    Q_OBJECT

private:
    // Built in init and dropped in cleanup, which Qt Test runs around each test function and each
    // data row, so rows, notices and queue entries are not shared between them.
    std::unique_ptr<InventoryFixture> f;

    // Writes the row straight into the table, which puts nothing in the queue; the tests that
    // count queue entries rely on that. An empty phone or email is stored as null, not as an empty
    // string.
    void storeSupplier(const QString &id, const QString &name, const QString &phone = {}, const QString &email = {})
    {
        LocalSupplier s;
        s.id = id;
        s.businessId = "biz-1";
        s.name = name;
        s.phone = phone.isEmpty() ? std::nullopt : std::optional(phone);
        s.email = email.isEmpty() ? std::nullopt : std::optional(email);
        s.createdAt = s.updatedAt = QDateTime::currentDateTimeUtc();
        // Waits for the write, so the row is there before a controller is opened on it.
        syncAwait(f->db.insertOrReplace(f->db.suppliers(), s));
    }

    // Same direct write as for suppliers: awaited, and without a queue entry.
    void storeLocation(const QString &id, const QString &name)
    {
        LocalLocation l;
        l.id = id;
        l.businessId = "biz-1";
        l.name = name;
        l.createdAt = l.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.locations(), l));
    }

    // Opens the form for a supplier id and hands back its controller once the listings have
    // arrived. The wait ends after 5 s whatever the outcome, so a caller has to store at least one
    // listing of the active business first.
    RestockFormController *openRestock(const QString &supplier)
    {
        // The id travels as a route argument and need not match a stored supplier; one test passes
        // an unknown one.
        Navigator::instance().push(QLatin1String(InventoryRoutes::restockForm), QVariantMap{{"supplier_id", supplier}});
        auto *form = qobject_cast<RestockFormController *>(Navigator::instance().currentController());
        (void)QTest::qWaitFor([form] { return !form->listingItems().isEmpty(); }, 5000);
        return form;
    }

private Q_SLOTS:
    // The history controller pushed here is also the one that the history tests pick up from the
    // navigator, so they read it before they push anything else.
    void init()
    {
        f = std::make_unique<InventoryFixture>();
        // Something to stay on when a form closes.
        Navigator::instance().push(QLatin1String(InventoryRoutes::restockHistory));
    }
    void cleanup() { f.reset(); }

    // Each row gives the form one kind of bad input and names the notice expected for it, which
    // tells the checks apart. An empty listing means that nothing is selected.
    void restockChecksInOrder_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unitCost");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty quantity") << "costly" << "" << "5" << "Error / Please fill in all required fields.";
        QTest::newRow("no item") << "" << "5" << "5" << "Error / Please fill in all required fields.";
        // Spaces count as filled in, so this passes the required-fields check and fails as a
        // number; only a truly empty quantity gets the other notice.
        QTest::newRow("blank quantity") << "costly" << "   " << "5" << "Error / Quantity must be greater than zero.";
        // A fraction is refused, not cut down to 5.
        QTest::newRow("fraction") << "costly" << "5.5" << "5" << "Error / Quantity must be greater than zero.";
        QTest::newRow("text") << "costly" << "abc" << "5" << "Error / Quantity must be greater than zero.";
        QTest::newRow("zero") << "costly" << "0" << "5" << "Error / Quantity must be greater than zero.";
        // This listing has no cost of its own, so an empty field has nothing to fall back on.
        QTest::newRow("no cost anywhere") << "plain" << "5" << "" << "Error / Unit Cost Price is required for restocking.";
        QTest::newRow("negative cost, negative listing cost") << "negative" << "5" << "-5"
                                                              << "Error / Unit Cost Price is required for restocking.";
        // Only an empty cost takes the listing's own; a typed one is read
        // exactly or refused.
        QTest::newRow("negative cost") << "costly" << "5" << "-5" << "Error / Unit Cost Price is required for restocking.";
        // The comma is not skipped as a thousands separator: 45,000 is refused, not read as 45000.
        QTest::newRow("grouped digits") << "costly" << "5" << "45,000" << "Error / Unit Cost Price is required for restocking.";
        // Qt's number parsing accepts nan and inf as doubles, so a successful parse alone is not
        // enough to take a cost.
        QTest::newRow("nan") << "costly" << "5" << "nan" << "Error / Unit Cost Price is required for restocking.";
        QTest::newRow("inf") << "costly" << "5" << "inf" << "Error / Unit Cost Price is required for restocking.";
        // A finite number, yet far too large for a 64-bit count of minor units.
        QTest::newRow("cost beyond any amount") << "costly" << "5" << "1e300" << "Error / Unit Cost Price is required for restocking.";
        // The largest qint64 still parses as a whole number, so it is the upper bound that stops
        // it; added to a stored counter above zero it would overflow.
        QTest::newRow("quantity beyond the bound") << "costly" << "9223372036854775807" << "5"
                                                   << "Error / Quantity must be at most 1,000,000,000.";
        // One more than the limit, which pins the bound at exactly 1,000,000,000.
        QTest::newRow("quantity just beyond the bound") << "costly" << "1000000001" << "5"
                                                        << "Error / Quantity must be at most 1,000,000,000.";
    }

    // Runs one row against three listings that differ in their own cost, then checks that a
    // refusal leaves no trace.
    void restockChecksInOrder()
    {
        QFETCH(QString, listing);
        QFETCH(QString, quantity);
        QFETCH(QString, unitCost);
        QFETCH(QString, notice);
        storeSupplier("sup-1", "Agro Ltd");
        // 4500000 minor units are 45,000.00, a cost the form could use; the next two listings have
        // none and a negative one.
        f->storeListing("costly", "Rice", [](LocalListing &l) { l.costPrice = 4500000; });
        f->storeListing("plain", "Beans", [](LocalListing &l) { l.costPrice = std::nullopt; });
        f->storeListing("negative", "Oil", [](LocalListing &l) { l.costPrice = -100; });
        auto *form = openRestock("sup-1");
        if (!listing.isEmpty())
            form->selectListing(listing);
        // The texts are set after the selection because selecting a listing fills an empty unit
        // cost. Set earlier, an empty cost would be replaced by the listing's before confirm ran.
        form->setProperty("quantityText", quantity);
        form->setProperty("unitCostText", unitCost);
        // Cleared just before confirm, so the comparison covers this press alone.
        f->notices.clear();
        form->confirm();
        // The whole list is compared, so exactly one notice may appear: the first failed check
        // ends the attempt.
        QTRY_COMPARE(f->notices, QStringList{notice});
        QVERIFY(!form->isSubmitting());
        // A refused restock queues nothing, and the form stays open for a correction.
        QVERIFY(f->queue().isEmpty());
        QCOMPARE(Navigator::instance().currentController(), form);
    }

    // Follows one restock from the defaults of the form to the queued payload, with a competing
    // write and a double press on the way.
    void restockRecordsOnceAndAddsToTheStoredCounter()
    {
        storeSupplier("sup-1", "Agro Ltd");
        // Zaria is stored before Abuja, so taking the first stored row would give L2 where L1 is
        // expected.
        storeLocation("L2", "Zaria");
        storeLocation("L1", "Abuja");
        // 30 bought less 5 sold gives the 25 units in the subtitle, and the spaces around the
        // model are trimmed in the label.
        f->storeListing("a", "Rice", [](LocalListing &l) {
            l.costPrice = 4500000;
            l.totalQuantityBought = 30;
            l.totalSoldSoFar = 5;
            l.model = " 5kg ";
        });
        f->storeListing("b", "Beans", [](LocalListing &l) { l.costPrice = 45050; });
        auto *form = openRestock("sup-1");
        QTRY_COMPARE(form->selectedLocationId(), QStringLiteral("L1")); // the first by name
        // Beans stands before Rice in the list although Rice was stored first, so Rice is the last
        // item.
        const QVariantMap rice = form->listingItems().last().toMap();
        QCOMPARE(rice["name"].toString(), QStringLiteral("Rice — Model: 5kg"));
        QCOMPARE(rice["subtitle"].toString(), QStringLiteral("In Stock: 25 units | Cost: $45,000.00"));

        form->selectListing("a");
        // The empty field takes the listing's cost in major units without grouping: 4500000 / 100
        // = 45000.
        QCOMPARE(form->property("unitCostText").toString(), QStringLiteral("45000"));
        form->selectListing("b"); // a unit cost already there stays
        QCOMPARE(form->property("unitCostText").toString(), QStringLiteral("45000"));
        // Cleared only after the selection, so the field is still empty at confirm and the cost
        // has to come from the listing.
        form->selectListing("a");
        form->setProperty("unitCostText", "");
        form->setProperty("quantityText", "10");
        // Notes of nothing but spaces count as none; the payload is checked for the missing key
        // below.
        form->setProperty("notesText", "  ");

        // A pull rewrites the row between the form's read and the restock: the
        // increment lands on the stored figure, not on the one the form saw.
        ListingsCompanion pulled;
        // Only the field set here is written. The listing keeps its cost, which the restock still
        // needs.
        pulled.totalQuantityBought = 40;
        // Held without waiting, so that both confirm calls are made before the test waits for the
        // pull to finish.
        auto pull = f->db.update(f->db.listings(), pulled, f->db.listings().id == QStringLiteral("a"));
        form->confirm();
        form->confirm(); // a double press while it runs
        syncAwait(std::move(pull));
        QTRY_COMPARE(f->lastNotice(), QStringLiteral("Restock Successful / Inventory has been updated."));
        QVERIFY(Navigator::instance().currentController() != form);
        // 40 from the pull plus 10 is 50. Counting from the 30 that the form read would give 40,
        // and recording both presses would give 60.
        QCOMPARE(f->listing("a")->totalQuantityBought, qint64(50));

        // The ledger entry is the only thing queued; the changed counter of the listing adds no
        // entry of its own.
        const auto queue = f->queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].targetTable, QStringLiteral("inventory_ledger"));
        const QJsonObject payload = f->payloadOf(queue[0]);
        QCOMPARE(payload["location_id"].toString(), QStringLiteral("L1"));
        QCOMPARE(payload["supplier_id"].toString(), QStringLiteral("sup-1"));
        QCOMPARE(payload["unit_cost_price"].toDouble(), 45000.0); // the listing's, in major units
        QCOMPARE(payload["quantity"].toInt(), 10);
        QCOMPARE(payload["type"].toString(), QStringLiteral("RESTOCK"));
        // The key is left out altogether, not sent as null.
        QVERIFY(!payload.contains("notes"));
    }

    // The receiving branch's quantity moves with the restock, so the shown
    // stock (the branches' sum) follows it.
    void aRestockMovesTheReceivingBranch()
    {
        storeSupplier("sup-1", "Agro Ltd");
        storeLocation("L1", "Abuja");
        // The 3 units in the subtitle come from this branch entry. The cost of 100 minor units is
        // 1.00.
        f->storeListing("a", "Rice", [](LocalListing &l) {
            l.costPrice = 100;
            l.storeStocks = R"([{"location_id":"L1","quantity":3,"is_available":true}])";
        });
        auto *form = openRestock("sup-1");
        QTRY_COMPARE(form->selectedLocationId(), QStringLiteral("L1"));
        QTRY_COMPARE(form->listingItems().size(), 1);
        QVERIFY(form->listingItems().first().toMap()["subtitle"].toString().startsWith("In Stock: 3 units"));
        form->selectListing("a");
        form->setProperty("quantityText", "10");
        form->confirm();
        // Once the entry is in the queue the listing is read without further polling, so the
        // branch quantity must already be stored by then.
        QTRY_COMPARE(f->queue().size(), 1);
        const QJsonArray stocks = QJsonDocument::fromJson(f->listing("a")->storeStocks->toUtf8()).array();
        // 3 + 10 = 13, and the other fields of the branch entry are kept as they were.
        QCOMPARE(stocks, (QJsonArray{QJsonObject{{"location_id", "L1"}, {"quantity", 13}, {"is_available", true}}}));
        QCOMPARE(f->payloadOf(f->queue()[0])["unit_cost_price"].toDouble(), 1.0);
    }

    // With no branch stored the form has no location to choose, and the restock still goes
    // through.
    void aBusinessWithoutBranchesQueuesNoLocation()
    {
        storeSupplier("sup-1", "Agro Ltd");
        f->storeListing("a", "Rice", [](LocalListing &l) { l.costPrice = 100; });
        // This id belongs to no stored supplier; the form accepts it and the payload carries it
        // unchanged.
        auto *form = openRestock("unknown-supplier");
        QVERIFY(form->locationItems().isEmpty());
        form->selectListing("a");
        form->setProperty("quantityText", "3");
        // Selecting the listing filled in its cost of 1; the typed 0 replaces it and is not
        // treated as a missing cost.
        form->setProperty("unitCostText", "0"); // a typed 0 is a cost of 0
        form->confirm();
        QTRY_COMPARE(f->queue().size(), 1);
        const QJsonObject payload = f->payloadOf(f->queue()[0]);
        QVERIFY(!payload.contains("location_id"));
        QCOMPARE(payload["supplier_id"].toString(), QStringLiteral("unknown-supplier"));
        QCOMPARE(payload["unit_cost_price"].toDouble(), 0.0);
    }

    // Checks which ledger entries become history rows, the texts used when a related row or value
    // is missing, the supplier filter, and the arrival of a new entry.
    void historyShowsRestocksWithFallbacksAndFollowsTheStore()
    {
        // Set before the amounts are read, which are expected with the naira sign.
        f->context.currency = "NGN";
        storeSupplier("sup-1", "Agro Ltd");
        storeSupplier("sup-2", "Idle Co");
        f->storeListing("a", "Rice");
        // The entry refers to this row by its id, and the name shown comes from userName.
        LocalStaff clerk;
        clerk.id = "staff-1";
        clerk.userId = "u-2";
        clerk.businessId = "biz-1";
        clerk.role = "INVENTORY_MANAGER";
        clerk.permissions = "[]";
        clerk.userName = "Ada";
        clerk.createdAt = clerk.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.staff(), clerk));
        // Builds one ledger entry. The id "old" also decides the gaps: it gets a note but no cost,
        // while other ids get a cost of 45000 and no note.
        const auto entry = [](const QString &id, const QString &listing, std::optional<QString> supplier,
                              std::optional<QString> staff, const QString &type, const QString &business, int minutes) {
            LocalInventoryLedger e;
            e.id = id;
            e.businessId = business;
            e.listingId = listing;
            e.supplierId = supplier;
            e.staffId = staff;
            e.quantityDelta = 10;
            e.unitCostPrice = id == "old" ? std::nullopt : std::optional(45000.0);
            e.type = type;
            e.notes = id == "old" ? std::optional<QString>("PO-1") : std::nullopt;
            // A date far in the past, so an entry recorded during the test is newer than all of
            // these.
            e.createdAt = QDateTime(QDate(2001, 3, 4), QTime(15, 7)).addSecs(minutes * 60);
            return e;
        };
        // Two of the four entries may show. "adj" has another type and "other" another business;
        // both are the latest in time, so a missing filter would put them at the top.
        syncAwait(f->db.insertOrReplace(f->db.inventoryLedger(), entry("old", "gone", "gone-sup", std::nullopt, "RESTOCK", "biz-1", 0)));
        syncAwait(f->db.insertOrReplace(f->db.inventoryLedger(), entry("new", "a", "sup-1", "staff-1", "RESTOCK", "biz-1", 5)));
        syncAwait(f->db.insertOrReplace(f->db.inventoryLedger(), entry("adj", "a", std::nullopt, std::nullopt, "ADJUSTMENT", "biz-1", 9)));
        syncAwait(f->db.insertOrReplace(f->db.inventoryLedger(), entry("other", "a", "sup-1", std::nullopt, "RESTOCK", "biz-2", 9)));

        auto *history = qobject_cast<RestockHistoryController *>(Navigator::instance().currentController());
        QVERIFY(history);
        KeyedListModel *events = history->filteredModel();
        QTRY_COMPARE(events->count(), 2);
        // Newest first: "new" is five minutes later than "old".
        QCOMPARE(events->at(0)["id"].toString(), QStringLiteral("new"));
        QCOMPARE(events->at(0)["staffName"].toString(), QStringLiteral("Ada"));
        QCOMPARE(events->at(0)["unit_cost_text"].toString(), QStringLiteral("₦45,000.00"));
        // 10 units at 45,000.00 each make 450,000.00.
        QCOMPARE(events->at(0)["total_text"].toString(), QStringLiteral("₦450,000.00"));
        QCOMPARE(events->at(1)["itemName"].toString(), QStringLiteral("Unknown Item"));
        QCOMPARE(events->at(1)["supplierName"].toString(), QStringLiteral("Unknown Supplier"));
        QCOMPARE(events->at(1)["staffName"].toString(), QStringLiteral("Admin"));
        // A missing cost is shown as zero, not left blank.
        QCOMPARE(events->at(1)["unit_cost_text"].toString(), QStringLiteral("₦0.00"));
        QCOMPARE(events->at(1)["notes"].toString(), QStringLiteral("PO-1"));
        QCOMPARE(RestockHistoryController::dateText(QDateTime(QDate(2026, 3, 4), QTime(15, 7))),
                 QStringLiteral("Mar 4, 2026 • 3:07 PM"));
        // The two stored suppliers plus the leading "All Suppliers"; the unknown supplier of the
        // old entry gets no option.
        QTRY_COMPARE(history->supplierOptions().size(), 3);
        QCOMPARE(history->supplierOptions()[0].toMap()["name"].toString(), QStringLiteral("All Suppliers"));

        // The filter works on rows already loaded, so the count is checked at once without
        // polling.
        history->setSupplierFilter("sup-1");
        QCOMPARE(events->count(), 1); // the unknown supplier's restock only under "All Suppliers"
        history->setSupplierFilter("sup-2");
        QCOMPARE(events->count(), 0);
        history->setSupplierFilter("ALL");

        // A restock recorded while the screen is open shows at the top at once.
        QSignalSpy inserted(events, &QAbstractItemModel::rowsInserted);
        // Supplier, staff and cost stay unset, so the new row shows the fallback name "Admin".
        InventoryLedgerCompanion fresh;
        fresh.businessId = "biz-1";
        fresh.listingId = "a";
        fresh.quantityDelta = 1;
        fresh.type = LedgerType::restock;
        syncAwait(f->repo().createLedgerEntry(fresh));
        QTRY_COMPARE(events->count(), 3);
        QCOMPARE(events->at(0)["staffName"].toString(), QStringLiteral("Admin"));
        // The spy was made after the filter changes, so it counts this arrival alone. A single
        // rowsInserted means that the row was added to the model; a reset would not emit that
        // signal.
        QCOMPARE(inserted.size(), 1);
    }

    // A switch to another business while the restock screens are open: each
    // shows that business's rows and keeps nothing chosen of the last one.
    void theRestockScreensFollowABusinessSwitch()
    {
        // biz-1 gets a supplier, a branch and a listing, biz-2 only a listing and a restock, so
        // anything left over from biz-1 is easy to tell.
        storeSupplier("sup-1", "Agro Ltd");
        storeLocation("L1", "Lekki");
        f->storeListing("a", "Rice", [](LocalListing &l) { l.costPrice = 4500; });
        f->storeListing("b", "Maize", [](LocalListing &l) { l.businessId = "biz-2"; });
        LocalInventoryLedger restock;
        restock.id = "r-2";
        restock.businessId = "biz-2";
        restock.listingId = "b";
        restock.quantityDelta = 3;
        restock.type = LedgerType::restock;
        restock.createdAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.inventoryLedger(), restock));
        // Taken before the form is pushed, since the form then becomes the current controller. The
        // history stays alive beneath it.
        auto *history = qobject_cast<RestockHistoryController *>(Navigator::instance().currentController());
        RestockFormController *form = openRestock("sup-1");
        form->selectListing("a");
        QTRY_COMPARE(form->selectedLocationId(), QStringLiteral("L1"));
        QVERIFY(!form->property("unitCostText").toString().isEmpty());
        // The stored restock belongs to biz-2 and must not show while biz-1 is active.
        QCOMPARE(history->filteredModel()->count(), 0);

        // The switch is nothing but a new token with another business_id for the same user;
        // neither screen is told about it by the test.
        SessionManager::setAuth(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-2"}}));
        QTRY_COMPARE(form->listingItems().size(), 1);
        QCOMPARE(form->listingItems().first().toMap().value("value").toString(), QStringLiteral("b"));
        QVERIFY(form->supplierItems().isEmpty());
        QVERIFY(form->locationItems().isEmpty());
        // The choices go too, along with the unit cost that came from listing "a": kept, it could
        // be recorded against a listing of biz-2.
        QVERIFY(form->selectedListingId().isEmpty());
        QVERIFY(form->selectedSupplierId().isEmpty());
        QVERIFY(form->selectedLocationId().isEmpty());
        QVERIFY(form->property("unitCostText").toString().isEmpty());
        QTRY_COMPARE(history->filteredModel()->count(), 1);
        QCOMPARE(history->filteredModel()->at(0)["id"].toString(), QStringLiteral("r-2"));
    }

    // Takes a supplier list through searching, adding, editing and deleting, and checks that blank
    // optional fields become null in the store and in the queue.
    void suppliersFilterAndStoreBlanksAsNull()
    {
        storeSupplier("s1", "Agro Ltd", "0803", "sales@agro.ng");
        // The empty strings are stored as null, which the list shows as "No phone" and "N/A".
        storeSupplier("s2", "Bright Foods", "", "");
        auto *suppliers = SuppliersController::obtain();
        // The counts below are compared directly, so loading has to be over first.
        QTRY_VERIFY(!suppliers->isLoading());
        KeyedListModel *list = suppliers->filteredModel();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->at(1)["phone_line"].toString(), QStringLiteral("No phone"));
        QCOMPARE(list->at(1)["email_line"].toString(), QStringLiteral("N/A"));
        // A search matches name, phone or e-mail without regard to case. Three spaces filter
        // nothing and keep both rows.
        const QList<QPair<QString, int>> searches{{"AGRO", 1}, {"0803", 1}, {"SALES@", 1}, {"   ", 2}, {"Lagos", 0}};
        for (const auto &[query, count] : searches) {
            suppliers->setSearchQuery(query);
            QCOMPARE(list->count(), count);
        }
        suppliers->setSearchQuery("");

        // A blank name is refused at once: the call returns false and the notice is already there.
        QVERIFY(!suppliers->submitAdd("   ", "", "", ""));
        QCOMPARE(f->lastNotice(), QStringLiteral("Error / Supplier name is required"));
        // Connected before the call, so the signal cannot be missed.
        QSignalSpy added(suppliers, &SuppliersController::addDone);
        QVERIFY(suppliers->submitAdd(" Cargo ", "  ", "c@x.io", ""));
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Supplier added successfully"));
        QTRY_COMPARE(list->count(), 3);
        const QJsonObject insert = f->payloadOf(f->queue().last());
        // A missing key would read as undefined, which differs from null, so this also proves that
        // the key is in the payload.
        QCOMPARE(insert["phone"], QJsonValue(QJsonValue::Null));
        QCOMPARE(insert["name"].toString(), QStringLiteral("Cargo"));

        // Clearing the e-mail stores none and queues it as null.
        QVERIFY(suppliers->submitEdit("s1", "Agro Ltd", "0803", "  ", ""));
        QTRY_COMPARE(f->lastNotice(), QStringLiteral("Success / Supplier updated successfully"));
        // Read from the table itself, so the check does not depend on what the list shows.
        const auto &t = f->db.suppliers();
        QVERIFY(!syncAwait(f->db.getFirst(t.select().where(t.id == QStringLiteral("s1"))))->email.has_value());
        const QJsonObject update = f->payloadOf(f->queue().last());
        QCOMPARE(f->queue().last().action, QStringLiteral("UPDATE"));
        QCOMPARE(update["email"], QJsonValue(QJsonValue::Null));

        suppliers->confirmDelete("s2");
        QTRY_COMPARE(f->lastNotice(), QStringLiteral("Deleted / Supplier has been deleted"));
        // Three suppliers after the addition, less s2.
        QTRY_COMPARE(list->count(), 2);
        // Deleted here while the fixture still exists; cleanup drops the fixture only after the
        // test returns.
        delete suppliers;
    }
};

TRADVALE_TEST_MAIN(StockTest)
#include "tst_stock.moc"
