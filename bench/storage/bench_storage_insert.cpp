// Inserts 10,000 listings through the typed layer (one transaction, one batch)
// and the same rows through raw prepared SQLite statements, in the same run,
// and prints both times and their ratio. Fails when the typed layer takes more
// than twice as long.

#include "storage/AppDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Times one set of generated rows going into SQLite by two routes. The rows are built once in
// memory and shared read-only, so neither timing includes making them. In each round the raw route
// and then the typed route gets a new database file, with opening and table setup done before its
// timer starts and the commit counted inside it. The typed route is asynchronous, so a small
// helper blocks on an event loop until its task ends. The medians over the rounds give the ratio
// that decides the exit code.
constexpr int rowCount = 10000;
constexpr int rounds = 5;
constexpr double budget = 2.0;

QList<LocalListing> makeListings()
{
    // One clock reading serves every row, so all created and updated times are equal.
    const QDateTime now = QDateTime::currentDateTime();
    QList<LocalListing> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        LocalListing row;
        // Pads the counter to twelve decimal digits, so row 42 ends in 000000000042 and no two
        // rows share an id.
        row.id = QStringLiteral("3f1c2a9e-6b7d-4c1e-9a0b-%1").arg(i, 12, 10, QLatin1Char('0'));
        row.businessId = QStringLiteral("9d4e7c1a-2b3f-4a5e-8c6d-000000000001");
        row.categoryId = QStringLiteral("cat-%1").arg(i % 40);
        row.globalCategoryId = QStringLiteral("global-%1").arg(i % 12);
        // Every fifth row, starting with row 0, is a SERVICE: 2,000 of the 10,000.
        row.itemType = i % 5 ? QStringLiteral("PRODUCT") : QStringLiteral("SERVICE");
        row.pricingModel = QStringLiteral("FIXED");
        row.name = QStringLiteral("Listing number %1").arg(i);
        row.brand = QStringLiteral("Brand %1").arg(i % 30);
        row.description = QStringLiteral("A description of listing %1 that is long enough to be realistic.").arg(i);
        row.barcode = QString::number(6000000000000LL + i);
        row.costPrice = 1000.0 + i;
        row.sellingPrice = 1500.0 + i;
        row.wholesalePrice = 1300.0 + i;
        row.totalQuantityBought = i % 100;
        row.totalSoldSoFar = i % 7;
        row.isPublic = i % 3 != 0;
        row.approvalStatus = QStringLiteral("APPROVED");
        row.mediaUrls = QStringLiteral("[\"https://cdn.example.test/media/%1.jpg\"]").arg(i);
        row.storeStocks = QStringLiteral("[{\"location_id\":\"loc-1\",\"quantity\":%1,\"is_available\":true}]").arg(i % 50);
        row.createdAt = now;
        row.updatedAt = now;
        rows.append(row);
    }
    return rows;
}

// Blocks until the task has finished, and turns a failure inside it into an ordinary exception for
// the caller. The task must be able to progress on this thread's event loop.
void runToEnd(QCoro::Task<> task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    // Captures nothing and takes pointers as parameters, because parameters are kept in the
    // coroutine frame while captures would stay in the lambda object. The pointers stay valid
    // since this function does not return before the runner has finished.
    auto runner = [](QCoro::Task<> t, QEventLoop *l, bool *d, std::exception_ptr *f) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *f = std::current_exception();
        }
        *d = true;
        // Reached after success and failure alike, since the exception was stored above; otherwise
        // a failed task would leave the loop running for good.
        l->quit();
    };
    auto running = runner(std::move(task), &loop, &done, &failure);
    // A task that never suspends is already done here. Its quit came before the loop started and
    // would have no effect, so entering the loop would hang.
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

double typedInsert(const QString &path, const QList<LocalListing> &rows)
{
    AppDatabase db(path);
    // A throwaway read makes the database open and set itself up before the timer starts, matching
    // the raw side.
    runToEnd([](AppDatabase &d) -> QCoro::Task<> { co_await d.get(d.listings().select().limit(1)); }(db));

    QElapsedTimer timer;
    timer.start();
    // The lambdas capture by reference. That holds because runToEnd waits within this same
    // expression, so the lambdas, db and rows all outlive the transaction.
    runToEnd(db.transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
        co_await tx.batch([&](storage::Batch &batch) {
            for (const LocalListing &row : rows)
                batch.insert(db.listings(), row);
        });
    }));
    return timer.nsecsElapsed() / 1e6;
}

// SQLITE_DONE counts as success because that is what stepping a finished INSERT returns. Any other
// code, SQLITE_ROW included, throws with the connection's latest message.
void check(sqlite3 *db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    // The length is in bytes and QString holds two-byte units, so "Brand 7" passes 14.
    // SQLITE_STATIC makes SQLite read the string in place without a copy, so the text must stay
    // alive and unchanged until the step is over; the callers bind strings owned by the rows.
    sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
}

// An absent value becomes NULL, while a present but empty string is stored as empty text.
void bindText(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (text)
        bindText(statement, index, *text);
    else
        sqlite3_bind_null(statement, index);
}

void bindReal(sqlite3_stmt *statement, int index, const std::optional<double> &value)
{
    if (value)
        sqlite3_bind_double(statement, index, *value);
    else
        sqlite3_bind_null(statement, index);
}

double rawInsert(const QString &path, const QList<LocalListing> &rows)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    // Uses the typed layer's own table definition, so both sides fill the same columns.
    check(db, sqlite3_exec(db, ListingsTable::instance().createTableStatement().toUtf8().constData(), nullptr,
                           nullptr, nullptr));

    QElapsedTimer timer;
    timer.start();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt *insert = nullptr;
    // Prepared once and reused for all rows. The bind indexes below start at 1 and follow this
    // column list, so adding or moving a column means renumbering them.
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO listings (id, business_id, category_id, subcategory_id, "
                                 "global_category_id, global_subcategory_id, item_type, pricing_model, packages, name, "
                                 "model, brand, description, barcode, cost_price, selling_price, wholesale_price, "
                                 "affiliate_price, duration_minutes, service_location, total_quantity_bought, "
                                 "total_sold_so_far, is_public, approval_status, rejection_reason, media_urls, "
                                 "store_stocks, deleted_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr));
    for (const LocalListing &row : rows) {
        bindText(insert, 1, row.id);
        bindText(insert, 2, row.businessId);
        bindText(insert, 3, row.categoryId);
        bindText(insert, 4, row.subcategoryId);
        bindText(insert, 5, row.globalCategoryId);
        bindText(insert, 6, row.globalSubcategoryId);
        bindText(insert, 7, row.itemType);
        bindText(insert, 8, row.pricingModel);
        bindText(insert, 9, row.packages);
        bindText(insert, 10, row.name);
        bindText(insert, 11, row.model);
        bindText(insert, 12, row.brand);
        bindText(insert, 13, row.description);
        bindText(insert, 14, row.barcode);
        bindReal(insert, 15, row.costPrice);
        sqlite3_bind_double(insert, 16, row.sellingPrice);
        bindReal(insert, 17, row.wholesalePrice);
        bindReal(insert, 18, row.affiliatePrice);
        if (row.durationMinutes)
            sqlite3_bind_int64(insert, 19, *row.durationMinutes);
        else
            sqlite3_bind_null(insert, 19);
        bindText(insert, 20, row.serviceLocation);
        sqlite3_bind_int64(insert, 21, row.totalQuantityBought);
        sqlite3_bind_int64(insert, 22, row.totalSoldSoFar);
        sqlite3_bind_int64(insert, 23, row.isPublic ? 1 : 0);
        bindText(insert, 24, row.approvalStatus);
        bindText(insert, 25, row.rejectionReason);
        bindText(insert, 26, row.mediaUrls);
        bindText(insert, 27, row.storeStocks);
        // Times are stored as whole seconds since the epoch, which drops the milliseconds.
        if (row.deletedAt)
            sqlite3_bind_int64(insert, 28, row.deletedAt->toSecsSinceEpoch());
        else
            sqlite3_bind_null(insert, 28);
        sqlite3_bind_int64(insert, 29, row.createdAt.toSecsSinceEpoch());
        sqlite3_bind_int64(insert, 30, row.updatedAt.toSecsSinceEpoch());
        check(db, sqlite3_step(insert));
        // Makes the statement ready to run again but keeps its bindings. That is why absent values
        // are bound to NULL explicitly: a skipped index would carry over the previous row's value.
        sqlite3_reset(insert);
    }
    // Must come before the close, which refuses while a statement is still open.
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    const double elapsed = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return elapsed;
}

// Sorts its own copy and takes the middle element, index 2 of 5, so one slow round cannot shift
// the result. An even count would give the upper of the two middle values; the list must not be
// empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<LocalListing> rows = makeListings();

    QList<double> typed;
    QList<double> raw;
    // Alternating the two sides lets a slow spell of the machine fall on both, and new file names
    // mean each insert starts from an empty table.
    for (int round = 0; round < rounds; ++round) {
        raw.append(rawInsert(dir.filePath(QStringLiteral("raw-%1.db").arg(round)), rows));
        typed.append(typedInsert(dir.filePath(QStringLiteral("typed-%1.db").arg(round)), rows));
    }

    const double typedMs = median(typed);
    const double rawMs = median(raw);
    const double ratio = typedMs / rawMs;
    std::printf("insert %d listings in one transaction (median of %d rounds)\n", rowCount, rounds);
    std::printf("  typed layer: %8.1f ms\n  raw SQLite:  %8.1f ms\n  ratio:       %8.2f (budget %.1f)\n", typedMs,
                rawMs, ratio, budget);
    // A ratio of exactly 2.0 still passes. With 50 ms raw, 90 ms typed gives 1.8 and exit code 0,
    // while 110 ms gives 2.2 and exit code 1.
    return ratio <= budget ? 0 : 1;
}
