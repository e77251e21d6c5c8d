// Two measurements of the counter, each against a baseline of the same run:
//
// Scan: 1,000 barcodes of a 50,000-listing catalogue scanned into the cart
// (the look-up, the line added, the cart model updated), against raw indexed
// sqlite3 look-ups of the same codes on the same file. Goal: within 3x. The
// counter looks barcodes up in memory once it has read the business's
// listings at opening; that reading is paid once per counter, printed on its
// own and not part of the ratio.
//
// Checkout: storing a 30-line sale (order, sub-order, items and the queue
// row, one transaction) through LocalRepository, against raw prepared inserts
// of the same rows in one transaction. Goal: within 1.5x, with the files on
// disk and on tmpfs (the folder is made under TMPDIR).
//
// Prints both ratios; exits non-zero when either misses its bound.

#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/PosBarcodeIndex.h"
#include "pos/PosScannerController.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "ui/ToastHelper.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The scans touch 1,000 of these listings, so the ratio reflects finding a few codes in a large
// table.
constexpr int catalogue = 50000;
constexpr int scans = 1000;
constexpr int saleLines = 30;
// With 30 lines each, 200 sales write 6,000 item rows and make 200 commits per round on either
// side.
constexpr int sales = 200;

// Keeps debug and info output out of the timed loops; warnings and graver messages still go to the
// error output.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Gives a 13-character code, "61" and the number padded to 11 digits: 7919 becomes 6100000007919.
// Each listing gets its own code, which the counts in rawLookups and the cart check rely on.
QString codeOf(int i)
{
    return QStringLiteral("61%1").arg(i, 11, 10, QLatin1Char('0'));
}

// Writes the whole catalogue as a single batch, as committing 50,000 rows one by one would make
// the set-up far slower. It is called before any clock starts.
void fillCatalogue(AppDatabase &db)
{
    const QDateTime now = QDateTime::currentDateTime();
    syncAwait(db.batch([now](storage::Batch &batch) {
        for (int i = 0; i < catalogue; ++i) {
            LocalListing row;
            row.id = QStringLiteral("lst-%1").arg(i);
            row.businessId = QStringLiteral("biz-1");
            row.itemType = QStringLiteral("PRODUCT");
            row.pricingModel = QStringLiteral("FIXED");
            row.name = QStringLiteral("Listing number %1").arg(i);
            row.brand = QStringLiteral("Brand %1").arg(i % 30);
            // The same function produces the codes to scan, so each scanned code belongs to
            // exactly one listing.
            row.barcode = codeOf(i);
            row.sellingPrice = 1000 + i % 500;
            row.costPrice = 700;
            row.mediaUrls = QStringLiteral("[]");
            row.createdAt = now;
            row.updatedAt = now;
            batch.insertOrReplace(ListingsTable::instance(), row);
        }
    }), 600000);
}

// The baseline for the scan: one statement, prepared before the clock starts, is bound and stepped
// again for each code. Opening, preparing and closing are left out of the time.
double rawLookups(const QString &path, const QStringList &codes)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *select = nullptr;
    // With LIMIT 2, a code shared by two listings would return both rows and push found above the
    // number of codes, so the check at the end also notices duplicates.
    sqlite3_prepare_v2(db,
                       "SELECT * FROM listings WHERE business_id = ? AND deleted_at IS NULL AND barcode = ? LIMIT 2",
                       -1, &select, nullptr);
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (const QString &code : codes) {
        const QByteArray text = code.toUtf8();
        sqlite3_bind_text(select, 1, "biz-1", -1, SQLITE_STATIC);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the byte array lives for one pass
        // of the loop. The business id is a literal and needs no copy.
        sqlite3_bind_text(select, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Read every column, as a mapped row would.
            for (int c = 0; c < sqlite3_column_count(select); ++c)
                sqlite3_column_text(select, c);
            ++found;
        }
        // A statement that has been stepped must be reset before it takes new bindings; without
        // this the second code could not be bound.
        sqlite3_reset(select);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (found != codes.size())
        std::fprintf(stderr, "raw look-ups found %d of %lld\n", found, qlonglong(codes.size()));
    return ms;
}

// One sale as plain rows, built once and handed to both the repository and the raw inserts, so the
// two sides store the same orders and lines.
struct Sale
{
    LocalOrder order;
    LocalSubOrder subOrder;
    QList<LocalOrderItem> items;
};

// Builds an order, its one sub-order and 30 lines, tied together by ids made here. The amounts are
// fixed figures, not sums of the lines, as only the cost of storing is measured.
Sale makeSale()
{
    Sale sale;
    const QDateTime now = QDateTime::currentDateTime();
    // A fresh UUID keeps the sales apart, so no insert of one sale lands on the row of another.
    sale.order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sale.order.userId = QString();
    // The suffix is the first six characters of the id in capitals: an id starting 1a2b3c4d gives
    // 1A2B3C.
    sale.order.orderNum = QStringLiteral("TV-20260301-") + sale.order.id.left(6).toUpper();
    sale.order.totalAmount = 123456;
    sale.order.status = QStringLiteral("COMPLETED");
    sale.order.paymentMethod = QStringLiteral("CASH");
    sale.order.paymentStatus = QStringLiteral("PAID");
    sale.order.checkoutCurrency = QStringLiteral("NGN");
    sale.order.createdAt = now;
    sale.subOrder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sale.subOrder.orderId = sale.order.id;
    sale.subOrder.businessId = QStringLiteral("biz-1");
    sale.subOrder.orderNum = sale.order.orderNum + QStringLiteral("-S1");
    sale.subOrder.status = QStringLiteral("COMPLETED");
    sale.subOrder.subtotal = 123456;
    sale.subOrder.pricingMode = QStringLiteral("selling");
    sale.subOrder.createdAt = now;
    for (int i = 0; i < saleLines; ++i) {
        LocalOrderItem item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.orderId = sale.order.id;
        item.subOrderId = sale.subOrder.id;
        // The ids follow the pattern of fillCatalogue, but the checkout part writes no catalogue
        // into its databases.
        item.listingId = QStringLiteral("lst-%1").arg(i);
        item.businessId = QStringLiteral("biz-1");
        item.name = QStringLiteral("Listing number %1").arg(i);
        item.price = 1000 + i;
        // Quantities run 1, 2, 3 and start over.
        item.quantity = 1 + i % 3;
        item.createdAt = now;
        sale.items.append(item);
    }
    return sale;
}

// The UTF-8 bytes live only until this function returns while the statement is stepped later, so
// SQLite has to copy them; SQLITE_STATIC would leave it a dangling pointer. Indexes count from 1,
// as SQLite numbers its parameters.
void bindText(sqlite3_stmt *s, int index, const QString &value)
{
    const QByteArray text = value.toUtf8();
    sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The baseline for the checkout: four prepared statements reused for every sale, with one
// transaction per sale. The tables must already exist in the file, which main sees to by opening
// it through AppDatabase first.
double rawSales(const QString &path, const QList<Sale> &all)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *order = nullptr;
    sqlite3_stmt *sub = nullptr;
    sqlite3_stmt *item = nullptr;
    sqlite3_stmt *queue = nullptr;
    // Columns that are not named here take the defaults of the table. The order of the names sets
    // the parameter numbers used in the loop below, so the two must change together.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO orders (id, user_id, order_num, total_amount, status, payment_method, "
                           "payment_status, checkout_currency, created_at) VALUES (?,?,?,?,?,?,?,?,?)", -1, &order, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO sub_orders (id, order_id, business_id, order_num, status, subtotal, "
                           "pricing_mode, created_at) VALUES (?,?,?,?,?,?,?,?)", -1, &sub, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO order_items (id, order_id, sub_order_id, listing_id, business_id, name, "
                           "price, quantity, created_at) VALUES (?,?,?,?,?,?,?,?,?)", -1, &item, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO sync_queue (target_table, action, record_id, payload, created_at) "
                           "VALUES (?,?,?,?,?)", -1, &queue, nullptr);
    // Started after the statements are prepared, so each sale pays only for binding, stepping and
    // committing.
    QElapsedTimer timer;
    timer.start();
    for (const Sale &sale : all) {
        // Without an explicit transaction each insert would commit by itself, 33 commits per sale
        // (order, sub-order, 30 items, queue row) instead of one, and the baseline would be far
        // too slow to compare against.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        bindText(order, 1, sale.order.id);
        bindText(order, 2, QString());
        bindText(order, 3, sale.order.orderNum);
        sqlite3_bind_int64(order, 4, sale.order.totalAmount);
        bindText(order, 5, sale.order.status);
        // This and the other starred fields are read without a check, so makeSale has to fill them
        // in.
        bindText(order, 6, *sale.order.paymentMethod);
        bindText(order, 7, *sale.order.paymentStatus);
        bindText(order, 8, *sale.order.checkoutCurrency);
        // Times are bound as whole seconds since the epoch.
        sqlite3_bind_int64(order, 9, sale.order.createdAt.toSecsSinceEpoch());
        sqlite3_step(order);
        sqlite3_reset(order);
        bindText(sub, 1, sale.subOrder.id);
        bindText(sub, 2, sale.subOrder.orderId);
        bindText(sub, 3, sale.subOrder.businessId);
        bindText(sub, 4, sale.subOrder.orderNum);
        bindText(sub, 5, sale.subOrder.status);
        sqlite3_bind_int64(sub, 6, sale.subOrder.subtotal);
        bindText(sub, 7, *sale.subOrder.pricingMode);
        sqlite3_bind_int64(sub, 8, sale.subOrder.createdAt.toSecsSinceEpoch());
        sqlite3_step(sub);
        sqlite3_reset(sub);
        for (const LocalOrderItem &line : sale.items) {
            bindText(item, 1, line.id);
            bindText(item, 2, line.orderId);
            bindText(item, 3, line.subOrderId);
            bindText(item, 4, line.listingId);
            bindText(item, 5, line.businessId);
            bindText(item, 6, line.name);
            sqlite3_bind_int64(item, 7, line.price);
            sqlite3_bind_int64(item, 8, line.quantity);
            sqlite3_bind_int64(item, 9, line.createdAt.toSecsSinceEpoch());
            sqlite3_step(item);
            // Resetting makes the statement ready for the next line; the bindings stay in place
            // until they are overwritten, so every parameter is set again on each pass.
            sqlite3_reset(item);
        }
        // The queue row points to the order through its record id and closes the same transaction,
        // so a sale and its queue entry are committed together.
        bindText(queue, 1, QStringLiteral("marketplace_checkout"));
        bindText(queue, 2, QStringLiteral("INSERT"));
        bindText(queue, 3, sale.order.id);
        bindText(queue, 4, QStringLiteral("{}"));
        sqlite3_bind_int64(queue, 5, sale.order.createdAt.toSecsSinceEpoch());
        sqlite3_step(queue);
        sqlite3_reset(queue);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Taken before finalizing and closing; the store's clock is likewise read before its database
    // is closed.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    for (sqlite3_stmt *s : {order, sub, item, queue})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    FakePlatform platform;
    FakeClock clock;
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "user-1"}}));
    QTemporaryDir dir;
    bool ok = true;
    // An optional first argument, scan or checkout, runs just that part; without one both run.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (only.isEmpty() || only == "scan") {
        const QString path = dir.path() + QStringLiteral("/scan.db");
        AppDatabase db(path);
        // Registered before any counter is created, and removed again before this database goes
        // out of scope.
        Services::put(&db);
        fillCatalogue(db);
        QStringList codes;
        // The step of 7919 shares no factor with 50,000, so the 1,000 codes are all different and
        // spread over the table: listings 0, 7919, 15838 and so on, with the eighth wrapping round
        // to 5433.
        for (int i = 0; i < scans; ++i)
            codes << codeOf((i * 7919) % catalogue);
        // Starting values larger than any real time, so the first round replaces them. Each figure
        // then keeps the best of three rounds, which leaves out rounds slowed by other work on the
        // machine.
        double ours = 1e12;
        double raw = 1e12;
        double opening = 1e12;
        double unread = 1e12;
        for (int round = 0; round < 3; ++round) {
            {
                // A counter that has not read its barcodes (not started):
                // every scan asks the database thread, as before the index.
                PosScannerController cold;
                QElapsedTimer timer;
                timer.start();
                for (const QString &code : codes)
                    syncAwait(cold.addScanResultAsync(code));
                unread = std::min(unread, double(timer.nsecsElapsed()) / 1e6);
                // The toast helper is one shared instance, so what these scans left in it would
                // carry over into the next pass. It is cleared after the time is taken.
                ToastHelper::instance().clear();
            }
            // A new counter each round, made after the cold one is gone, so the opening is
            // measured anew and the cart to be checked is this counter's own.
            PosScannerController pos;
            QElapsedTimer timer;
            timer.start();
            pos.start();
            PosBarcodeIndex *index = pos.barcodeIndex();
            // Asked before waiting, because a signal sent before the connections exist would be
            // missed and the loop would then sit out its full minute.
            if (!index->isCurrentFor(QStringLiteral("biz-1"))) {
                QEventLoop loop;
                QObject::connect(index, &PosBarcodeIndex::caughtUp, &loop, &QEventLoop::quit);
                // A failed read ends the wait as well, and the timer covers the case where neither
                // signal comes.
                QObject::connect(index, &PosBarcodeIndex::failed, &loop, &QEventLoop::quit);
                QTimer::singleShot(60000, &loop, &QEventLoop::quit);
                loop.exec();
            }
            opening = std::min(opening, double(timer.nsecsElapsed()) / 1e6);
            // The loop may have ended through failure or the time limit, so the state is asked
            // again rather than taken from the fact that the wait is over.
            if (!index->isCurrentFor(QStringLiteral("biz-1")))
                std::fprintf(stderr, "the counter did not finish reading its barcodes\n");
            // Restarted here so that reading the barcodes stays out of the scan time; it has
            // already gone into opening.
            timer.restart();
            for (const QString &code : codes)
                syncAwait(pos.addScanResultAsync(code));
            ours = std::min(ours, double(timer.nsecsElapsed()) / 1e6);
            // All the codes differ, so each scan should have added a line of its own. A different
            // size means some scans were not timed as intended.
            if (pos.cart().size() != scans)
                std::fprintf(stderr, "the cart holds %lld lines\n", qlonglong(pos.cart().size()));
            ToastHelper::instance().clear();
            // Run in the same round on the same file, right after the counter's scans, so both
            // sides meet similar conditions.
            raw = std::min(raw, rawLookups(path, codes));
        }
        const double ratio = ours / raw;
        std::printf("scan of %d codes in %d listings: counter %.1f ms, raw look-ups %.1f ms, ratio %.2f (goal 3.00)\n",
                    scans, catalogue, ours, raw, ratio);
        std::printf("  paid once when the counter opens: reading the barcodes of %d listings %.1f ms\n", catalogue,
                    opening);
        // Printed for comparison only: this figure plays no part in the exit status.
        std::printf("  for comparison, each scan asking the database thread: %.1f ms, ratio %.2f\n", unread,
                    unread / raw);
        ok = ok && ratio <= 3.0;
        Services::reset();
    }

    if (only.isEmpty() || only == "checkout") {
        // Built once, before any timing, so making ids and strings is charged to neither side and
        // all rounds store the same sales.
        QList<Sale> all;
        for (int i = 0; i < sales; ++i)
            all << makeSale();
        double ours = 1e12;
        double raw = 1e12;
        for (int round = 0; round < 3; ++round) {
            // Every round writes to a new file, so the same ids can be stored again without
            // replacing rows, and no round starts with a larger table than another.
            AppDatabase db(dir.path() + QStringLiteral("/sales%1.db").arg(round));
            syncAwait(db.get(db.orders().select().limit(1))); // opens the file outside the timing
            LocalRepository repository(&db);
            QElapsedTimer timer;
            timer.start();
            // Each sale is awaited before the next begins, so the sales are stored one after
            // another, as in the baseline.
            for (const Sale &sale : all)
                syncAwait(repository.saveCheckoutLocally(sale.items, sale.order, {sale.subOrder}));
            ours = std::min(ours, double(timer.nsecsElapsed()) / 1e6);
            // Closed before the raw inserts start, so the store's connection is no longer open
            // while the baseline is timed.
            db.close();
            const QString rawPath = dir.path() + QStringLiteral("/raw%1.db").arg(round);
            {
                // Opening the raw file through AppDatabase gives it the app's own tables, so both
                // sides insert into the same schema. It is closed before rawSales opens a
                // connection of its own.
                AppDatabase schema(rawPath);
                syncAwait(schema.get(schema.orders().select().limit(1)));
                schema.close();
            }
            raw = std::min(raw, rawSales(rawPath, all));
        }
        const double ratio = ours / raw;
        std::printf("checkout of %d sales of %d lines: store %.1f ms, raw inserts %.1f ms, ratio %.2f (goal 1.50)\n",
                    sales, saleLines, ours, raw, ratio);
        // Combined with the earlier result, so a missed scan goal still fails the run when the
        // checkout meets its own.
        ok = ok && ratio <= 1.5;
    }
    return ok ? 0 : 1;
}
