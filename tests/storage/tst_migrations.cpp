/*
 * Builds database files as older versions of the app left them, opens them with AppDatabase and
 * checks the version number, the columns and the rows that come out. buildFixture replays the
 * steps of history through RawDatabaseFile, which reaches the file without AppDatabase, then adds
 * seed rows and stamps user_version last. AppDatabase creates or upgrades the file on its first
 * statement, which touch sends, so constructing it alone changes nothing on disk. A finished
 * upgrade is at version 16; a file stamped 17 keeps its number. The raw connection then reads back
 * the result, so a test does not rely on AppDatabase to judge its own work.
 */
#include "RawDatabaseFile.h"
#include "TestSupport.h"

#include "storage/AppDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The schema as each version of the app left it, written out as that version
// wrote it. A fixture of version N replays every step up to N.
struct HistoryStep
{
    // The schema version the file has reached once this step has run.
    int version;
    // One or more statements separated by semicolons, handed to RawDatabaseFile::exec in a single
    // call.
    const char *sql;
};

// The steps stand in ascending order and must stay so, because later ones alter tables that
// earlier ones create: step 2 adds columns to the staff table of step 1, step 13 to the
// business_customers of step 4. Versions 5 to 7 have no step, so a fixture of version 7 has the
// tables of version 4 and differs from it only in its stamp. To keep the fixtures true to old
// files, add new steps at the end rather than editing these.
const HistoryStep history[] = {
        {1, R"(
CREATE TABLE "listings" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "category_id" TEXT NULL,
  "subcategory_id" TEXT NULL, "global_category_id" TEXT NULL, "global_subcategory_id" TEXT NULL,
  "item_type" TEXT NOT NULL, "pricing_model" TEXT NOT NULL, "packages" TEXT NULL, "name" TEXT NOT NULL,
  "model" TEXT NULL, "brand" TEXT NULL, "description" TEXT NULL, "barcode" TEXT NULL, "cost_price" REAL NULL,
  "selling_price" REAL NOT NULL, "wholesale_price" REAL NULL, "affiliate_price" REAL NULL,
  "duration_minutes" INTEGER NULL, "service_location" TEXT NULL,
  "total_quantity_bought" INTEGER NOT NULL DEFAULT 0, "total_sold_so_far" INTEGER NOT NULL DEFAULT 0,
  "is_public" INTEGER NOT NULL DEFAULT 1 CHECK ("is_public" IN (0, 1)), "media_urls" TEXT NOT NULL,
  "deleted_at" INTEGER NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "categories" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "name" TEXT NOT NULL,
  "slug" TEXT NOT NULL, "deleted_at" INTEGER NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL,
  PRIMARY KEY ("id"));
CREATE TABLE "subcategories" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "category_id" TEXT NOT NULL,
  "name" TEXT NOT NULL, "slug" TEXT NOT NULL, "deleted_at" INTEGER NULL, "created_at" INTEGER NOT NULL,
  "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "inventory_ledger" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "listing_id" TEXT NOT NULL,
  "supplier_id" TEXT NULL, "quantity_delta" INTEGER NOT NULL, "unit_cost_price" REAL NULL, "type" TEXT NOT NULL,
  "notes" TEXT NULL, "idempotency_key" TEXT NULL, "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "locations" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "name" TEXT NOT NULL,
  "address" TEXT NULL, "phone" TEXT NULL, "deleted_at" INTEGER NULL, "created_at" INTEGER NOT NULL,
  "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "staff" ("id" TEXT NOT NULL, "user_id" TEXT NOT NULL, "business_id" TEXT NOT NULL,
  "role" TEXT NOT NULL, "permissions" TEXT NOT NULL,
  "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "deleted_at" INTEGER NULL,
  "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "suppliers" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "supplier_business_id" TEXT NULL,
  "name" TEXT NOT NULL, "email" TEXT NULL, "phone" TEXT NULL, "address" TEXT NULL, "deleted_at" INTEGER NULL,
  "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "sync_queue" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "target_table" TEXT NOT NULL,
  "action" TEXT NOT NULL, "record_id" TEXT NOT NULL, "payload" TEXT NOT NULL, "created_at" INTEGER NOT NULL);
)"},
        {2, R"(
ALTER TABLE "staff" ADD COLUMN "user_name" TEXT NULL;
ALTER TABLE "staff" ADD COLUMN "user_email" TEXT NULL;
ALTER TABLE "staff" ADD COLUMN "user_phone" TEXT NULL;
)"},
        {3, R"(
CREATE TABLE "global_categories" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "slug" TEXT NOT NULL,
  "type" TEXT NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "global_subcategories" ("id" TEXT NOT NULL, "global_category_id" TEXT NOT NULL,
  "name" TEXT NOT NULL, "slug" TEXT NOT NULL, PRIMARY KEY ("id"));
)"},
        {4, R"(
CREATE TABLE "business_customers" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "user_id" TEXT NOT NULL,
  "name" TEXT NOT NULL, "phone" TEXT NULL, "email" TEXT NULL, "address" TEXT NULL,
  "total_spent" REAL NOT NULL DEFAULT 0.0, "last_purchase_date" INTEGER NULL, "created_at" INTEGER NOT NULL,
  "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
)"},
        {8, R"(
CREATE TABLE "orders" ("id" TEXT NOT NULL, "user_id" TEXT NULL, "order_num" TEXT NOT NULL,
  "total_amount" INTEGER NOT NULL, "status" TEXT NOT NULL, "payment_method" TEXT NULL,
  "payment_status" TEXT NULL, "checkout_currency" TEXT NULL, "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "sub_orders" ("id" TEXT NOT NULL, "order_id" TEXT NOT NULL, "business_id" TEXT NOT NULL,
  "order_num" TEXT NOT NULL, "status" TEXT NOT NULL, "subtotal" INTEGER NOT NULL, "pricing_mode" TEXT NULL,
  "business_customer_id" TEXT NULL, "location_id" TEXT NULL, "applied_voucher" TEXT NULL,
  "affiliate_code" TEXT NULL, "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "order_items" ("id" TEXT NOT NULL, "order_id" TEXT NOT NULL, "sub_order_id" TEXT NOT NULL,
  "listing_id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "name" TEXT NOT NULL, "price" INTEGER NOT NULL,
  "quantity" INTEGER NOT NULL, "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
)"},
        {9, R"(ALTER TABLE "staff" ADD COLUMN "invite_status" TEXT NOT NULL DEFAULT 'PENDING';)"},
        {10, R"(ALTER TABLE "inventory_ledger" ADD COLUMN "staff_id" TEXT NULL;)"},
        {11, R"(
CREATE TABLE "business_settings" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "subdomain" TEXT NOT NULL,
  "vat_percentage" REAL NULL, "fee_bearer" TEXT NULL, "description" TEXT NULL, "logo_url" TEXT NULL,
  "banner_url" TEXT NULL, "default_currency" TEXT NULL, "label_width_mm" REAL NULL, "label_height_mm" REAL NULL,
  "label_show_price" INTEGER NULL CHECK ("label_show_price" IN (0, 1)),
  "label_show_name" INTEGER NULL CHECK ("label_show_name" IN (0, 1)), "label_print_type" TEXT NULL,
  "enable_vouchers" INTEGER NULL CHECK ("enable_vouchers" IN (0, 1)), "voucher_profit_spend_amount" REAL NULL,
  "voucher_reward_amount" REAL NULL, "voucher_max_usage_percentage" REAL NULL, "created_at" INTEGER NULL,
  "updated_at" INTEGER NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));
)"},
        {12, R"(ALTER TABLE "inventory_ledger" ADD COLUMN "reason_code" TEXT NULL;)"},
        {13, R"(
ALTER TABLE "business_customers" ADD COLUMN "voucher_code" TEXT NULL;
ALTER TABLE "business_customers" ADD COLUMN "voucher_balance" INTEGER NOT NULL DEFAULT 0;
)"},
        {14, R"(
ALTER TABLE "listings" ADD COLUMN "approval_status" TEXT NULL DEFAULT 'PENDING';
ALTER TABLE "listings" ADD COLUMN "rejection_reason" TEXT NULL;
)"},
        {15, R"(ALTER TABLE "listings" ADD COLUMN "store_stocks" TEXT NULL;)"},
};

// Rows every fixture holds, in the columns of the first schema (and of
// version 4 for the customer), so that upgrades can be checked for keeping them.
const char *seedRows = R"(
INSERT INTO "listings" ("id", "business_id", "item_type", "pricing_model", "name", "selling_price", "media_urls",
  "created_at", "updated_at") VALUES ('l1', 'b1', 'PRODUCT', 'FIXED', 'Soap', 1500.0, '[]', 1700000000, 1700000000);
INSERT INTO "staff" ("id", "user_id", "business_id", "role", "permissions", "created_at", "updated_at")
  VALUES ('s1', 'u1', 'b1', 'CASHIER', '["pos"]', 1700000000, 1700000000);
INSERT INTO "inventory_ledger" ("id", "business_id", "listing_id", "quantity_delta", "type", "created_at")
  VALUES ('e1', 'b1', 'l1', 12, 'RESTOCK', 1700000000);
)";
// Kept apart from seedRows because the table exists only from step 4 on. The user_id column is NOT
// NULL, so a customer without a user holds an empty text there.
const char *seedCustomer = R"(
INSERT INTO "business_customers" ("id", "business_id", "user_id", "name", "total_spent", "created_at", "updated_at")
  VALUES ('c1', 'b1', '', 'Ada', 1250.5, 1700000000, 1700000000);
)";

// The number of columns of each table at version 15.
const QHash<QString, int> columnCounts{
        {"listings", 30},   {"categories", 7},         {"subcategories", 8},        {"inventory_ledger", 12},
        {"locations", 8},   {"staff", 13},             {"suppliers", 10},           {"sync_queue", 6},
        {"global_categories", 4}, {"global_subcategories", 4}, {"business_customers", 13}, {"orders", 9},
        {"sub_orders", 12}, {"order_items", 9},        {"business_settings", 21},
};

// Writes a file as an app of the given version would have left it. It expects a version of at
// least 1, since the seed rows need the tables of step 1. extraSql runs after the seeding and
// before the stamp, so it can put the file in a state between two versions, such as a column that
// a later step is going to add.
void buildFixture(const QString &path, int version, const QString &extraSql = {})
{
    // The raw connection is a local, so it is gone when the function returns and AppDatabase meets
    // a file that nobody else holds open.
    RawDatabaseFile file(path);
    for (const HistoryStep &step : history) {
        // Takes the steps up to and including the version: 8 replays 1, 2, 3, 4 and 8, while 17
        // replays the whole list, which ends at 15.
        if (step.version <= version)
            file.exec(QString::fromUtf8(step.sql));
    }
    // The inserts name just columns of the first schema, so they work at any version. Columns
    // added by a replayed step get their SQL default here; those of later steps have to be filled
    // in by the upgrade.
    file.exec(QString::fromUtf8(seedRows));
    if (version >= 4)
        file.exec(QString::fromUtf8(seedCustomer));
    // Stands for a table that only a newer build knows, so that a test can check that opening the
    // file leaves it there.
    if (version > 16)
        file.exec(QStringLiteral("CREATE TABLE loyalty_points (id TEXT PRIMARY KEY, points INTEGER);"));
    if (!extraSql.isEmpty())
        file.exec(extraSql);
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Any statement opens the file and runs the create or upgrade step first.
void touch(AppDatabase &db)
{
    // A select adds no rows, so what a test finds afterwards is the work of the open step alone.
    // syncAwait waits for the result and passes on an exception, which is how a failed upgrade
    // reaches the caller.
    syncAwait(db.get(db.syncQueue().select()));
}

} // namespace

// QTest runs init before each test function, and before each data row of those that have a
// matching _data function.
class MigrationsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the files of the whole run and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    // The file of the current test, set by init. Nothing exists there until a fixture is built or
    // AppDatabase runs a statement.
    QString m_path;

private slots:
    // Gives the coming test a path with no file behind it.
    void init()
    {
        // The pattern matches any text, so a single Qt warning fails the test, even when the
        // values it compares are right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The data tag goes after the suffix, so row 13 of upgradeKeepsExistingRows uses
        // "upgradeKeepsExistingRows.db13". A test without rows has no tag and its name ends in
        // ".db".
        m_path = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()) + QTest::currentDataTag());
        QFile::remove(m_path);
    }

    // Each row gives the version to build, extra SQL for a file caught between versions, and the
    // version expected after opening. Version 0 means that no file is built, so that row takes the
    // create path instead of the upgrade path.
    void opensEveryVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<int>("expectedVersion");

        QTest::newRow("new file") << 0 << QString() << 16;
        QTest::newRow("1") << 1 << QString() << 16;
        QTest::newRow("3") << 3 << QString() << 16;
        QTest::newRow("4") << 4 << QString() << 16;
        QTest::newRow("7") << 7 << QString() << 16;
        QTest::newRow("8") << 8 << QString() << 16;
        // The step to version 9 adds this very column, and SQLite refuses a second ADD COLUMN of
        // the same name. The upgrade therefore has to notice the column and carry on, still ending
        // with the 13 staff columns: 9 from step 1, 3 from step 2 and this one.
        QTest::newRow("8 with invite_status already added")
                << 8 << QStringLiteral(R"(ALTER TABLE staff ADD COLUMN invite_status TEXT NOT NULL DEFAULT 'PENDING')")
                << 16;
        QTest::newRow("13") << 13 << QString() << 16;
        // The same case for listings. The step to 14 adds two columns and only the first is
        // present, so skipping the whole step would leave rejection_reason out and the count at 29
        // instead of 30.
        QTest::newRow("13 with approval_status already added")
                << 13 << QStringLiteral(R"(ALTER TABLE listings ADD COLUMN approval_status TEXT NULL DEFAULT 'PENDING')")
                << 16;
        QTest::newRow("15") << 15 << QString() << 16;
        // Here the table that version 16 brings is already present with four of its seven columns,
        // so the upgrade has to extend it rather than just create it if it is missing.
        QTest::newRow("15 with the sync engine's owner table")
                << 15
                << QStringLiteral("CREATE TABLE sync_queue_owner (queue_id INTEGER NOT NULL PRIMARY KEY, "
                                  "business_id TEXT, user_id TEXT, set_aside TEXT)")
                << 16;
        // An older build must not stamp such a file back to 16: the newer build would then repeat
        // steps on tables that already have them.
        QTest::newRow("17, from a newer build") << 17 << QString() << 17;
    }

    void opensEveryVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, extraSql);
        QFETCH(int, expectedVersion);
        // For version 0 the path stays empty and AppDatabase has to create the file itself.
        if (version > 0)
            buildFixture(m_path, version, extraSql);

        {
            // The braces end the database's life before the file is inspected, so the raw
            // connection reads what a finished session left behind.
            AppDatabase db(m_path);
            touch(db);
        }

        RawDatabaseFile file(m_path);
        QCOMPARE(file.userVersion(), expectedVersion);
        // Comparing both the set and the list tells two mistakes apart: a missing column makes
        // both counts too small, while a name listed twice makes only the set smaller than the
        // list.
        for (auto it = columnCounts.cbegin(); it != columnCounts.cend(); ++it) {
            const QStringList columns = file.columns(it.key());
            QCOMPARE(QSet<QString>(columns.cbegin(), columns.cend()).size(), it.value());
            QCOMPARE(columns.size(), it.value());
        }
        // The exact table count is checked only up to version 16, because a newer file may hold
        // tables this build knows nothing of. SQLite keeps its own sqlite_sequence table for the
        // AUTOINCREMENT queue; the expected 17 does not include it.
        if (version > 16) {
            QVERIFY(file.tables().contains(QStringLiteral("loyalty_points")));
        } else {
            // The fifteen tables, the change queue's owners and its journal.
            QCOMPARE(file.tables().size(), 17);
            // The order matters here as well as the names. The last three columns follow the
            // original four, so a table created afresh and one extended from the old form end up
            // alike.
            QCOMPARE(file.columns(QStringLiteral("sync_queue_owner")),
                     QStringList({"queue_id", "business_id", "user_id", "set_aside", "status", "set_aside_at", "tries"}));
            QCOMPARE(file.columns(QStringLiteral("sync_queue_journal")).size(), 14);
        }
    }

    // Rows written by an older version read back with the added columns at
    // their SQL defaults.
    void upgradeKeepsExistingRows_data()
    {
        QTest::addColumn<int>("version");
        // The values lie on both sides of the steps that add tables or columns to the seeded rows.
        // Fixtures 16 and 17 hold the tables of step 15, as history has no later step; 17 gets
        // loyalty_points too.
        for (int version : {1, 3, 4, 7, 8, 13, 15, 16, 17})
            QTest::addRow("%d", version) << version;
    }

    void upgradeKeepsExistingRows()
    {
        QFETCH(int, version);
        buildFixture(m_path, version);
        // No touch is needed: the first select below opens the file and runs the upgrade before it
        // reads.
        AppDatabase db(m_path);

        const auto listings = syncAwait(db.get(db.listings().select()));
        QCOMPARE(listings.size(), 1);
        QCOMPARE(listings[0].name, QStringLiteral("Soap"));
        QCOMPARE(listings[0].sellingPrice, 1500.0);
        QCOMPARE(listings[0].isPublic, true);
        // Dates are stored as whole seconds since the epoch, so the seeded 1700000000 must come
        // back as that same instant.
        QCOMPARE(listings[0].createdAt, QDateTime::fromSecsSinceEpoch(1700000000));
        // For fixtures below 14 this value comes from the upgrade's ADD COLUMN, which gives
        // existing rows the default; from 14 on the fixture's own schema supplied it at the
        // insert. The row must look the same either way.
        QCOMPARE(listings[0].approvalStatus, std::optional<QString>(QStringLiteral("PENDING")));
        QCOMPARE(listings[0].rejectionReason, std::nullopt);
        QCOMPARE(listings[0].storeStocks, std::nullopt);

        const auto staff = syncAwait(db.get(db.staff().select()));
        QCOMPARE(staff.size(), 1);
        QCOMPARE(staff[0].permissions, QStringLiteral("[\"pos\"]"));
        QCOMPARE(staff[0].userName, std::nullopt);
        // The same holds for this column, which arrives with step 9. It is NOT NULL, so the staff
        // row could not have been kept without a default.
        QCOMPARE(staff[0].inviteStatus, QStringLiteral("PENDING"));
        QCOMPARE(staff[0].isActive, true);

        const auto ledger = syncAwait(db.get(db.inventoryLedger().select()));
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(ledger[0].quantityDelta, 12);
        QCOMPARE(ledger[0].staffId, std::nullopt);
        QCOMPARE(ledger[0].reasonCode, std::nullopt);

        const auto customers = syncAwait(db.get(db.businessCustomers().select()));
        // Below version 4 there was no customer table to seed, so the upgrade creates it and it
        // must be empty.
        QCOMPARE(customers.size(), version >= 4 ? 1 : 0);
        if (version >= 4) {
            QCOMPARE(customers[0].totalSpent, 1250.5);
            QCOMPARE(customers[0].voucherCode, std::nullopt);
            QCOMPARE(customers[0].voucherBalance, 0);
        }
    }

    // A ladder that fails half-way (here: version 8 without its ledger table, so
    // the step to version 10 fails after the step to 9 ran) leaves the file as
    // it was, and the next start climbs it again once the cause is gone.
    void failedUpgradeLeavesFileAsItWas()
    {
        // Version 8 is chosen so that one step can succeed before the failure: step 9 touches only
        // staff, while step 10 alters the table dropped here.
        buildFixture(m_path, 8);
        RawDatabaseFile(m_path).exec(QStringLiteral("DROP TABLE inventory_ledger"));
        // Taken before the first open, to show later that the column added by step 9 was rolled
        // back.
        const QStringList staffBefore = RawDatabaseFile(m_path).columns(QStringLiteral("staff"));

        {
            AppDatabase db(m_path);
            QVERIFY_THROWS_EXCEPTION(storage::DatabaseError, touch(db));
            // Each statement tries the open again; while the cause stays, it fails alike.
            QVERIFY_THROWS_EXCEPTION(storage::DatabaseError, syncAwait(db.get(db.listings().select())));
            // Read while the AppDatabase still exists: a failed open must leave the old stamp in
            // place and not lock out other connections.
            QCOMPARE(RawDatabaseFile(m_path).userVersion(), 8);
        }
        {
            RawDatabaseFile file(m_path);
            QCOMPARE(file.userVersion(), 8);
            QCOMPARE(file.columns(QStringLiteral("staff")), staffBefore);
            // This table belongs to step 11, past the failing one, so its presence would mean that
            // the ladder went on after the error.
            QVERIFY(!file.tables().contains(QStringLiteral("business_settings")));
            // Puts back the ledger as version 8 had it, with ten columns. The next climb adds
            // staff_id and reason_code, which gives the 12 checked at the end. The seeded entry
            // went with the dropped table and is not restored.
            file.exec(QStringLiteral(R"(CREATE TABLE inventory_ledger (id TEXT NOT NULL PRIMARY KEY,
                business_id TEXT NOT NULL, listing_id TEXT NOT NULL, supplier_id TEXT, quantity_delta INTEGER NOT NULL,
                unit_cost_price REAL, type TEXT NOT NULL, notes TEXT, idempotency_key TEXT,
                created_at INTEGER NOT NULL))"));
        }

        // A new object stands for the next start of the app.
        AppDatabase db(m_path);
        touch(db);
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 16);
        QCOMPARE(RawDatabaseFile(m_path).columns(QStringLiteral("inventory_ledger")).size(), 12);
    }

    // The owner table an older build made on first use keeps its rows: a row
    // it set aside (a sale whose order was gone) is set aside now too, with
    // its reason; the others are queued, tried 0 times.
    void version16KeepsTheQueueOwners()
    {
        // The fixture leaves sync_queue empty, so owner rows 1 and 2 belong to no queued change.
        // The upgrade has to keep them all the same.
        buildFixture(m_path, 15,
                     QStringLiteral("CREATE TABLE sync_queue_owner (queue_id INTEGER NOT NULL PRIMARY KEY, "
                                    "business_id TEXT, user_id TEXT, set_aside TEXT);"
                                    "INSERT INTO sync_queue_owner VALUES (1, 'b1', 'u1', NULL);"
                                    "INSERT INTO sync_queue_owner VALUES (2, 'b1', 'u1', 'Order o-9 is missing on this device');"));
        {
            AppDatabase db(m_path);
            touch(db);
        }
        RawDatabaseFile file(m_path);
        QCOMPARE(file.userVersion(), 16);
        // Folds the table into one text, rows joined by "|", so one comparison covers the values
        // and the number of rows. The coalesce is needed because joining with NULL gives NULL and
        // group_concat skips NULLs: row 1, which has no reason, would vanish from the result. The
        // inner ORDER BY puts row 1 before row 2.
        QCOMPARE(file.scalar(QStringLiteral("SELECT group_concat(queue_id || ':' || business_id || ':' || status || ':' || "
                                            "tries || ':' || coalesce(set_aside, '-'), '|') FROM "
                                            "(SELECT * FROM sync_queue_owner ORDER BY queue_id)"))
                         .toString(),
                 QStringLiteral("1:b1:QUEUED:0:-|2:b1:SET_ASIDE:0:Order o-9 is missing on this device"));
    }

    void creatingTheDatabaseCreatesNoFile()
    {
        // Constructing the object must stay free of disk access; the file appears with the first
        // statement.
        AppDatabase db(m_path);
        QVERIFY(!QFile::exists(m_path));
        touch(db);
        QVERIFY(QFile::exists(m_path));
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 16);
    }

    void defaultFileIsInTheApplicationDataFolder()
    {
        // Qt derives this folder from the application's name, so test and AppDatabase agree only
        // as long as both ask under the same name.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString expected = QDir(folder).filePath(QStringLiteral("tradvale.db"));
        // This folder outlives the run, unlike m_dir, so a file left by an earlier run has to go
        // first or the check that nothing exists yet would fail.
        QFile::remove(expected);

        AppDatabase db;
        // The path is known before the file is opened, so callers can ask for it without creating
        // anything.
        QCOMPARE(db.filePath(), expected);
        QVERIFY(!QFile::exists(expected));
        touch(db);
        QVERIFY(QFile::exists(expected));
    }
};

// The class is declared in a source file, so the moc output is included below it; without that
// include its Q_OBJECT parts would be missing at link time.
TRADVALE_TEST_MAIN(MigrationsTest)
#include "tst_migrations.moc"
