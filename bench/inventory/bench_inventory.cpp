// The inventory list at 10,000 listings: the catalogue model bound to its
// live query, one listing's price changed through the repository, and the
// time until the model has read the table again and changed that one row in
// place (one dataChanged; no reset, no layout change, no rows moved). The
// baseline is a raw prepared SQLite read of the same 10,000 rows in the same
// run. Goal: within 2x, for an edit on its own and for an edit that follows
// a commit of 500 rows.
//
// Exits non-zero when the row was not changed in place or the bound is missed.

#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "inventory/InventoryController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The ids carry five padded digits, so indexes up to 99999 keep the same width. The fill check,
// the raw read's row count and the printed figures all use this number.
constexpr int rows = 10000;
// An odd count gives a true middle value: the medians below take index rounds / 2, which is 2, the
// third of five sorted times.
constexpr int rounds = 5;
// The large commit covers lst-05000 to lst-05499, clear of the single edits at 1234 to 1238 and
// 2345 to 2349.
constexpr int largeCommit = 500;

// Drops debug and info messages so that printing them does not weigh on the timings; warnings and
// anything graver still reach the error output.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Polls the condition and runs this thread's events between checks, so queued results can reach
// the model. A condition that already holds returns true without running an event. One that never
// holds makes this a plain pause of timeoutMs that still delivers events, which is how main uses
// it to collect late signals.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The 5 ms limit bounds one pass over the pending events, so the condition is looked at
        // again soon after the change that fulfils it, and the measured time gains little from the
        // polling.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Reads every column of the business's live listings, newest first, as the
// live query does, with the plain C interface.
double rawReadMs(const QString &path)
{
    // A read-only connection of its own, opened before the clock starts: the baseline pays for
    // preparing, stepping and finalizing, not for opening the file.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM listings WHERE business_id = ? AND deleted_at IS NULL ORDER BY created_at DESC",
                       -1, &select, nullptr);
    // SQLITE_STATIC lets SQLite keep the pointer without copying, which holds here because a
    // string literal outlives the statement.
    sqlite3_bind_text(select, 1, "biz-1", -1, SQLITE_STATIC);
    int read = 0;
    qint64 checksum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(select);
        for (int c = 0; c < columns; ++c) {
            // Each value is fetched in its stored type and text is turned into a QString, so the
            // baseline pays for decoding too and not just for stepping over rows. NULL columns add
            // nothing to the sum.
            switch (sqlite3_column_type(select, c)) {
            case SQLITE_TEXT:
                checksum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, c)),
                                              sqlite3_column_bytes(select, c)).size();
                break;
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(select, c);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(select, c));
                break;
            default:
                break;
            }
        }
        ++read;
    }
    // The statement has to be finalized before sqlite3_close, which refuses to close a connection
    // that still has one open.
    sqlite3_finalize(select);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    // Testing the sum as well as the count puts the fetched values to use. Either one being off
    // means the baseline did not read the table it is meant to read.
    if (read != rows || checksum == 0)
        std::fprintf(stderr, "raw read saw %d rows\n", read);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QTemporaryDir dir;
    FakePlatform platform;
    platform.standardPaths.documents = dir.path();
    syncAwait(SessionManager::initSharedPrefrence());
    // The business in the token is the one written on every row below and bound in rawReadMs, so
    // the model and the baseline select the same listings.
    SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "user-1"}}));
    const QString path = dir.path() + QStringLiteral("/tradvale.db");
    AppDatabase db(path);
    // Registered before the controller is obtained further down, and taken out again at the end of
    // main while the database still exists.
    Services::put(&db);

    const QDateTime start = QDateTime::currentDateTimeUtc();
    // The whole table goes in as one transaction. The coroutine captures locals by reference,
    // which works because syncAwait returns only once it has finished.
    syncAwait(db.transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        for (int i = 0; i < rows; ++i) {
            LocalListing l;
            // Padded to five digits, 42 becomes lst-00042. The edits below build their ids the
            // same way, and a different width would find no row.
            l.id = QStringLiteral("lst-%1").arg(i, 5, 10, QLatin1Char('0'));
            l.businessId = QStringLiteral("biz-1");
            // Every fifth listing is a service, which makes 2,000 services and 8,000 products.
            l.itemType = i % 5 == 0 ? QStringLiteral("SERVICE") : QStringLiteral("PRODUCT");
            l.pricingModel = QStringLiteral("FIXED");
            l.name = QStringLiteral("Listing number %1").arg(i);
            l.brand = QStringLiteral("Brand %1").arg(i % 40);
            l.model = QStringLiteral("M-%1").arg(i);
            l.sellingPrice = 1000 + i;
            l.affiliatePrice = 900.0 + i;
            l.totalQuantityBought = 50;
            // Between 0 and 6 sold out of 50 bought, so each listing has stock left.
            l.totalSoldSoFar = i % 7;
            l.isPublic = true;
            l.approvalStatus = QStringLiteral("APPROVED");
            l.mediaUrls = QStringLiteral("[]");
            // One second apart, so no two listings tie in the newest-first order: lst-09999 comes
            // first and lst-00000 last.
            l.createdAt = start.addSecs(i);
            l.updatedAt = l.createdAt;
            co_await tx.insertOrReplace(db.listings(), l);
        }
    }));

    auto *inventory = InventoryController::obtain();
    KeyedListModel *model = inventory->filteredListingsModel();
    // Both conditions are needed: the full row count, and a controller that says it has finished
    // loading. An edit timed before that would include part of the first fill.
    if (!waitFor([&] { return model->count() == rows && !inventory->isLoading(); })) {
        std::fprintf(stderr, "the model never filled\n");
        return 1;
    }

    // Connected only after the model has filled, so the first load is not counted. These count
    // signals, not rows: one dataChanged spanning many rows would still count as one.
    int changed = 0, others = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++others; });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, [&] { ++others; });

    LocalRepository repo(&db);
    QList<double> ours, raw;
    for (int round = 0; round < rounds; ++round) {
        // A different listing each round, lst-01234 to lst-01238, so no round edits a row that an
        // earlier one has already changed.
        const QString id = QStringLiteral("lst-%1").arg(1234 + round, 5, 10, QLatin1Char('0'));
        // The row number is looked up once and reused after the edit. That is valid only while no
        // row moves, which the check on others confirms at the end of the round.
        const int row = model->indexOfKey(id);
        const QString before = model->at(row).value(QStringLiteral("price_text")).toString();
        changed = 0;
        QElapsedTimer timer;
        timer.start();
        ListingsCompanion price;
        // Far from the seeded prices, which run from 1000 to 10999, so the price text is bound to
        // differ from the one kept in before.
        price.sellingPrice = 999900.0 + round;
        syncAwait(repo.updateListing(id, price));
        if (!waitFor([&] { return model->at(row).value(QStringLiteral("price_text")).toString() != before; })) {
            std::fprintf(stderr, "the row never changed\n");
            return 1;
        }
        // Read before the settling pause below, so the time covers the write and the model's
        // update but not the 50 ms.
        ours << timer.nsecsElapsed() / 1e6;
        // Let any late signal of this round arrive before counting it.
        waitFor([] { return false; }, 50);
        // The others counter is not cleared between these rounds and need not be, since the first
        // round that leaves it above zero ends the program.
        if (changed != 1 || others != 0) {
            std::fprintf(stderr, "round %d: %d dataChanged, %d other changes (want 1 and 0)\n", round, changed, others);
            return 1;
        }
        // The baseline is read in the same round as the edit, so a slow spell of the machine tends
        // to touch both lists.
        raw << rawReadMs(path);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(raw.begin(), raw.end());
    const double oursMs = ours.at(rounds / 2);
    const double rawMs = raw.at(rounds / 2);
    const double ratio = oursMs / rawMs;
    std::printf("inventory edit at %d listings: model updated in %.1f ms, raw read %.1f ms, ratio %.2f (bound 2)\n", rows,
                oursMs, rawMs, ratio);

    // A commit of many rows (a pulled page, a price change across the
    // catalogue) names too many rows for the live query to read just them:
    // it reads the table again whole. The edit that follows must again read
    // only its own row.
    QList<double> afterLarge;
    for (int round = 0; round < rounds; ++round) {
        // The last id of the batch, lst-05499. The batch arrives as one commit, so a new price on
        // this row shows that the commit has reached the model.
        const QString last = QStringLiteral("lst-%1").arg(5000 + largeCommit - 1, 5, 10, QLatin1Char('0'));
        const QString lastBefore = model->at(model->indexOfKey(last)).value(QStringLiteral("price_text")).toString();
        syncAwait(db.batch([&](storage::Batch &batch) {
            for (int i = 5000; i < 5000 + largeCommit; ++i) {
                ListingsCompanion price;
                // The round moves each row's price by 1000, so every commit really changes every
                // row: lst-05499 goes from 505499 in round 0 to 506499 in round 1.
                price.sellingPrice = 500000.0 + round * 1000 + i;
                batch.update(db.listings(), price,
                             db.listings().id == QStringLiteral("lst-%1").arg(i, 5, 10, QLatin1Char('0')));
            }
        }));
        const int lastRow = model->indexOfKey(last);
        if (!waitFor([&] { return model->at(lastRow).value(QStringLiteral("price_text")).toString() != lastBefore; })) {
            std::fprintf(stderr, "the large commit never reached the model\n");
            return 1;
        }
        // Late signals of the large commit must arrive before the counters are cleared below, or
        // they would be charged to the single edit.
        waitFor([] { return false; }, 50);
        // Listings 2345 to 2349 lie outside the batch, so the price text awaited below can change
        // only through the edit itself.
        const QString id = QStringLiteral("lst-%1").arg(2345 + round, 5, 10, QLatin1Char('0'));
        const int row = model->indexOfKey(id);
        const QString before = model->at(row).value(QStringLiteral("price_text")).toString();
        changed = 0;
        others = 0;
        QElapsedTimer timer;
        timer.start();
        ListingsCompanion price;
        price.sellingPrice = 888800.0 + round;
        syncAwait(repo.updateListing(id, price));
        if (!waitFor([&] { return model->at(row).value(QStringLiteral("price_text")).toString() != before; })) {
            std::fprintf(stderr, "the row never changed after the large commit\n");
            return 1;
        }
        afterLarge << timer.nsecsElapsed() / 1e6;
        waitFor([] { return false; }, 50);
        if (changed != 1 || others != 0) {
            std::fprintf(stderr, "after a large commit, round %d: %d dataChanged, %d other changes (want 1 and 0)\n",
                         round, changed, others);
            return 1;
        }
    }
    std::sort(afterLarge.begin(), afterLarge.end());
    const double afterLargeMs = afterLarge.at(rounds / 2);
    // Compared with the same raw median as the first ratio; the baseline is not measured again
    // after the large commits.
    const double afterLargeRatio = afterLargeMs / rawMs;
    std::printf("inventory edit after a commit of %d rows: model updated in %.1f ms, ratio %.2f (bound 2)\n",
                largeCommit, afterLargeMs, afterLargeRatio);
    // The controller goes first, while the database is still registered and open; the database
    // itself is destroyed when main returns.
    delete inventory;
    Services::reset();
    // Status 2 means a bound was missed; status 1, returned earlier, means the model did not fill
    // or did not change as required.
    return ratio <= 2.0 && afterLargeRatio <= 2.0 ? 0 : 2;
}
