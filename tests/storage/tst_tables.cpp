/*
 * Checks the tables of AppDatabase from their SQL text to the rows they return. A change set (a
 * Companion) carries slots that are absent or present, and a row (a Local type) has a value for
 * each column; the tests send both through insert, update and replace and compare what comes back.
 * Where the stored form matters, raw() opens a second connection and reads the file without the
 * mapping code. init makes a new database for each test function and data row and cleanup closes
 * it, so the tests share no rows. The helpers at the top supply valid data that a test then spoils
 * in one place.
 */
#include "RawDatabaseFile.h"
#include "TestSupport.h"

#include "storage/AppDatabase.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

using storage::VerificationResult;

using Check = std::function<VerificationResult()>;
// Lets QTest carry a function as a column of a data table, as verification_data does. The macro
// has to stand at global scope and before the first addColumn<Check>.
Q_DECLARE_METATYPE(Check)

namespace {

// A local time of 10:15:30 with no milliseconds, so it survives storage in whole seconds and can
// be compared directly with what is read back.
const QDateTime noon = QDateTime(QDate(2024, 1, 2), QTime(10, 15, 30));
// One hour after noon, 11:15:30, for rows that must sort or count as newer.
const QDateTime later = noon.addSecs(3600);

// Fills exactly the columns that are NOT NULL and have no default, which is the least an insert
// accepts. The others stay absent, so the tests can watch SQL defaults fill them, and clearing any
// one slot makes the change set invalid.
ListingsCompanion listingChanges(const QString &id)
{
    return {.id = id,
            .businessId = QStringLiteral("b1"),
            .itemType = QStringLiteral("PRODUCT"),
            .pricingModel = QStringLiteral("FIXED"),
            .name = QStringLiteral("Soap"),
            .sellingPrice = 1500.0,
            .mediaUrls = QStringLiteral("[]"),
            .createdAt = noon,
            .updatedAt = noon};
}

// Without the third argument the category counts as not deleted; with a date it is marked as
// deleted but its row stays in the table. The apostrophe in the name would break any SQL that
// pasted values between quotes.
CategoriesCompanion categoryChanges(const QString &id, const QString &business,
                                    std::optional<QDateTime> deletedAt = std::nullopt)
{
    return {.id = id,
            .businessId = business,
            .name = QStringLiteral("Men's Wear"),
            .slug = QStringLiteral("men-s-wear"),
            .deletedAt = deletedAt,
            .createdAt = noon,
            .updatedAt = noon};
}

// A row rather than a change set, so each column has a value when it is written. The user, email,
// address and last purchase keep whatever the type starts with.
LocalBusinessCustomer customer(const QString &id)
{
    LocalBusinessCustomer row;
    row.id = id;
    row.businessId = QStringLiteral("b1");
    row.name = QStringLiteral("Ada");
    row.phone = QStringLiteral("+2348000000000");
    row.totalSpent = 1250.0;
    row.voucherCode = QStringLiteral("V-1");
    row.voucherBalance = 500;
    row.createdAt = noon;
    row.updatedAt = noon;
    return row;
}

// Turns a result into lines of the form "field: message", in the order the failures were reported.
// Comparing such lists checks the order and the number of failures too, and an empty list means
// that the data passed.
QStringList failuresOf(const VerificationResult &result)
{
    QStringList lines;
    for (const auto &failure : result.failures())
        lines.append(failure.field + QStringLiteral(": ") + failure.message);
    return lines;
}

// The line for a slot that is absent although an insert needs it.
QString required(const QString &field)
{
    return field + QStringLiteral(": ") + VerificationResult::requiredMessage;
}

// The line for a slot that is present but holds a null its column does not allow. It differs from
// required, which is about a value nobody gave.
QString notNullable(const QString &field)
{
    return field + QStringLiteral(": ") + VerificationResult::notNullableMessage;
}

} // namespace

// Each test starts with an empty database and builds the rows it needs.
class TablesTest : public QObject
{
    Q_OBJECT

private:
    // Removed with the test object. m_db is declared after it and so is destroyed before it, which
    // keeps an open database from outliving its folder.
    QTemporaryDir m_dir;
    QString m_path;
    // Set by init and emptied by cleanup; null outside a running test.
    std::unique_ptr<AppDatabase> m_db;

    // Valid only between init and cleanup, since it follows the pointer without a check.
    AppDatabase &db() { return *m_db; }
    // Each call opens another connection to the same file. It is meant for use after a statement
    // has been awaited, when the data is in the file.
    RawDatabaseFile raw() { return RawDatabaseFile(m_path); }

private slots:
    // Runs before each test function and each data row, so even rows that never touch the database
    // get one. That costs little, as the file is created by the first statement only.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Function name and data tag together make the path unique, so a file left by one row
        // cannot turn up in the next.
        m_path = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()) + QTest::currentDataTag());
        QFile::remove(m_path);
        m_db = std::make_unique<AppDatabase>(m_path);
    }

    // QTest calls this after a failed test too, so the database is closed before init replaces it.
    void cleanup() { m_db.reset(); }

    // Compares the generated SQL letter by letter. The column order in these texts is that of a
    // new file; in an upgraded one, ALTER TABLE has put approval_status at the end instead of
    // before media_urls, so the position of a column is not the same in all files.
    void tableDefinitions_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        QTest::newRow("listings") << ListingsTable::instance().createTableStatement()
                                  << QStringLiteral(
                                             R"(CREATE TABLE IF NOT EXISTS "listings" ("id" TEXT NOT NULL, )"
                                             R"("business_id" TEXT NOT NULL, "category_id" TEXT NULL, "subcategory_id" TEXT NULL, )"
                                             R"("global_category_id" TEXT NULL, "global_subcategory_id" TEXT NULL, )"
                                             R"("item_type" TEXT NOT NULL, "pricing_model" TEXT NOT NULL, "packages" TEXT NULL, )"
                                             R"("name" TEXT NOT NULL, "model" TEXT NULL, "brand" TEXT NULL, "description" TEXT NULL, )"
                                             R"("barcode" TEXT NULL, "cost_price" REAL NULL, "selling_price" REAL NOT NULL, )"
                                             R"("wholesale_price" REAL NULL, "affiliate_price" REAL NULL, )"
                                             R"("duration_minutes" INTEGER NULL, "service_location" TEXT NULL, )"
                                             R"("total_quantity_bought" INTEGER NOT NULL DEFAULT 0, )"
                                             R"("total_sold_so_far" INTEGER NOT NULL DEFAULT 0, )"
                                             R"("is_public" INTEGER NOT NULL DEFAULT 1 CHECK ("is_public" IN (0, 1)), )"
                                             R"("approval_status" TEXT NULL DEFAULT 'PENDING', "rejection_reason" TEXT NULL, )"
                                             R"("media_urls" TEXT NOT NULL, "store_stocks" TEXT NULL, "deleted_at" INTEGER NULL, )"
                                             R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)");
        // The key is declared within the column here, since SQLite allows AUTOINCREMENT only
        // there. The other full statements end with a separate PRIMARY KEY clause.
        QTest::newRow("sync_queue") << SyncQueueTable::instance().createTableStatement()
                                    << QStringLiteral(
                                               R"(CREATE TABLE IF NOT EXISTS "sync_queue" ()"
                                               R"("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "target_table" TEXT NOT NULL, )"
                                               R"("action" TEXT NOT NULL, "record_id" TEXT NOT NULL, "payload" TEXT NOT NULL, )"
                                               R"("created_at" INTEGER NOT NULL);)");
        // The default of a REAL column is written 0.0, with its decimal, while the INTEGER balance
        // gets a plain 0.
        QTest::newRow("business_customers")
                << BusinessCustomersTable::instance().createTableStatement()
                << QStringLiteral(
                           R"(CREATE TABLE IF NOT EXISTS "business_customers" ("id" TEXT NOT NULL, )"
                           R"("business_id" TEXT NOT NULL, "user_id" TEXT NOT NULL, "name" TEXT NOT NULL, "phone" TEXT NULL, )"
                           R"("email" TEXT NULL, "address" TEXT NULL, "total_spent" REAL NOT NULL DEFAULT 0.0, )"
                           R"("voucher_code" TEXT NULL, "voucher_balance" INTEGER NOT NULL DEFAULT 0, )"
                           R"("last_purchase_date" INTEGER NULL, "created_at" INTEGER NOT NULL, )"
                           R"("updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)");
        // A single column's definition is the same text that ALTER TABLE ADD COLUMN takes. SQLite
        // adds a NOT NULL column only if it has a default that is not null, so this one cannot
        // lose its default without breaking such a step.
        QTest::newRow("staff.invite_status") << StaffTable::instance().inviteStatus.definition()
                                             << QStringLiteral(R"("invite_status" TEXT NOT NULL DEFAULT 'PENDING')");
        // Booleans are stored as integers, and the CHECK keeps numbers other than 0 and 1 out.
        QTest::newRow("staff.is_active") << StaffTable::instance().isActive.definition()
                                         << QStringLiteral(R"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)))");
        // A boolean that may be null uses the same CHECK: for NULL the test yields NULL, which
        // SQLite does not count as a violation.
        QTest::newRow("business_settings.label_show_price")
                << BusinessSettingsTable::instance().labelShowPrice.definition()
                << QStringLiteral(R"("label_show_price" INTEGER NULL CHECK ("label_show_price" IN (0, 1)))");
        QTest::newRow("inventory_ledger.reason_code") << InventoryLedgerTable::instance().reasonCode.definition()
                                                      << QStringLiteral(R"("reason_code" TEXT NULL)");
    }

    void tableDefinitions()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Each row holds a function that verification() calls later, after this one has returned. The
    // change sets are therefore captured by copy, while the tables are references to what
    // instance() returned. Passing true to validateIntegrity checks the data as an insert, leaving
    // it out checks an update.
    void verification_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QStringList>("expected");

        const auto &listings = ListingsTable::instance();
        // Assigning {} empties the slot, which makes it absent; it does not set an empty text or a
        // null.
        auto withoutMedia = listingChanges(QStringLiteral("l1"));
        withoutMedia.mediaUrls = {};
        QTest::newRow("listing insert without mediaUrls")
                << Check([=, &listings] { return listings.validateIntegrity(withoutMedia, true); })
                << QStringList{required(QStringLiteral("mediaUrls"))};
        // The same change set passes as an update, because an absent slot there means that the
        // column keeps its stored value.
        QTest::newRow("listing update without mediaUrls")
                << Check([=, &listings] { return listings.validateIntegrity(withoutMedia); }) << QStringList();
        // A date-time that holds no date stands for a null.
        const ListingsCompanion nullCreatedAt{.createdAt = QDateTime()};
        // Leaving a column out of an update is fine, but giving it a null is not: the one present
        // slot is refused, and the absent ones draw no complaint.
        QTest::newRow("listing update with null createdAt")
                << Check([=, &listings] { return listings.validateIntegrity(nullCreatedAt); })
                << QStringList{notNullable(QStringLiteral("createdAt"))};
        // A fresh row has a value for each column, so nothing is reported as required. Its unset
        // texts pass as well; only the two date-times count as null, while the nullable deletedAt
        // does not matter.
        LocalListing row;
        QTest::newRow("listing row with null date-times")
                << Check([=, &listings] { return listings.validateIntegrity(row, true); })
                << QStringList{notNullable(QStringLiteral("createdAt")), notNullable(QStringLiteral("updatedAt"))};

        const auto &ledger = InventoryLedgerTable::instance();
        // Complete except for the creation time, so the next row fails on that alone.
        const InventoryLedgerCompanion entry{.id = QStringLiteral("e1"),
                                             .businessId = QStringLiteral("b1"),
                                             .listingId = QStringLiteral("l1"),
                                             .quantityDelta = qint64(-2),
                                             .type = LedgerType::adjustment};
        QTest::newRow("ledger insert without createdAt")
                << Check([=, &ledger] { return ledger.validateIntegrity(entry, true); })
                << QStringList{required(QStringLiteral("createdAt"))};
        // copyWith returns a changed copy, so entry itself still lacks the time. Supplier, staff,
        // reason, notes and key stay absent and are not asked for, as their columns may be null.
        QTest::newRow("ledger insert with createdAt and no optional slot")
                << Check([=, &ledger] { return ledger.validateIntegrity(entry.copyWith({.createdAt = noon}), true); })
                << QStringList();

        // The factory takes the five required values as arguments and leaves out the id, which
        // SQLite assigns. At this point the payload is still there, despite the variable's name.
        const auto &queue = SyncQueueTable::instance();
        auto withoutPayload = SyncQueueCompanion::insert(QStringLiteral("listings"), QStringLiteral("INSERT"),
                                                         QStringLiteral("l1"), QStringLiteral("{}"), noon);
        // The function copies the change set as it is now, so emptying the payload below does not
        // reach this row.
        QTest::newRow("queue insert made by insert()")
                << Check([=, &queue] { return queue.validateIntegrity(withoutPayload, true); }) << QStringList();
        withoutPayload.payload = {};
        QTest::newRow("queue insert without payload")
                << Check([=, &queue] { return queue.validateIntegrity(withoutPayload, true); })
                << QStringList{required(QStringLiteral("payload"))};

        // The slug is NOT NULL without a default, so an insert needs it and an update may leave it
        // out.
        const auto &categories = CategoriesTable::instance();
        auto withoutSlug = categoryChanges(QStringLiteral("c1"), QStringLiteral("b1"));
        withoutSlug.slug = {};
        QTest::newRow("category insert without slug")
                << Check([=, &categories] { return categories.validateIntegrity(withoutSlug, true); })
                << QStringList{required(QStringLiteral("slug"))};
        QTest::newRow("category update without slug")
                << Check([=, &categories] { return categories.validateIntegrity(withoutSlug); }) << QStringList();

        // Gives only the third and fourth columns of the table. The failures must name the other
        // five required ones in table order, not in the order of the two given; isActive and
        // inviteStatus are missing from the list because they have defaults.
        const auto &staff = StaffTable::instance();
        const StaffCompanion member{.businessId = QStringLiteral("b1"), .role = QStringLiteral("ADMIN")};
        QTest::newRow("staff insert lacking several columns, reported in column order")
                << Check([=, &staff] { return staff.validateIntegrity(member, true); })
                << QStringList{required(QStringLiteral("id")), required(QStringLiteral("userId")),
                               required(QStringLiteral("permissions")), required(QStringLiteral("createdAt")),
                               required(QStringLiteral("updatedAt"))};
    }

    // The check runs here, against the copies taken when the data table was built.
    void verification()
    {
        QFETCH(Check, check);
        QFETCH(QStringList, expected);
        QCOMPARE(failuresOf(check()), expected);
    }

    // Follows one refused insert to its end: the error's text, then the table, which must still be
    // empty.
    void invalidDataErrorTextAndNothingWritten()
    {
        auto changes = listingChanges(QStringLiteral("l1"));
        changes.mediaUrls = {};
        try {
            syncAwait(db().insert(db().listings(), changes));
            // Reached only when no exception came; without it the test would pass although the
            // insert had gone through.
            QFAIL("the insert was accepted");
        } catch (const storage::InvalidDataError &error) {
            // The text has a heading with the change set, then one bullet line for each failure,
            // each ending in a line break. With mediaUrls alone missing there is exactly one
            // bullet.
            QCOMPARE(error.message(), QStringLiteral("Sorry, ") + changes.toString()
                                              + QStringLiteral(" cannot be used for that because: \n"
                                                               "• mediaUrls: This value was required, but isn't present\n"));
        }
        // Checked separately because the comparison above uses toString() on both sides and so
        // would not notice if its form changed.
        QVERIFY(changes.toString().startsWith(QStringLiteral("ListingsCompanion(id: Value(l1), businessId: Value(b1),")));
        QCOMPARE(syncAwait(db().get(db().listings().select())).size(), 0);
    }

    // Sends the same instant once in local time and once in UTC, with 750 milliseconds that the
    // database cannot hold.
    void dateTimesAreWholeSecondsReadInLocalTime()
    {
        const QDateTime precise(QDate(2024, 1, 2), QTime(10, 15, 30, 750));
        LocalCategory row;
        row.id = QStringLiteral("c1");
        row.businessId = QStringLiteral("b1");
        row.createdAt = precise;
        // Only the instant is stored, not the zone it was given in, so this value has to come back
        // in local time as well.
        row.updatedAt = precise.toUTC();
        // The JSON form keeps the milliseconds; only the database drops them.
        QCOMPARE(row.toJson().value(QStringLiteral("createdAt")).toInteger(), precise.toMSecsSinceEpoch());

        syncAwait(db().insert(db().categories(), row));

        // The fraction is cut off: 10:15:30.750 is stored as the second of 10:15:30, not rounded
        // up to 31.
        QCOMPARE(raw().scalar(QStringLiteral("SELECT created_at FROM categories")).toLongLong(),
                 precise.toSecsSinceEpoch());
        const auto stored = syncAwait(db().getFirst(db().categories().select()));
        QVERIFY(stored);
        // Both sides are local times, so this holds in whatever time zone the test runs.
        QCOMPARE(stored->createdAt, QDateTime(QDate(2024, 1, 2), QTime(10, 15, 30)));
        // Checked apart from the value, because QDateTime calls two times equal when they are the
        // same instant, even if one is in UTC.
        QCOMPARE(stored->createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(stored->updatedAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(stored->deletedAt, std::nullopt);
    }

    // One listing takes the column's default of 1 and the other is given false, so both stored
    // forms are read back.
    void booleansReadAsStored()
    {
        auto changes = listingChanges(QStringLiteral("l1"));
        syncAwait(db().insert(db().listings(), changes));
        syncAwait(db().insert(db().listings(), changes.copyWith({.id = QStringLiteral("l2"), .isPublic = false})));
        QCOMPARE(raw().scalar(QStringLiteral("SELECT is_public FROM listings WHERE id = 'l2'")).toLongLong(), 0);

        // The order is asked for explicitly, since SQL promises none and the checks below rely on
        // l1 coming first.
        const auto rows = syncAwait(db().get(db().listings().select().orderBy({db().listings().id.asc()})));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].isPublic, true);
        QCOMPARE(rows[1].isPublic, false);
        // The CHECK guards the file even against a writer that goes round AppDatabase, so a reader
        // does not meet a 2 in this column.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 raw().exec(QStringLiteral("UPDATE listings SET is_public = 2 WHERE id = 'l1'")));
    }

    // Pins down the text of rows and change sets. In a change set, Value.absent() and Value(null)
    // must stay distinct, because the first leaves a column alone and the second writes a null.
    void textForms_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        LocalCategory category;
        category.id = QStringLiteral("c1");
        category.businessId = QStringLiteral("b1");
        category.name = QStringLiteral("Men's Wear");
        category.slug = QStringLiteral("men-s-wear");
        category.createdAt = noon;
        category.updatedAt = noon;
        QTest::newRow("row") << category.toString()
                             << QStringLiteral("LocalCategory(id: c1, businessId: b1, name: Men's Wear, slug: men-s-wear, "
                                               "deletedAt: null, createdAt: 2024-01-02 10:15:30.000, "
                                               "updatedAt: 2024-01-02 10:15:30.000)");
        // With one slot set, each of the others must show as absent. The change set also has a
        // slot for SQLite's rowid, which is not a column of the table's own.
        QTest::newRow("change set with one slot")
                << CategoriesCompanion{.updatedAt = noon}.toString()
                << QStringLiteral("CategoriesCompanion(id: Value.absent(), businessId: Value.absent(), "
                                  "name: Value.absent(), slug: Value.absent(), deletedAt: Value.absent(), "
                                  "createdAt: Value.absent(), updatedAt: Value(2024-01-02 10:15:30.000), "
                                  "rowid: Value.absent())");
        // Cuts out the part after the fourth comma, counting from 0: id, businessId, name, slug,
        // then deletedAt. The comma itself is dropped and the space after it stays, hence the
        // leading space in the expected text.
        QTest::newRow("present null") << CategoriesCompanion{.deletedAt = std::nullopt}.toString().section(
                u',', 4, 4) << QStringLiteral(" deletedAt: Value(null)");
        // The queue's id is an INTEGER PRIMARY KEY, which in SQLite is the rowid itself, so there
        // is no separate slot for it. The expected time is computed because the UTC hour of a
        // local noon depends on the machine's zone; the Z marks UTC, and local times carry no
        // mark.
        QTest::newRow("queue change set, no rowid")
                << SyncQueueCompanion::insert(QStringLiteral("listings"), QStringLiteral("INSERT"),
                                              QStringLiteral("l1"), QStringLiteral("{}"), noon.toUTC())
                           .toString()
                << QStringLiteral("SyncQueueCompanion(id: Value.absent(), targetTable: Value(listings), "
                                  "action: Value(INSERT), recordId: Value(l1), payload: Value({}), "
                                  "createdAt: Value(%1Z))")
                           .arg(noon.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));

        // Only some fields are set: unset texts appear as nothing at all and unset optional ones
        // as null. A double keeps its decimal, 1250.0, and the reason appears with the name of its
        // type in front, which its stored form does not have.
        LocalInventoryLedger entry;
        entry.id = QStringLiteral("e1");
        entry.quantityDelta = -3;
        entry.unitCostPrice = 1250.0;
        entry.reasonCode = ReasonCode::INTERNAL_USE;
        entry.createdAt = noon;
        QTest::newRow("ledger row") << entry.toString()
                                    << QStringLiteral("LocalInventoryLedger(id: e1, businessId: , listingId: , "
                                                      "supplierId: null, staffId: null, quantityDelta: -3, "
                                                      "unitCostPrice: 1250.0, type: , "
                                                      "reasonCode: ReasonCode.INTERNAL_USE, notes: null, "
                                                      "idempotencyKey: null, createdAt: 2024-01-02 10:15:30.000)");
    }

    // Both texts were made when the data table was built, so this compares finished strings.
    void textForms()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Two reads give separate objects, so equality has to come from the field values. Equal rows
    // need equal hashes, or a QSet would keep both.
    void rowsReadTwiceAreEqualWithEqualHashes()
    {
        syncAwait(db().insert(db().listings(), listingChanges(QStringLiteral("l1"))));
        const auto first = syncAwait(db().getFirst(db().listings().select()));
        const auto second = syncAwait(db().getFirst(db().listings().select()));
        QVERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(qHash(*first), qHash(*second));
        QCOMPARE(first->hashCode(), second->hashCode());
        // The outer brackets keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE((QSet<LocalListing>{*first, *second}.size()), 1);

        LocalBusinessCustomer a = customer(QStringLiteral("c1"));
        LocalBusinessCustomer b = a;
        // A difference in a single field, here half a unit of money, is enough to make rows
        // unequal.
        b.totalSpent = 1250.5;
        QVERIFY(a != b);
        b = a;
        // QDateTime's own comparison would call these equal, so the row's comparison has to look
        // at the time zone form as well as the instant.
        b.updatedAt = a.updatedAt.toUTC(); // the same instant, but in UTC
        QVERIFY(a != b);
    }

    // Absent slots must leave their columns untouched, and the returned number is the count of
    // rows written.
    void updateWritesOnlyPresentSlots()
    {
        const auto &t = db().categories();
        syncAwait(db().insert(t, categoryChanges(QStringLiteral("c1"), QStringLiteral("b1"))));

        // With no slot present there is no column to set, so the result is 0 although the
        // condition matches a row.
        QCOMPARE(syncAwait(db().update(t, CategoriesCompanion{}, t.id == QStringLiteral("c1"))), 0);
        QCOMPARE(syncAwait(db().update(t, CategoriesCompanion{.updatedAt = later}, t.id == QStringLiteral("c1"))), 1);

        const auto row = syncAwait(db().getFirst(t.select()));
        QVERIFY(row);
        // The name and creation time were absent from the update and so keep what the insert gave
        // them.
        QCOMPARE(row->name, QStringLiteral("Men's Wear"));
        QCOMPARE(row->createdAt, noon);
        QCOMPARE(row->updatedAt, later);
    }

    // The change sets leave out the columns that have a default, so the values read back come from
    // the table definitions.
    void defaultsFillOmittedColumns()
    {
        syncAwait(db().insert(db().listings(), listingChanges(QStringLiteral("l1"))));
        const auto listing = syncAwait(db().getFirst(db().listings().select()));
        QVERIFY(listing);
        QCOMPARE(listing->totalQuantityBought, 0);
        QCOMPARE(listing->totalSoldSoFar, 0);
        QCOMPARE(listing->isPublic, true);
        QCOMPARE(listing->approvalStatus, std::optional<QString>(QStringLiteral("PENDING")));
        QCOMPARE(listing->mediaUrls, QStringLiteral("[]"));

        syncAwait(db().insert(db().staff(), StaffCompanion{.id = QStringLiteral("s1"),
                                                           .userId = QStringLiteral("u1"),
                                                           .businessId = QStringLiteral("b1"),
                                                           .role = QStringLiteral("CASHIER"),
                                                           .permissions = QStringLiteral("[]"),
                                                           .createdAt = noon,
                                                           .updatedAt = noon}));
        const auto member = syncAwait(db().getFirst(db().staff().select()));
        QVERIFY(member);
        QCOMPARE(member->inviteStatus, QStringLiteral("PENDING"));
        QCOMPARE(member->isActive, true);

        // The user is given as an empty text that is not null, which a NOT NULL column accepts.
        syncAwait(db().insert(db().businessCustomers(), BusinessCustomersCompanion{.id = QStringLiteral("c1"),
                                                                                  .businessId = QStringLiteral("b1"),
                                                                                  .userId = QString(""),
                                                                                  .name = QStringLiteral("Ada"),
                                                                                  .createdAt = noon,
                                                                                  .updatedAt = noon}));
        const auto buyer = syncAwait(db().getFirst(db().businessCustomers().select()));
        QVERIFY(buyer);
        QCOMPARE(buyer->totalSpent, 0.0);
        QCOMPARE(buyer->voucherBalance, 0);
        QCOMPARE(buyer->userId, QString(""));
        // Qt treats a null and an empty QString as equal, so the comparison above cannot tell them
        // apart. This check makes sure that an empty text does not come back as a null one.
        QVERIFY(!buyer->userId.isNull());
    }

    // In SQLite's ON CONFLICT DO UPDATE clause, "excluded" names the row whose insert was turned
    // away. The alias lets that row's columns be named with the same table type.
    void excludedAliasNamesTheIncomingRow()
    {
        const auto excluded = db().listings().createAlias(QStringLiteral("excluded"));
        QCOMPARE(excluded->aliasedName(), QStringLiteral("excluded"));
        QCOMPARE(excluded->actualTableName(), QStringLiteral("listings"));
        // The columns have to follow the alias too; if they kept the real name, the expression
        // would mean the stored row instead of the incoming one.
        QCOMPARE(excluded->name.tableName(), QStringLiteral("excluded"));
        QCOMPARE(excluded->name.qualifiedName(), QStringLiteral(R"("excluded"."name")"));
        // Making an alias must not rename the original table or its columns, which other
        // statements go on using.
        QCOMPARE(db().listings().aliasedName(), QStringLiteral("listings"));
        QCOMPARE(db().listings().name.tableName(), QStringLiteral("listings"));
    }

    // Saving the settings twice leaves one row; columns the save leaves out
    // (created_at, the voucher columns a pull never writes) keep their values.
    void insertOnConflictUpdateKeepsAbsentColumns()
    {
        const auto &t = db().businessSettings();
        // The first save finds no row and acts as a plain insert, setting the two values that the
        // second one leaves out.
        syncAwait(db().insertOnConflictUpdate(t, BusinessSettingsCompanion{.id = QStringLiteral("b1"),
                                                                          .name = QStringLiteral("Shop"),
                                                                          .subdomain = QStringLiteral("shop"),
                                                                          .enableVouchers = true,
                                                                          .createdAt = noon,
                                                                          .updatedAt = noon}));
        // The name and subdomain are given again because the statement is still an insert first: a
        // missing NOT NULL value would fail before the conflict on the id is looked at.
        syncAwait(db().insertOnConflictUpdate(t, BusinessSettingsCompanion{.id = QStringLiteral("b1"),
                                                                          .name = QStringLiteral("New Shop"),
                                                                          .subdomain = QStringLiteral("new-shop"),
                                                                          .vatPercentage = 7.5,
                                                                          .updatedAt = later}));
        const auto rows = syncAwait(db().get(t.select()));
        // One row with the new name shows that the second save changed the first. The voucher
        // switch and creation time come from the first save, 7.5 and the later update time from
        // the second.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QStringLiteral("New Shop"));
        QCOMPARE(rows[0].vatPercentage, std::optional<double>(7.5));
        QCOMPARE(rows[0].enableVouchers, std::optional<bool>(true));
        QCOMPARE(rows[0].createdAt, std::optional<QDateTime>(noon));
        QCOMPARE(rows[0].updatedAt, std::optional<QDateTime>(later));
        QCOMPARE(rows[0].deletedAt, std::nullopt);
    }

    // The order of the queue is that of its ids, and those must keep rising even when the table is
    // emptied.
    void queueIdsFollowInsertOrder()
    {
        const auto &q = db().syncQueue();
        const auto change = [](const QString &record) {
            return SyncQueueCompanion::insert(QStringLiteral("listings"), QStringLiteral("UPDATE"), record,
                                              QStringLiteral("{}"), noon);
        };
        // Record "b" goes in before "a", so sorting by record id instead of queue id would turn
        // the result round.
        const qint64 first = syncAwait(db().insert(q, change(QStringLiteral("b"))));
        const qint64 second = syncAwait(db().insert(q, change(QStringLiteral("a"))));
        QVERIFY(second > first);

        const auto queued = syncAwait(db().get(q.inQueueOrder()));
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued[0].id, first);
        QCOMPARE(queued[0].recordId, QStringLiteral("b"));
        QCOMPARE(queued[1].recordId, QStringLiteral("a"));

        // The result is the number of rows removed, and both were.
        QCOMPARE(syncAwait(db().deleteAll(q)), 2);
        // Depends on AUTOINCREMENT: SQLite remembers the highest id ever given, so the new one is
        // above second. A plain key would start again from 1 on the empty table, and an old id
        // could then mean a new change.
        QVERIFY(syncAwait(db().insert(q, change(QStringLiteral("c")))) > second);
    }

    // The reason travels as an enum in code and as its bare name in the file and in JSON. Renaming
    // an enum value would therefore make stored rows unreadable.
    void reasonCodesAreStoredByName()
    {
        const auto &t = db().inventoryLedger();
        const InventoryLedgerCompanion entry{.id = QStringLiteral("e1"),
                                             .businessId = QStringLiteral("b1"),
                                             .listingId = QStringLiteral("l1"),
                                             .quantityDelta = qint64(-1),
                                             .type = LedgerType::adjustment,
                                             .reasonCode = ReasonCode::INTERNAL_USE,
                                             .createdAt = noon};
        syncAwait(db().insert(t, entry));
        // The null is given explicitly, so the copy drops the reason it would otherwise take over
        // from entry.
        syncAwait(db().insert(t, entry.copyWith({.id = QStringLiteral("e2"), .reasonCode = std::nullopt})));
        QCOMPARE(raw().scalar(QStringLiteral("SELECT reason_code FROM inventory_ledger WHERE id = 'e1'")).toString(),
                 QStringLiteral("INTERNAL_USE"));

        const auto rows = syncAwait(db().get(t.select().orderBy({t.id.asc()})));
        QCOMPARE(rows[0].reasonCode, std::optional(ReasonCode::INTERNAL_USE));
        QCOMPARE(rows[0].toJson().value(QStringLiteral("reasonCode")).toString(), QStringLiteral("INTERNAL_USE"));
        QCOMPARE(rows[1].reasonCode, std::nullopt);
        // A missing key would read as undefined, for which isNull is false, so this also shows
        // that the key is written with a null.
        QVERIFY(rows[1].toJson().value(QStringLiteral("reasonCode")).isNull());
        LocalInventoryLedger copy = rows[0];
        QCOMPARE(copy, rows[0]);
        // Shows that the comparison of rows includes the reason.
        copy.reasonCode = ReasonCode::PROMO;
        QVERIFY(copy != rows[0]);

        // A pull writes without the reason: the stored one stays.
        syncAwait(db().update(t, InventoryLedgerCompanion{.reasonCode = ReasonCode::PROMO}, t.id == QStringLiteral("e1")));
        // Has the required columns of an insert but no reason slot. On the conflict with e1 the
        // quantity goes from -1 to -7, while PROMO, set just before, is left as it is.
        auto pulled = InventoryLedgerCompanion{.id = QStringLiteral("e1"),
                                               .businessId = QStringLiteral("b1"),
                                               .listingId = QStringLiteral("l1"),
                                               .quantityDelta = qint64(-7),
                                               .type = LedgerType::adjustment,
                                               .createdAt = noon};
        syncAwait(db().insertOnConflictUpdate(t, pulled));
        const auto updated = syncAwait(db().getFirst(t.select(t.id == QStringLiteral("e1"))));
        QCOMPARE(updated->reasonCode, std::optional(ReasonCode::PROMO));
        QCOMPARE(updated->quantityDelta, -7);

        // The column has no CHECK, so a text that matches no reason can get into the file. It is
        // written through the raw connection, since the typed slot cannot hold it.
        raw().exec(QStringLiteral("UPDATE inventory_ledger SET reason_code = 'spoilt' WHERE id = 'e1'"));
        try {
            // Reading fails as a whole instead of turning the unknown text into a null, and the
            // error quotes the text so the bad value can be found.
            syncAwait(db().get(t.select()));
            QFAIL("an unknown reason was read");
        } catch (const storage::DatabaseError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("\"spoilt\"")), qPrintable(error.message()));
        }
    }

    // Unlike update with a change set, replace writes each column of the row it is given, nulls
    // included.
    void replaceWritesTheWholeRow()
    {
        const auto &t = db().businessCustomers();
        syncAwait(db().insertOrReplace(t, customer(QStringLiteral("c1"))));

        // The phone was stored by the first write, so finding it null afterwards proves that
        // replace cleared it.
        LocalBusinessCustomer withoutPhone = customer(QStringLiteral("c1"));
        withoutPhone.phone = std::nullopt;
        withoutPhone.voucherBalance = 0;
        QVERIFY(syncAwait(db().replace(t, withoutPhone)));
        QCOMPARE(raw().scalar(QStringLiteral("SELECT phone IS NULL FROM business_customers")).toLongLong(), 1);
        QCOMPARE(*syncAwait(db().getFirst(t.select())), withoutPhone);

        // The result tells whether a row with that key existed; here none does.
        QVERIFY(!syncAwait(db().replace(t, customer(QStringLiteral("nobody")))));

        // Column maps: a null field is left out only when nulls are skipped.
        const auto names = [](const storage::ColumnMap &map) {
            QStringList list;
            for (const auto &entry : map)
                list.append(entry.first);
            return list;
        };
        // Skipping nulls suits a write that should leave those columns alone; replace needs them
        // kept, or the old phone would survive.
        QVERIFY(!names(withoutPhone.toColumns(true)).contains(QStringLiteral("phone")));
        const storage::ColumnMap all = withoutPhone.toColumns(false);
        // Without skipping, the map has an entry for each of the table's 13 columns, in table
        // order: id, business_id, user_id and name come first, so phone is at index 4. Its null is
        // an invalid QVariant.
        QCOMPARE(all.size(), 13);
        QCOMPARE(all.at(4).first, QStringLiteral("phone"));
        QVERIFY(!all.at(4).second.isValid());

        LocalBusinessCustomer undated = customer(QStringLiteral("c1"));
        // A full row goes through the same checks as a change set, so an unset date is refused
        // before anything is written.
        undated.createdAt = QDateTime();
        QVERIFY_THROWS_EXCEPTION(storage::InvalidDataError, syncAwait(db().replace(t, undated)));
    }

    // Feeds map a hand-made result row, which allows a null that the NOT NULL column would not let
    // into a real file.
    void mapRefusesAMissingRequiredValue()
    {
        const auto &t = CategoriesTable::instance();
        // Names and values are paired by position, so the two lists must keep the same order and
        // length.
        const QStringList keys{"id", "business_id", "name", "slug", "deleted_at", "created_at", "updated_at"};
        const QVariantList values{"c1", "b1", "Shoes", "shoes", QVariant(), qint64(1700000000), qint64(1700000000)};

        const LocalCategory row = t.map(storage::ResultRow(keys, values));
        QCOMPARE(row.deletedAt, std::nullopt);
        QCOMPARE(row.createdAt, QDateTime::fromSecsSinceEpoch(1700000000));

        QVariantList withoutCreation = values;
        // Index 5 is created_at. The null at index 4 was fine because deleted_at may be null; here
        // it must raise an error rather than yield a row with an empty date.
        withoutCreation[5] = QVariant();
        QVERIFY_THROWS_EXCEPTION(storage::DatabaseError, t.map(storage::ResultRow(keys, withoutCreation)));
    }

    // A deleted row stays in the table with a date in deleted_at, so it is up to the readers to
    // leave it out.
    void readersSkipDeletedRows()
    {
        syncAwait(db().batch([this](storage::Batch &b) {
            b.insert(db().categories(), categoryChanges(QStringLiteral("c1"), QStringLiteral("b1")));
            // c2 belongs to the right business but is deleted, and c3 is live but belongs to
            // another one. Only c1 meets both conditions.
            b.insert(db().categories(), categoryChanges(QStringLiteral("c2"), QStringLiteral("b1"), later));
            b.insert(db().categories(), categoryChanges(QStringLiteral("c3"), QStringLiteral("b2")));
            b.insert(db().subcategories(), SubcategoriesCompanion{.id = QStringLiteral("s1"),
                                                                  .businessId = QStringLiteral("b1"),
                                                                  .categoryId = QStringLiteral("c2"),
                                                                  .name = QStringLiteral("Shirts"),
                                                                  .slug = QStringLiteral("shirts"),
                                                                  .createdAt = noon,
                                                                  .updatedAt = noon});
        }));
        const auto categories = syncAwait(db().get(db().categories().ofBusiness(QStringLiteral("b1"))));
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories[0].id, QStringLiteral("c1"));
        // The deleted category's subcategories are untouched and still listed.
        QCOMPARE(syncAwait(db().get(db().subcategories().ofBusiness(QStringLiteral("b1")))).size(), 1);
    }

    // The history holds restocks of one business, newest first, each with its listing, supplier
    // and staff member where those exist.
    void restockHistoryJoinsItsPartners()
    {
        syncAwait(db().batch([this](storage::Batch &b) {
            b.insert(db().listings(), listingChanges(QStringLiteral("l1")));
            b.insert(db().suppliers(), SuppliersCompanion{.id = QStringLiteral("p1"),
                                                          .businessId = QStringLiteral("b1"),
                                                          .name = QStringLiteral("Acme"),
                                                          .createdAt = noon,
                                                          .updatedAt = noon});
            // The base entry e1, which has both a listing and a supplier to find. The copies below
            // each change what is needed to test one condition.
            const InventoryLedgerCompanion restock{.id = QStringLiteral("e1"),
                                                   .businessId = QStringLiteral("b1"),
                                                   .listingId = QStringLiteral("l1"),
                                                   .supplierId = QStringLiteral("p1"),
                                                   .quantityDelta = qint64(10),
                                                   .unitCostPrice = 900.0,
                                                   .type = LedgerType::restock,
                                                   .createdAt = noon};
            b.insert(db().inventoryLedger(), restock);
            // Names a listing that does not exist and no supplier. The insert works because the
            // tables declare no foreign keys, and the history must still show the entry: a join
            // that demanded a match would drop it.
            b.insert(db().inventoryLedger(), restock.copyWith({.id = QStringLiteral("e2"),
                                                               .listingId = QStringLiteral("gone"),
                                                               .supplierId = std::nullopt,
                                                               .createdAt = later}));
            // Differs from e1 in its type, so it must be filtered out; e4 below must be too, for
            // its business.
            b.insert(db().inventoryLedger(), restock.copyWith({.id = QStringLiteral("e3"),
                                                               .type = LedgerType::adjustment}));
            b.insert(db().inventoryLedger(), restock.copyWith({.id = QStringLiteral("e4"),
                                                               .businessId = QStringLiteral("b2")}));
        }));

        const auto history = syncAwait(db().get(db().inventoryLedger().restockHistory(QStringLiteral("b1"))));
        // Two of the four entries remain. e2 is an hour newer than e1 and so comes first, with
        // empty partners.
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].entry.id, QStringLiteral("e2"));
        QCOMPARE(history[0].listing, std::nullopt);
        QCOMPARE(history[0].supplier, std::nullopt);
        QCOMPARE(history[1].entry.id, QStringLiteral("e1"));
        QCOMPARE(history[1].listing->name, QStringLiteral("Soap"));
        QCOMPARE(history[1].supplier->name, QStringLiteral("Acme"));
        // The entry names no staff member, so this partner is empty although the other two were
        // found.
        QCOMPARE(history[1].staff, std::nullopt);
        QCOMPARE(history[1].entry.unitCostPrice, std::optional<double>(900.0));
    }

    // Sales older than the pulled window go, whole, except a counter sale that
    // still waits in the change queue: it exists nowhere else yet.
    void oldSalesAreDeletedButNeverAnUnsentOne()
    {
        const QDateTime windowStart = noon;
        // Writes a sale in its three parts, an order, one sub-order and one item, with ids built
        // from the first: "unsent" gives "unsent-s" and "unsent-i". The checks can then tell
        // whether a sale was kept or removed whole.
        const auto sale = [this](storage::Batch &b, const QString &id, const QDateTime &at) {
            b.insertOrReplace(db().orders(), LocalOrder{.id = id, .userId = QString(""), .orderNum = "TV-" + id,
                                                        .totalAmount = 1000, .status = "COMPLETED",
                                                        .createdAt = at});
            b.insertOrReplace(db().subOrders(), LocalSubOrder{.id = id + "-s", .orderId = id, .businessId = "b1",
                                                              .orderNum = "TV-" + id + "-S1", .status = "COMPLETED",
                                                              .subtotal = 1000, .createdAt = at});
            b.insertOrReplace(db().orderItems(), LocalOrderItem{.id = id + "-i", .orderId = id,
                                                                .subOrderId = id + "-s", .listingId = "l1",
                                                                .businessId = "b1", .name = "Soap", .price = 1000,
                                                                .quantity = 1, .createdAt = at});
        };
        syncAwait(db().batch([&](storage::Batch &b) {
            // The three sales lie exactly on the limit, one second before it and far before it, so
            // the test fails if the limit itself is treated as too old.
            sale(b, QStringLiteral("at-start"), windowStart);
            sale(b, QStringLiteral("a-second-older"), windowStart.addSecs(-1));
            sale(b, QStringLiteral("unsent"), windowStart.addDays(-40));
            // The queued change names the order in its record id, which ties it to the sale.
            // Without it, the sale of 40 days ago would be removed like the one a second too old.
            b.insert(db().syncQueue(), SyncQueueCompanion::insert(QStringLiteral("marketplace_checkout"),
                                                                   QStringLiteral("INSERT"), QStringLiteral("unsent"),
                                                                   QStringLiteral("{}"), windowStart.addDays(-40)));
        }));

        syncAwait(db().orders().deleteSalesCreatedBefore(db(), windowStart));

        // The selects ask for no order, so the ids are sorted before they are compared.
        const auto ids = [](const auto &rows) {
            QStringList list;
            for (const auto &row : rows)
                list.append(row.id);
            list.sort();
            return list;
        };
        // The sale on the limit and the unsent one remain, in all three tables. If the parts were
        // removed by different rules, one of these lists would differ from the others.
        QCOMPARE(ids(syncAwait(db().get(db().orders().select()))), (QStringList{"at-start", "unsent"}));
        QCOMPARE(ids(syncAwait(db().get(db().subOrders().select()))), (QStringList{"at-start-s", "unsent-s"}));
        QCOMPARE(ids(syncAwait(db().get(db().orderItems().select()))), (QStringList{"at-start-i", "unsent-i"}));
    }

    // Each sub-order but two fails exactly one condition of the filter, so a condition that is
    // ignored shows up as an extra row.
    void salesDashboardFilter()
    {
        const auto &t = db().subOrders();
        // The code is optional: a sale without an affiliate has a null there.
        const auto subOrder = [](const QString &id, const QDateTime &at, std::optional<QString> code) {
            return LocalSubOrder{.id = id, .orderId = "o-" + id, .businessId = "b1", .orderNum = "N",
                                 .status = "COMPLETED", .subtotal = 100, .affiliateCode = code, .createdAt = at};
        };
        syncAwait(db().batch([&](storage::Batch &b) {
            // A day before the range, with the right code, so only the lower limit can exclude it.
            b.insert(t, subOrder("early", noon.addDays(-1), QStringLiteral("REP1")));
            // This one and the next lie exactly on the two limits, which both count as inside the
            // range.
            b.insert(t, subOrder("from", noon, QStringLiteral("REP1")));
            b.insert(t, subOrder("to", later, QStringLiteral("REP1")));
            b.insert(t, subOrder("other-rep", noon, QStringLiteral("REP2")));
            // Within the range but without a code. In SQL a comparison with NULL is not true, so
            // the filter passes over it.
            b.insert(t, subOrder("walk-in", noon, std::nullopt));
        }));
        const auto rows = syncAwait(db().get(
                t.sales(QStringLiteral("b1"), {.affiliateCode = QStringLiteral("REP1"), .from = noon, .to = later})));
        QCOMPARE(rows.size(), 2);
        // The newer sale comes first, though it was inserted after the other.
        QCOMPARE(rows[0].id, QStringLiteral("to"));
        QCOMPARE(rows[1].id, QStringLiteral("from"));
        // Without a filter neither dates nor code apply, so all five come back, the one without a
        // code included.
        QCOMPARE(syncAwait(db().get(t.sales(QStringLiteral("b1")))).size(), 5);
    }
};

// As the class is declared in a source file, its moc output has to be included after it.
TRADVALE_TEST_MAIN(TablesTest)
#include "tst_tables.moc"
