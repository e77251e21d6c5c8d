/*
 * Runs the listing editor as a user would, against a scripted backend and a local database, and
 * checks what it shows, stores and queues. A test usually scripts the replies and stores a listing
 * first, then opens the editor through the navigator, changes it, saves, and reads the database
 * row and the queued payload back. That order matters: opening waits for the branch rows, so
 * replies set later come too late for them. The fixture is the state the tests share, and it is
 * rebuilt around each test. Work that ends later is awaited with syncAwait or the QTRY macros,
 * which keep the event loop running.
 */
#include "InventoryFixture.h"

#include "core/KeyedListModel.h"
#include "inventory/InventoryRouteNames.h"
#include "inventory/ListingCards.h"
#include "inventory/ListingFormController.h"
#include "inventory/ListingMedia.h"
#include "ui/Navigator.h"

#include <QSignalSpy>
#include <QTest>

// The listing editor: branch rows and their stock, the save rules and what
// reaches the store and the queue, pictures, and the stock adjustment.
class ListingFormTest : public QObject
{
    Q_OBJECT

private:
    // Built in init() and destroyed in cleanup(), so listings, queue rows and scripted replies
    // never carry over from one test or data row to the next.
    std::unique_ptr<InventoryFixture> f;

    // Builds one location in the shape the backend sends; the address is derived from the name, so
    // "Lekki" gets "Lekki Road".
    static QJsonObject branch(const QString &id, const QString &name, bool primary)
    {
        return {{"id", id}, {"name", name}, {"formatted_address", name + " Road"}, {"is_primary", primary}};
    }
    // Scripts a successful GET /locations. Call it before open(), which loads the branches; an
    // empty array is still a success, just one without branches.
    void serveBranches(const QJsonArray &branches)
    {
        f->backend.on("GET", "/locations", FakeReply::json(QJsonObject{{"status", "success"}, {"data", branches}}));
    }

    // Opens the editor (for a stored listing when an id is given) and waits
    // for its branch rows.
    ListingFormController *open(const QString &listingId = {})
    {
        // Called for its effect: the wait below looks InventoryController up through Services.
        f->inventory();
        // The stored listing reaches the controller asynchronously, so the editor is opened only
        // once it can be found by id. A timeout is not reported here; it shows up in the caller's
        // comparisons.
        if (!listingId.isEmpty())
            (void)QTest::qWaitFor([&] { return Services::find<InventoryController>()->listingById(listingId).has_value(); });
        // An invalid QVariant as argument opens an empty editor for a new listing; the map with
        // listing_id opens a stored one.
        Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm),
                                   listingId.isEmpty() ? QVariant() : QVariant(QVariantMap{{"listing_id", listingId}}));
        // Null when the navigator's current page is not the editor, which is why some callers
        // check the result before they use it.
        auto *form = qobject_cast<ListingFormController *>(Navigator::instance().currentController());
        // Waiting spins the event loop, so the replies are handled meanwhile. A caller that must
        // catch the editor while it is still loading cannot use open().
        if (form)
            (void)QTest::qWaitFor([form] { return !form->branches()->isLoadingLocations(); }, 10000);
        return form;
    }

    // Writes each branch row as id, "+" for ticked or "-" for unticked, then the quantity: "L1+7"
    // is branch L1, ticked, with 7. Comparing the whole list also pins the order of the rows.
    static QStringList rows(ListingFormController *form)
    {
        QStringList shown;
        for (const QVariant &r : form->branches()->storeLocations()) {
            const QVariantMap row = r.toMap();
            shown << row["location_id"].toString() + (row["selected"].toBool() ? "+" : "-") + row["qty"].toString();
        }
        return shown;
    }

    // A form that passes validation: a global category without subcategories.
    void fillValid(ListingFormController *form)
    {
        // Type BOTH keeps the category valid when a test later switches the item type to SERVICE.
        syncAwait(f->repo().syncGlobalCategories(QJsonArray{QJsonObject{
                {"id", "g1"}, {"name", "Food"}, {"slug", "food"}, {"type", "BOTH"}, {"subcategories", QJsonArray()}}}));
        // The picker fills after the sync, so selecting g1 must wait for it. On failure the macro
        // returns from this helper only, not from the test that called it.
        QTRY_COMPARE(form->categories()->globalCategoryOptions().size(), 1);
        form->categories()->setSelectedGlobalCategoryId("g1");
        form->setProperty("name", "  Rice 5kg ");
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before each test function and again before each data row.
        f = std::make_unique<InventoryFixture>();
        // The page the editor returns to.
        Navigator::instance().push(QLatin1String(InventoryRoutes::restockHistory));
    }
    // Releasing the fixture here ends the old one before init() builds the next; the assignment
    // there would otherwise construct the new one first.
    void cleanup() { f.reset(); }

    // The page binds its pickers before the navigator runs init(): the
    // choices it read then (none) must be read again once init() has found
    // the catalogue, or a new listing offers no global category.
    void pickersReadTheirChoicesAgainAfterInit()
    {
        // The category must be in the controller before the form is built. Otherwise the empty
        // picker below could simply mean that the sync had not finished.
        f->inventory();
        syncAwait(f->repo().syncGlobalCategories(QJsonArray{QJsonObject{
                {"id", "g1"}, {"name", "Food"}, {"slug", "food"}, {"type", "BOTH"}, {"subcategories", QJsonArray()}}}));
        QTRY_COMPARE(Services::find<InventoryController>()->globalCategories().size(), 1);
        // Built directly rather than pushed, because the navigator would run init() itself and
        // hide the state between construction and init().
        ListingFormController form;
        QVERIFY(form.categories()->globalCategoryOptions().isEmpty());
        // Attached after the first, empty read and before init(), so the signals it counts can
        // only come from init() or later.
        QSignalSpy optionsChanged(form.categories(), &ListingCategories::optionsChanged);
        form.init();
        QVERIFY(!optionsChanged.isEmpty());
        QCOMPARE(form.categories()->globalCategoryOptions().size(), 1);
        // The navigator does not manage this form, so the test ends it by hand.
        form.shutDown();
    }

    // Qt Test pairs this with branchRows() by the _data suffix. The rows cover which branch starts
    // ticked and where its quantity comes from: the stored stock, then the backend's copy, then
    // the listing's totals.
    void branchRows_data()
    {
        QTest::addColumn<QString>("listing"); // "" new; else stored store_stocks ("none" for absent)
        QTest::addColumn<QByteArray>("branches");
        QTest::addColumn<QByteArray>("backendStocks");
        QTest::addColumn<QStringList>("shown");
        const QByteArray one = "[{\"id\":\"L1\",\"name\":\"Lekki\",\"is_primary\":false}]";
        const QByteArray two = "[{\"id\":\"L1\",\"name\":\"Lekki\",\"is_primary\":false},{\"id\":\"L2\",\"name\":\"Ikeja\",\"is_primary\":true}]";
        const QByteArray noPrimary = "[{\"id\":\"L1\",\"name\":\"Lekki\",\"is_primary\":false},{\"id\":\"L2\",\"name\":\"Ikeja\",\"is_primary\":false}]";
        QTest::newRow("new, the only branch") << "" << one << QByteArray() << QStringList{"L1+0"};
        // The primary branch wins although it comes second in the list.
        QTest::newRow("new, the primary branch") << "" << two << QByteArray() << QStringList{"L1-0", "L2+0"};
        QTest::newRow("new, no primary: the first") << "" << noPrimary << QByteArray() << QStringList{"L1+0", "L2-0"};
        // The quantity is cut, not rounded: 7.9 shows as 7. L2 is ticked in spite of is_available
        // being false, because being in the stored list is what ticks a branch.
        QTest::newRow("stored stock per branch") << "[{\"location_id\":\"L2\",\"quantity\":7.9,\"is_available\":false}]" << two
                                                 << QByteArray() << QStringList{"L1-0", "L2+7"};
        // A quantity stored as text is trimmed and read. L1 is ticked and the primary L2 is not: a
        // stored list overrides the default choice.
        QTest::newRow("text quantity") << "[{\"location_id\":\"L1\",\"quantity\":\" 12 \"}]" << two << QByteArray()
                                       << QStringList{"L1+12", "L2-0"};
        // With "none" the listing has no stock list of its own, so the one in the reply to GET
        // /listings/p1 is used.
        QTest::newRow("no stored stock, backend's copy") << "none" << two << QByteArray("[{\"location_id\":\"L1\",\"quantity\":4}]")
                                                         << QStringList{"L1+4", "L2-0"};
        // Without any stock map every row shows the available stock (never below 0).
        QTest::newRow("no map anywhere, 10 - 4") << "none" << two << QByteArray() << QStringList{"L1-6", "L2+6"};
    }

    // Opens the editor with the row's stock sources and compares the branch rows; for a new
    // listing it also checks the starting values.
    void branchRows()
    {
        QFETCH(QString, listing);
        QFETCH(QByteArray, branches);
        QFETCH(QByteArray, backendStocks);
        QFETCH(QStringList, shown);
        f->backend.on("GET", "/locations",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonDocument::fromJson(branches).array()}}));
        // The backend's copy carries just the id unless the row supplies stocks, so it cannot feed
        // the quantities by accident.
        QJsonObject copy{{"id", "p1"}};
        if (!backendStocks.isEmpty())
            copy["store_stocks"] = QJsonDocument::fromJson(backendStocks).array();
        f->backend.on("GET", "/listings/p1", FakeReply::json(QJsonObject{{"status", "success"}, {"data", copy}}));
        if (!listing.isEmpty())
            f->storeListing("p1", "Rice", [&](LocalListing &l) {
                // Set for each stored listing, including those with a stock list. Those rows do
                // not show 6, which proves that the list takes precedence over the totals.
                l.totalQuantityBought = 10;
                l.totalSoldSoFar = 4;
                if (listing != "none")
                    l.storeStocks = listing;
            });
        auto *form = open(listing.isEmpty() ? QString() : QStringLiteral("p1"));
        QVERIFY(form);
        QCOMPARE(rows(form), shown);
        // A new listing starts with one package even though its pricing is FIXED, so package 0
        // already exists when the pricing model is switched to packages.
        if (listing.isEmpty()) {
            QCOMPARE(form->packages()->entries().size(), 1);
            QCOMPARE(form->packages()->entries()[0].toMap()["name"].toString(), QStringLiteral("Basic"));
            QCOMPARE(form->itemType(), QStringLiteral("PRODUCT"));
            QCOMPARE(form->pricingModel(), QStringLiteral("FIXED"));
            QVERIFY(form->property("isPublic").toBool());
        }
    }

    // Stored packages are read when they are a list of objects with numeric
    // prices; anything else leaves the list empty rather than half-read.
    void storedPackagesAreReadOrLeftEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two packages") << "[{\"name\":\"Small\",\"price\":500},{\"name\":\"Large\",\"price\":900}]"
                                      << QStringList{"Small", "Large"};
        QTest::newRow("not JSON") << "[{" << QStringList{};
        QTest::newRow("an object, not a list") << "{\"name\":\"Small\",\"price\":500}" << QStringList{};
        QTest::newRow("numbers, not objects") << "[1, 2]" << QStringList{};
        // "Small" is readable on its own, yet no name is expected: one bad entry discards the
        // whole list.
        QTest::newRow("one object among texts") << "[{\"name\":\"Small\",\"price\":500}, \"Large\"]" << QStringList{};
        // The text "500" is not converted here, unlike a branch quantity, which may be stored as
        // text.
        QTest::newRow("a price as text") << "[{\"name\":\"Small\",\"price\":\"500\"}]" << QStringList{};
    }
    void storedPackagesAreReadOrLeftEmpty()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        // No branches and a backend copy holding only the id: the names shown can come from
        // nothing but the stored text.
        f->backend.on("GET", "/locations", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        f->backend.on("GET", "/listings/p1", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "p1"}}}}));
        f->storeListing("p1", "Rice", [&](LocalListing &l) { l.packages = stored; });
        auto *form = open(QStringLiteral("p1"));
        QVERIFY(form);
        QStringList shown;
        for (const QVariant &entry : form->packages()->entries())
            shown << entry.toMap().value("name").toString();
        QCOMPARE(shown, names);
    }

    // Four ways for the backend to yield no usable branch: no connection, an error status, a body
    // that is not JSON, and a valid but empty list.
    void branchesFallBackToTheLocalTable_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("unsent") << "unsent";
        QTest::newRow("refused with message") << "refused";
        QTest::newRow("undecodable") << "html";
        QTest::newRow("empty list") << "empty";
    }

    // In all four cases the editor must show the branch from the local table instead, ticked
    // because it is the only one.
    void branchesFallBackToTheLocalTable()
    {
        QFETCH(QString, reply);
        LocalLocation local;
        local.id = "LOC";
        local.businessId = "biz-1";
        local.name = "Local Branch";
        local.createdAt = local.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.locations(), local));
        // A negative total, with no stock per branch, must show as 0: the expected row is "LOC+0",
        // not "LOC+-3".
        f->storeListing("p1", "Rice", [](LocalListing &l) { l.totalQuantityBought = -3; });
        f->inventory();
        if (reply == "unsent") {
            // Nothing listens on a closed port, so the requests fail without any HTTP reply.
            QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        } else if (reply == "refused") {
            f->backend.on("GET", "/locations", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 403));
            f->backend.on("GET", "/listings/p1", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 404));
        } else if (reply == "html") {
            // The status is 200 but the body cannot be parsed, so the fallback cannot depend on
            // the status code alone.
            f->backend.on("GET", "/locations", FakeReply::raw("<html>", 200));
            f->backend.on("GET", "/listings/p1", FakeReply::raw("<html>", 200));
        } else {
            // Even a successful reply falls back when it lists no branches.
            serveBranches({});
        }
        auto *form = open("p1");
        QCOMPARE(rows(form), QStringList{"LOC+0"});
    }

    // Toggles take a row index, not a branch id. L1 can be unticked while L2 is ticked; unticking
    // L2 afterwards would leave none, so the row stays as it is and a notice appears.
    void theLastTickCannotBeRemoved()
    {
        serveBranches({branch("L1", "Lekki", true), branch("L2", "Ikeja", false)});
        auto *form = open();
        form->branches()->toggleLocationSelection(1);
        QCOMPARE(rows(form), (QStringList{"L1+0", "L2+0"}));
        form->branches()->toggleLocationSelection(0);
        form->branches()->toggleLocationSelection(1);
        QCOMPARE(rows(form), (QStringList{"L1-0", "L2+0"}));
        QCOMPARE(f->lastNotice(), QStringLiteral("Location Required / All listings must have at least one assigned store location."));
        // The notice is checked for null first, since it may no longer be current.
        const auto notice = ToastHelper::instance().current();
        QVERIFY(notice && notice->options.placement == ToastHelper::Placement::Bottom);
    }

    // Walks one form from empty to valid, with a category for products that has a subcategory and
    // one for services that has none.
    void validationStopsTheSave()
    {
        serveBranches({branch("L1", "Lekki", true)});
        f->inventory();
        syncAwait(f->repo().syncGlobalCategories(QJsonArray{
                QJsonObject{{"id", "g1"}, {"name", "Phones"}, {"slug", "p"}, {"type", "PRODUCT"},
                            {"subcategories", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Smart"}, {"slug", "s"}}}}},
                QJsonObject{{"id", "g2"}, {"name", "Repairs"}, {"slug", "r"}, {"type", "SERVICE"}, {"subcategories", QJsonArray()}}}));
        auto *form = open();
        // Two categories were synced but one is offered: a new listing is a PRODUCT, so the
        // SERVICE category g2 is left out.
        QTRY_COMPARE(form->categories()->globalCategoryOptions().size(), 1);
        // One attempt reports both missing fields together; the check does not stop at the first.
        syncAwait(form->save());
        QCOMPARE(form->categories()->globalCategoryError(), QStringLiteral("Global Category is required"));
        QCOMPARE(form->nameError(), QStringLiteral("Name is required"));
        form->categories()->setSelectedGlobalCategoryId("g1");
        form->setProperty("name", "Phone");
        // The subcategories of g1 must be offered before validating, since a subcategory is
        // required only when there is one to choose.
        QTRY_COMPARE(form->categories()->globalSubcategoryOptions().size(), 1);
        // Name and category are now set, so the missing subcategory is the one reason left to
        // refuse.
        QVERIFY(!form->validate());
        QCOMPARE(form->categories()->globalSubcategoryError(), QStringLiteral("Global Subcategory is required"));
        // A choice that no longer fits the item type shows empty and is asked for again.
        form->setItemType("SERVICE");
        QCOMPARE(form->categories()->shownGlobalCategoryId(), QString());
        QVERIFY(!form->validate());
        form->categories()->setSelectedGlobalCategoryId("g2");
        QVERIFY(form->validate()); // no subcategory offered: passes
        // The single save was refused and validate() by itself queues nothing.
        QVERIFY(f->queue().isEmpty());
    }

    // Prices are typed in whole units and stored in hundredths, with halves rounded up: 12.345 is
    // 1234.5 hundredths and becomes 1235.
    void savedPrices_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<double>("storedSelling");
        QTest::addColumn<QVariant>("storedCost");
        QTest::newRow("12.345") << "12.345" << "" << 1235.0 << QVariant();
        // 0.005 gives 0.5 and rounds to 1. For 1.005 a plain multiplication by 100 in doubles
        // gives slightly less than 100.5 and would round to 100; the expected 101 guards against
        // that.
        QTest::newRow("0.005") << "0.005" << "1.005" << 1.0 << QVariant(101.0);
        // Unreadable input differs by field: an empty or invalid selling price is stored as 0,
        // while an empty or invalid cost is stored as no value.
        QTest::newRow("empty selling") << "" << "abc" << 0.0 << QVariant();
        QTest::newRow("not a number") << "twelve" << "3" << 0.0 << QVariant(300.0);
    }

    // Saves a new listing with the typed prices and reads it back from the local table, which must
    // then hold exactly that one listing.
    void savedPrices()
    {
        QFETCH(QString, selling);
        QFETCH(QString, cost);
        QFETCH(double, storedSelling);
        QFETCH(QVariant, storedCost);
        serveBranches({branch("L1", "Lekki", true)});
        auto *form = open();
        fillValid(form);
        form->setProperty("sellingPrice", selling);
        form->setProperty("costPrice", cost);
        syncAwait(form->save());
        const auto stored = syncAwait(f->db.get(f->db.listings().ofBusiness("biz-1")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].sellingPrice, storedSelling);
        // Checks for presence first, so a cost stored as 0 does not pass for a missing one.
        QCOMPARE(stored[0].costPrice.has_value(), storedCost.isValid());
        if (storedCost.isValid())
            QCOMPARE(*stored[0].costPrice, storedCost.toDouble());
        // fillValid() typed the name with spaces around it; they are trimmed on saving.
        QCOMPARE(stored[0].name, QStringLiteral("Rice 5kg"));
    }

    // The backend refuses a negative price: the editor refuses it at once,
    // under its field, and queues nothing. Hidden prices that are not saved
    // (a service's cost, the selling price of a packages listing) do not count.
    void negativePricesStayOnTheForm_data()
    {
        // A field is either a property of the form or "package:" followed by a key of package 0.
        // The error column is the key expected in priceErrors(); when it is empty, the save must
        // succeed.
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<QString>("pricing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        QTest::newRow("selling") << "PRODUCT" << "FIXED" << "sellingPrice" << "sellingPrice";
        QTest::newRow("cost") << "PRODUCT" << "FIXED" << "costPrice" << "costPrice";
        QTest::newRow("wholesale") << "PRODUCT" << "FIXED" << "wholesalePrice" << "wholesalePrice";
        QTest::newRow("affiliate") << "SERVICE" << "FIXED" << "affiliatePrice" << "affiliatePrice";
        // Errors on packages are keyed by position as well, so the 0 is the index of the package.
        QTest::newRow("package price") << "SERVICE" << "PACKAGES_TIER" << "package:price" << "package.0.price";
        QTest::newRow("package affiliate") << "SERVICE" << "PACKAGES_TIER" << "package:affiliate_price"
                                           << "package.0.affiliate_price";
        QTest::newRow("a service's cost is not kept") << "SERVICE" << "FIXED" << "costPrice" << "";
        QTest::newRow("a packages listing's selling price is not kept") << "SERVICE" << "PACKAGES_TIER"
                                                                          << "sellingPrice" << "";
    }

    // Saves with one price at -0.01, the smallest negative amount once prices are in hundredths,
    // then corrects it and saves the same form again.
    void negativePricesStayOnTheForm()
    {
        QFETCH(QString, itemType);
        QFETCH(QString, pricing);
        QFETCH(QString, field);
        QFETCH(QString, error);
        serveBranches({branch("L1", "Lekki", true)});
        auto *form = open();
        fillValid(form);
        form->setItemType(itemType);
        form->setPricingModel(pricing);
        // A valid selling price goes in first, so the field set next is the only negative one.
        form->setProperty("sellingPrice", "10");
        // mid(8) drops the eight characters of "package:" and leaves the key, such as "price".
        if (field.startsWith("package:"))
            form->packages()->setPackageField(0, field.mid(8), "-0.01");
        else
            form->setProperty(field.toLatin1().constData(), "-0.01");
        syncAwait(form->save());
        // The negative value belongs to a field this kind of listing does not keep, so it neither
        // raises an error nor blocks the save.
        if (error.isEmpty()) {
            QVERIFY(form->priceErrors().isEmpty());
            QCOMPARE(f->queue().size(), 1);
            return;
        }
        // The whole map is compared, so an error on any second field would fail as well.
        QCOMPARE(form->priceErrors(), QVariantMap({{error, QStringLiteral("Price cannot be negative")}}));
        QVERIFY(f->queue().isEmpty());
        // The refusal comes before the local write too, not just before the queue.
        QVERIFY(syncAwait(f->db.get(f->db.listings().ofBusiness("biz-1"))).isEmpty());
        // Mended, it saves.
        if (field.startsWith("package:"))
            form->packages()->setPackageField(0, field.mid(8), "0");
        else
            form->setProperty(field.toLatin1().constData(), "0");
        // Zero is allowed. The refused save must leave the form usable and the second one must
        // clear the error; the single queue row comes from the second save.
        syncAwait(form->save());
        QVERIFY(form->priceErrors().isEmpty());
        QCOMPARE(f->queue().size(), 1);
    }

    // Follows one listing through creation and a later edit. The payloads are compared as bytes,
    // so a changed key order, or a null replaced by a missing key, fails.
    void aCreateAndAnUpdateQueueTheirPayloads()
    {
        serveBranches({branch("L1", "Lekki", true), branch("L2", "Ikeja", false)});
        auto *form = open();
        fillValid(form);
        form->setProperty("sellingPrice", "1500");
        form->setProperty("brand", " Mama Gold ");
        form->branches()->toggleLocationSelection(1);
        // Quantities are trimmed text, so " 7 " is sent as 7; "many" is not a number and is sent
        // as 0.
        form->branches()->setLocationQuantity(0, " 7 ");
        form->branches()->setLocationQuantity(1, "many");
        syncAwait(form->save());
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Listing saved successfully."));
        // Only the pointer is compared, to show that the save closed the editor. The old form
        // should not be used after this point.
        QVERIFY(Navigator::instance().currentController() != form);
        auto queue = f->queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].targetTable, QStringLiteral("listings"));
        QCOMPARE(queue[0].action, QStringLiteral("INSERT"));
        // The id is made during the save and is not part of the payload, so the queue row is where
        // the test learns it.
        const QString id = queue[0].recordId;
        // 1500 is sent as 150000 hundredths and unfilled fields are sent as null. media_urls is a
        // string holding a JSON list, while store_stocks is a real array.
        const QByteArray created("{\"business_id\":\"biz-1\",\"category_id\":null,\"subcategory_id\":null,\"global_category_id\":\"g1\",\"global_subcategory_id\":null,\"item_type\":\"PRODUCT\",\"pricing_model\":\"FIXED\",\"packages\":null,\"name\":\"Rice 5kg\",\"model\":null,\"brand\":\"Mama Gold\",\"description\":null,\"barcode\":null,\"cost_price\":null,\"selling_price\":150000,\"wholesale_price\":null,\"affiliate_price\":null,\"duration_minutes\":null,\"service_location\":null,\"is_public\":true,\"media_urls\":\"[]\",\"store_stocks\":[{\"is_available\":true,\"location_id\":\"L1\",\"quantity\":7},{\"is_available\":true,\"location_id\":\"L2\",\"quantity\":0}]}");
        QCOMPARE(queue[0].payload.toUtf8(), created);

        // Editing its price: an UPDATE without stock per branch, which may
        // have moved at the backend since the editor read it.
        QTRY_VERIFY(Services::find<InventoryController>()->listingById(id).has_value());
        // The second editor starts from the stored row: the quantities 7 and 0 are the ones the
        // first save wrote.
        auto *edit = open(id);
        QCOMPARE(rows(edit), (QStringList{"L1+7", "L2+0"}));
        edit->setProperty("sellingPrice", "1600.5");
        syncAwait(edit->save());
        queue = f->queue();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue[1].action, QStringLiteral("UPDATE"));
        // Besides the stock per branch, the update also leaves out business_id and packages, which
        // the insert carries. 1600.5 becomes 160050.
        const QByteArray updated("{\"name\":\"Rice 5kg\",\"selling_price\":160050,\"cost_price\":null,\"wholesale_price\":null,\"affiliate_price\":null,\"description\":null,\"is_public\":true,\"category_id\":null,\"subcategory_id\":null,\"global_category_id\":\"g1\",\"global_subcategory_id\":null,\"item_type\":\"PRODUCT\",\"pricing_model\":\"FIXED\",\"model\":null,\"brand\":\"Mama Gold\",\"barcode\":null,\"duration_minutes\":null,\"service_location\":null,\"media_urls\":\"[]\"}");
        QCOMPARE(queue[1].payload.toUtf8(), updated);
    }

    // The stock per branch goes out only when a branch was ticked, unticked
    // or its quantity edited, and then only for the ticked branches: a
    // branch's figure the editor merely showed is never put back.
    void branchStockGoesOutOnlyWhenABranchChanged()
    {
        serveBranches({branch("L1", "Lekki", true), branch("L2", "Ikeja", false), branch("L3", "Yaba", false)});
        f->storeListing("p1", "Rice", [](LocalListing &l) {
            l.storeStocks = R"([{"location_id":"L1","quantity":7,"is_available":true},{"location_id":"L2","quantity":3,"is_available":true}])";
        });
        auto *form = open("p1");
        // L3 is missing from the stored list, so it shows unticked with 0.
        QCOMPARE(rows(form), (QStringList{"L1+7", "L2+3", "L3-0"}));
        fillValid(form);
        // A restock reaches the stored row while the editor is open.
        ListingsCompanion restocked;
        restocked.storeStocks = std::optional<QString>(R"([{"location_id":"L1","quantity":17,"is_available":true},{"location_id":"L2","quantity":3,"is_available":true}])");
        // Written straight to the table, past the editor, whose rows were read when L1 still had
        // 7.
        syncAwait(f->db.update(f->db.listings(), restocked, f->db.listings().id == QStringLiteral("p1")));
        form->branches()->setLocationQuantity(0, "7"); // typed over with the same figure: no edit
        form->setProperty("sellingPrice", "12");
        syncAwait(form->save());
        QVERIFY(!f->payloadOf(f->queue().last()).contains("store_stocks"));
        // The local row must keep 17 as well. Writing the editor's 7 back would undo the 10 that
        // were added meanwhile.
        QCOMPARE(f->listing("p1")->storeStocks.value_or(""), restocked.storeStocks.value().value_or(""));

        // A fresh editor, this time with real changes to the branches.
        form = open("p1");
        fillValid(form);
        form->branches()->toggleLocationSelection(1); // L2 unticked
        form->branches()->setLocationQuantity(2, "4"); // L3 given a figure but not ticked
        form->branches()->setLocationQuantity(0, " 20 ");
        syncAwait(form->save());
        const QJsonArray sent = f->payloadOf(f->queue().last()).value("store_stocks").toArray();
        // Only L1 is sent, with 20: L2 was unticked, and the 4 given to L3 does not count without
        // a tick. JSON values are compared here, so the key order does not matter.
        QCOMPARE(sent, (QJsonArray{QJsonObject{{"location_id", "L1"}, {"quantity", 20}, {"is_available", true}}}));
    }

    // The adjustment moves one branch, the primary unless another is chosen:
    // its entry names the branch and the branch's quantity changes with it.
    void anAdjustmentMovesTheChosenBranch()
    {
        serveBranches({branch("L1", "Lekki", false), branch("L2", "Ikeja", true)});
        f->storeListing("p1", "Rice", [](LocalListing &l) {
            l.storeStocks = R"([{"location_id":"L1","quantity":12,"is_available":true},{"location_id":"L2","quantity":20,"is_available":true}])";
        });
        auto *inventory = f->inventory();
        // Reads the stock text on the listing's card, or an empty string while the card does not
        // exist yet, so it can be polled with QTRY_COMPARE.
        const auto chip = [inventory] {
            KeyedListModel *cards = inventory->cards()->filteredModel();
            const int at = cards->indexOfKey(QStringLiteral("p1"));
            return at < 0 ? QString() : cards->at(at).value(QStringLiteral("stock_text")).toString();
        };
        // The card shows the sum over the branches: 12 + 20 = 32.
        QTRY_COMPARE(chip(), QStringLiteral("Stock: 32"));
        auto *form = open("p1");
        form->adjustment()->openAdjustDialog();
        QCOMPARE(form->adjustment()->adjustLocationId(), QStringLiteral("L2"));
        QCOMPARE(form->adjustment()->adjustLocations().size(), 2);
        // No reason is chosen, and the default one takes stock away: L2 goes from 20 to 18.
        form->adjustment()->applyAdjustment("2", "");
        // The adjustment runs asynchronously and closes the dialog when it succeeds, so the next
        // one starts only after that.
        QTRY_VERIFY(!form->adjustment()->adjustOpen());
        form->adjustment()->openAdjustDialog();
        form->adjustment()->setAdjustLocationId("L1");
        form->adjustment()->setAdjustReasonKey("FOUND_ADD");
        // FOUND_ADD adds: L1 goes from 12 to 17.
        form->adjustment()->applyAdjustment("5", "");
        QTRY_VERIFY(!form->adjustment()->adjustOpen());

        // The rows of the open editor follow the adjustments without being loaded again.
        QCOMPARE(rows(form), (QStringList{"L1+17", "L2+18"}));
        const QJsonArray stored = QJsonDocument::fromJson(f->listing("p1")->storeStocks->toUtf8()).array();
        // The stored list keeps its order, L1 then L2, so the index identifies the branch.
        QCOMPARE(stored.at(0).toObject().value("quantity").toInt(), 17);
        QCOMPARE(stored.at(1).toObject().value("quantity").toInt(), 18);
        // 17 + 18 = 35; the card is updated a little later, hence the retry.
        QTRY_COMPARE(chip(), QStringLiteral("Stock: 35"));
        const auto queue = f->queue();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(f->payloadOf(queue[0])["location_id"].toString(), QStringLiteral("L2"));
        QCOMPARE(f->payloadOf(queue[1])["location_id"].toString(), QStringLiteral("L1"));
        // A save after the adjustments sends no stock per branch.
        fillValid(form);
        // The adjustments changed the quantities in the rows, but they do not count as edits of
        // the branches.
        syncAwait(form->save());
        QVERIFY(!f->payloadOf(f->queue().last()).contains("store_stocks"));
    }

    // Covers what a save drops or converts for services, then how a packages listing gets its
    // selling price.
    void packagesAndServices()
    {
        serveBranches({branch("L1", "Lekki", true)});
        f->storeListing("svc", "Haircut", [](LocalListing &l) {
            l.itemType = "SERVICE";
            // The editor shows this stored model as FIXED, and the save below writes FIXED back.
            l.pricingModel = "QUOTE_BASED";
            // 500 hundredths are shown as "5.00".
            l.costPrice = 500;
            l.storeStocks = "[{\"location_id\":\"L1\",\"quantity\":3}]";
        });
        auto *form = open("svc");
        QCOMPARE(form->pricingModel(), QStringLiteral("FIXED"));
        QCOMPARE(form->property("costPrice").toString(), QStringLiteral("5.00"));
        fillValid(form);
        // A service keeps neither cost nor wholesale price: this typed value and the stored cost
        // are both gone after the save.
        form->setProperty("wholesalePrice", "9");
        syncAwait(form->save());
        auto stored = f->listing("svc");
        QCOMPARE(stored->pricingModel, QStringLiteral("FIXED"));
        QVERIFY(!stored->costPrice && !stored->wholesalePrice);
        // No branch was touched, so the text stays exactly as stored, without even an is_available
        // being added.
        const QString kept("[{\"location_id\":\"L1\",\"quantity\":3}]");
        QCOMPARE(stored->storeStocks.value_or(""), kept);

        // Packages: the first package's price is the selling price.
        serveBranches({branch("L1", "Lekki", true)});
        auto *tiers = open();
        fillValid(tiers);
        tiers->setPricingModel("PACKAGES_TIER");
        // Must have no effect: with packages the selling price is the first package's 7.5, stored
        // as 750.
        tiers->setProperty("sellingPrice", "99");
        tiers->packages()->setPackageField(0, "price", "7.5");
        tiers->packages()->addPackage();
        // The list is now Basic and two new packages. Removing index 1 moves the last one up, so
        // index 1 below still names a new package.
        tiers->packages()->addPackage();
        tiers->packages()->removePackage(1);
        tiers->packages()->setPackageField(1, "affiliate_price", "x");
        syncAwait(tiers->save());
        const auto all = syncAwait(f->db.get(f->db.listings().ofBusiness("biz-1")));
        // The new listing's id is not known here, so it is found as the one that is not "svc".
        const auto created = std::find_if(all.begin(), all.end(), [](const LocalListing &l) { return l.id != "svc"; });
        QCOMPARE(created->sellingPrice, 750.0);
        // Package prices are stored in hundredths too, and the unreadable affiliate price "x"
        // becomes 0.
        const QString packages("[{\"affiliate_price\":0,\"description\":\"\",\"name\":\"Basic\",\"price\":750},{\"affiliate_price\":0,\"description\":\"\",\"name\":\"New Package\",\"price\":0}]");
        QCOMPARE(created->packages.value_or(""), packages);
    }

    void mediaUploadsOnlyOurOwnFilesWhileOnline_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("stored"); // "URL" the returned address, "LOCAL" our file, "OUT" the outside path
        // Between the rows only the second entry differs. The web address and the outside path are
        // kept as they are in each state.
        QTest::newRow("online") << "online" << QStringList{"https://cdn/x.jpg", "URL", "OUT"};
        QTest::newRow("offline") << "offline" << QStringList{"https://cdn/x.jpg", "LOCAL", "OUT"};
        QTest::newRow("upload failed") << "failed" << QStringList{"https://cdn/x.jpg", "LOCAL", "OUT"};
        QTest::newRow("upload refused") << "refused" << QStringList{"https://cdn/x.jpg", "LOCAL", "OUT"};
    }

    // Saves a listing with three pictures: one already on the web, one in the app's media folder
    // and one elsewhere on disk. A failed upload does not fail the save; the local path is stored
    // instead.
    void mediaUploadsOnlyOurOwnFilesWhileOnline()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, stored);
        const QString local = f->mediaFile("a.jpg");
        const QString outside = f->dir.path() + "/elsewhere.jpg";
        // The file really exists, so it is skipped because of where it lies and not because it is
        // missing.
        QFile(outside).open(QIODevice::WriteOnly);
        f->storeListing("p1", "Rice", [&](LocalListing &l) {
            l.mediaUrls = QJsonDocument(QJsonArray{"https://cdn/x.jpg", local, outside}).toJson(QJsonDocument::Compact);
            l.storeStocks = "[{\"location_id\":\"L1\",\"quantity\":1}]";
        });
        serveBranches({branch("L1", "Lekki", true)});
        auto *form = open("p1");
        fillValid(form);
        // Switched off only after the editor has opened and loaded its branches.
        if (state == "offline")
            f->platform.connectivity.kinds = {ConnectionKind::None};
        // The offline state also gets the successful reply, so its count of zero uploads comes
        // from the missing connection and not from an upload that failed.
        if (state == "failed")
            f->backend.on("POST", "/business/media/upload", FakeReply::dropped());
        else if (state == "refused")
            f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "big"}}, 413));
        else
            f->backend.on("POST", "/business/media/upload", FakeReply::json(QJsonObject{{"status", "success"}, {"url", "URL"}}));
        // Qt Test fails the test if an announced message never appears, so this also proves that
        // the failure was logged. The path is escaped because it may hold regex characters.
        if (state == "failed")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Foreground upload failed for " + QRegularExpression::escape(local)));
        syncAwait(form->save());
        QStringList expected = stored;
        expected.replaceInStrings("LOCAL", local).replaceInStrings("OUT", outside);
        // The order of the pictures must survive, with the uploaded one replaced in its place.
        QCOMPARE(ListingMedia::listOf(f->listing("p1")->mediaUrls), expected);
        // Only our own copy goes up; Qt may resend a dropped request once.
        const int uploads = f->backend.count("POST", "/business/media/upload");
        // A refused upload did get a reply, so it counts as exactly one request, like a successful
        // one.
        if (state == "offline")
            QCOMPARE(uploads, 0);
        else if (state == "failed")
            QVERIFY(uploads >= 1);
        else
            QCOMPARE(uploads, 1);
    }

    // A save made before the branches have arrived must do nothing, and one made when there are
    // none must leave the stored stock alone.
    void saveWaitsForTheBranchesAndNeverWipesTheirStock()
    {
        const QString stocks = "[{\"location_id\":\"L1\",\"quantity\":5,\"is_available\":true}]";
        f->storeListing("p1", "Rice", [&](LocalListing &l) { l.storeStocks = stocks; });
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray()}});
        // Keeps the editor loading long enough to try a save. fillValid() has to finish within
        // this time, or the loading check after it fails.
        slow.delayMs = 500;
        f->backend.on("GET", "/locations", slow);
        f->inventory();
        (void)QTest::qWaitFor([&] { return Services::find<InventoryController>()->listingById("p1").has_value(); });
        // Opened by hand, because open() would wait until the branches are loaded.
        Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm), QVariantMap{{"listing_id", "p1"}});
        auto *form = qobject_cast<ListingFormController *>(Navigator::instance().currentController());
        // The form is valid before the save is tried, so the unfinished loading is the only thing
        // left to hold it back.
        fillValid(form);
        QVERIFY(form->branches()->isLoadingLocations());
        QVERIFY(!form->canSave());
        // Both ways to save are tried, the request and the direct call, and neither may queue
        // anything.
        form->requestSave();
        syncAwait(form->save());
        QVERIFY(f->queue().isEmpty());

        // No branch anywhere: the stored list stays as it was.
        QTRY_VERIFY_WITH_TIMEOUT(form->canSave(), 5000);
        // The reply is empty and the local table has no branch to fall back on, so there are no
        // rows to build a stock list from.
        QVERIFY(form->branches()->storeLocations().isEmpty());
        form->setProperty("sellingPrice", "20");
        syncAwait(form->save());
        QCOMPARE(f->listing("p1")->storeStocks.value_or(""), stocks);
        QCOMPARE(f->listing("p1")->sellingPrice, 2000.0);
        QVERIFY(!f->payloadOf(f->queue().last()).contains("store_stocks"));
    }

    // Runs several adjustments on one listing and checks the total, the ledger and the queue
    // together. Each accepted one adds exactly one ledger entry and one queue row; a refused or
    // failed one adds neither.
    void adjustmentsAddUpOnceEachAndWholly()
    {
        LocalStaff me;
        // The staff row links the user to staff-9, the id the first adjustment's payload must
        // carry.
        me.id = "staff-9";
        me.userId = "user-1";
        me.businessId = "biz-1";
        me.role = "ADMIN";
        me.permissions = "[]";
        me.isActive = true;
        me.createdAt = me.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.staff(), me));
        // A fixed time in the past, so an adjustment that touched updatedAt would be noticed.
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        f->storeListing("p1", "Rice", [&](LocalListing &l) {
            l.totalQuantityBought = 40;
            l.updatedAt = stamp;
        });
        serveBranches({branch("L1", "Lekki", true)});
        auto *form = open("p1");
        QVERIFY(form->showsAdjustCard());

        form->adjustment()->openAdjustDialog();
        QCOMPARE(form->adjustment()->adjustReasonKey(), QStringLiteral("SPOILT_MINUS"));
        // Zero is refused with a notice and the dialog stays open, so the next attempt needs no
        // new opening.
        form->adjustment()->applyAdjustment("0", "");
        QCOMPARE(f->lastNotice(), QStringLiteral("Error / Please enter a valid quantity greater than zero."));
        // The typed sign is ignored and the reason sets the direction: "-2" as spoilt stock takes
        // away 2, it does not add them.
        form->adjustment()->applyAdjustment("-2", " wet ");
        form->adjustment()->applyAdjustment("-2", " wet "); // a double press while it runs
        QTRY_VERIFY(!form->adjustment()->adjustOpen());
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Stock adjusted successfully."));
        form->adjustment()->openAdjustDialog();
        form->adjustment()->setAdjustReasonKey("CORRECTION_MINUS");
        // The same rule from the other side: "+3" with a MINUS reason takes away 3.
        form->adjustment()->applyAdjustment("+3", "");
        QTRY_VERIFY(!form->adjustment()->adjustOpen());
        // 40 - 2 - 3 = 35. The adjustment is booked on the bought total, and the repeated press
        // has not taken away another 2.
        QCOMPARE(f->listing("p1")->totalQuantityBought, qint64(35));
        QCOMPARE(f->listing("p1")->updatedAt, stamp);
        const auto entries = syncAwait(f->db.get(f->db.inventoryLedger().select()));
        QCOMPARE(entries.size(), 2);
        const auto queue = f->queue();
        QCOMPARE(queue.size(), 2);
        const QJsonObject first = f->payloadOf(queue[0]);
        // The payload carries the signed change and the reason without its direction suffix:
        // SPOILT_MINUS is sent as SPOILT.
        QCOMPARE(first["quantity"].toInt(), -2);
        QCOMPARE(first["reason_code"].toString(), QStringLiteral("SPOILT"));
        QCOMPARE(first["staff_id"].toString(), QStringLiteral("staff-9"));
        QCOMPARE(first["notes"].toString(), QStringLiteral("wet"));
        QCOMPARE(f->payloadOf(queue[1])["reason_code"].toString(), QStringLiteral("CORRECTION"));

        // "Found Extra Stock (Add)" adds what was typed, as a correction.
        form->adjustment()->openAdjustDialog();
        form->adjustment()->setAdjustReasonKey("FOUND_ADD");
        form->adjustment()->applyAdjustment("5", " back shelf ");
        QTRY_VERIFY(!form->adjustment()->adjustOpen());
        QCOMPARE(f->lastNotice(), QStringLiteral("Success / Stock adjusted successfully."));
        // 35 + 5 = 40.
        QCOMPARE(f->listing("p1")->totalQuantityBought, qint64(40));
        QCOMPARE(f->queue().size(), 3);
        const QJsonObject found = f->payloadOf(f->queue()[2]);
        QCOMPARE(found["quantity"].toInt(), 5);
        // Both correction reasons send the same code, so the sign of the quantity tells them
        // apart.
        QCOMPARE(found["reason_code"].toString(), QStringLiteral("CORRECTION"));
        QCOMPARE(found["listing_id"].toString(), QStringLiteral("p1"));
        QCOMPARE(found["notes"].toString(), QStringLiteral("back shelf"));

        // A listing gone from the store leaves neither entry nor queue row.
        form->adjustment()->openAdjustDialog();
        form->adjustment()->setAdjustReasonKey("FOUND_ADD");
        // Deleted while the dialog is open, so the adjustment starts normally and fails only when
        // it reaches the store.
        syncAwait(f->db.deleteWhere(f->db.listings(), f->db.listings().id == QStringLiteral("p1")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to adjust stock: "));
        form->adjustment()->applyAdjustment("5", "");
        // Waits for the work to end rather than for the dialog to close, because after a failure
        // the dialog stays open.
        QTRY_VERIFY(!form->adjustment()->isAdjusting());
        QVERIFY(form->adjustment()->adjustOpen());
        QVERIFY(f->lastNotice().startsWith("Error / Failed to adjust stock: "));
        // Still the three earlier entries: the failed adjustment leaves nothing half-written
        // behind.
        QCOMPARE(syncAwait(f->db.get(f->db.inventoryLedger().select())).size(), 3);
        QCOMPARE(f->queue().size(), 3);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the generated meta-object code is not compiled in.
TRADVALE_TEST_MAIN(ListingFormTest)
#include "tst_listing_form.moc"
