/*
 * Checks that a scan gives the right listing whether the counter's in-memory barcode index or the
 * database answers it. The fixture stores a few listings and waits for the index to be current; a
 * test then changes the listings, switches the business or starts a second counter. Price checks
 * serve as the probe, since their outcome can be read as a short text. A change is probed twice:
 * first after its commit but before its announcement, then from memory once the index is current
 * again.
 */
#include "PosFixture.h"

#include "pos/PosBarcodeIndex.h"
#include "storage/Statements.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using Change = std::function<void(storage::Batch &, const ListingsTable &)>;
// Lets a Change travel through QVariant, which the data table's columns and QFETCH use.
Q_DECLARE_METATYPE(Change)

// Scans read the business's barcodes from memory once the counter has read
// them, and every committed change to the listings reaches that memory before
// a scan may trust it; until then the database answers.
class TestPosBarcodes : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosFixture> f;

    // The index of the fixture's own counter. Another PosScannerController has its own, with its
    // own first reading.
    PosBarcodeIndex *index() const { return f->pos.barcodeIndex(); }

    // Only builds the row; the caller stores it. The expected outcomes rely on the fixture naming
    // listing "a" as "Item a".
    LocalListing coded(const QString &id, const QString &code, const QString &business = QStringLiteral("biz-1"))
    {
        LocalListing row = f->listing(id, 1000);
        row.barcode = code;
        row.businessId = business;
        return row;
    }

    // Starts the writes and waits until the database thread has committed
    // them, without letting the event loop deliver the commit's announcement.
    // Gives the write, still to be finished.
    QCoro::Task<> commitUnannounced(std::function<void(storage::Batch &)> build)
    {
        // Taken before the write starts; read afterwards, it might already include this commit and
        // the loop below would wait for nothing.
        const quint64 before = f->db.announcedCommits();
        QCoro::Task<> write = f->db.batch(std::move(build));
        // Ends the wait after ten seconds if the commit does not come, so a stuck write cannot
        // hang the test here.
        QDeadlineTimer deadline(10000);
        // Sleeps instead of using QTest::qWait(), which would run the event loop and could deliver
        // the very announcement that has to stay pending.
        while (f->db.announcedCommits() == before && !deadline.hasExpired())
            QThread::usleep(200);
        // The caller has to await this task, and what its build function refers to must live until
        // then.
        return write;
    }

    // What a price check of the code shows: "id name", "none" or "shared".
    QString check(const QString &code)
    {
        // In this mode a hit is reported through lastChecked(). The notices are cleared so that
        // outcome() reads the one from this scan.
        f->pos.setCheckPriceMode(true);
        f->notices.clear();
        f->run(f->pos.addScanResultAsync(code));
        return outcome();
    }

    // A listing found takes precedence over notices, so this relies on a failed check leaving
    // lastChecked() empty; otherwise the previous hit would be reported again.
    QString outcome() const
    {
        if (const auto listing = f->pos.lastChecked())
            return listing->id + u' ' + listing->name;
        const QString notice = f->notices.value(0);
        if (notice.startsWith(QLatin1String("Product Not Found / ")))
            return QStringLiteral("none");
        if (notice.startsWith(QLatin1String("Error / Failed to check product price: More than one listing")))
            return QStringLiteral("shared");
        // An unexpected notice is returned as it is, so a failed comparison shows its text. With
        // no notice at all the result is empty.
        return notice;
    }

    // The same check answered from memory, without waiting for anything.
    QString checkFromMemory(const QString &code)
    {
        f->pos.setCheckPriceMode(true);
        f->notices.clear();
        QCoro::Task<> scan = f->pos.addScanResultAsync(code);
        // The event loop has not run since the call, so a scan that had to wait for the database
        // cannot be finished yet. The text returned matches no expected outcome and makes the
        // comparison fail.
        if (!scan.isReady())
            return QStringLiteral("asked the database");
        return outcome();
    }

    // Runs the event loop while waiting, which lets pending announcements and readings arrive;
    // gives false after ten seconds.
    bool waitUntilCurrent(const QString &business = QStringLiteral("biz-1"))
    {
        return QTest::qWaitFor([&] { return index()->isCurrentFor(business); }, 10000);
    }

private slots:
    void init()
    {
        // Two live listings of biz-1, a deleted one sharing the code 111, and one of biz-2: the
        // starting point that the expected outcomes count on.
        f = std::make_unique<PosFixture>();
        f->store(coded("a", "111"));
        f->store(coded("b", "222"));
        // A deleted listing keeps a barcode that a live one uses.
        LocalListing gone = coded("gone", "111");
        gone.deletedAt = QDateTime::fromSecsSinceEpoch(1700000500);
        f->store(gone);
        f->store(coded("foreign", "333", QStringLiteral("biz-2")));
        // Without this wait a test could begin before the index has caught up with the rows just
        // stored, and its scan would go to the database.
        QVERIFY(waitUntilCurrent());
    }
    void cleanup() { f.reset(); }

    void scanAddsFromMemory()
    {
        QCoro::Task<> scan = f->pos.addScanResultAsync(QStringLiteral(" 111 "));
        // Finished on return, so the answer came from memory. The blanks around the code were
        // trimmed, and the deleted listing with 111 did not make the code ambiguous.
        QVERIFY(scan.isReady());
        QCOMPARE(f->pos.cart().size(), 1);
        QCOMPARE(f->pos.cartModel()->count(), 1);
        QCOMPARE(f->pos.cart().constFirst().listing.id, QStringLiteral("a"));
        QCOMPARE(f->notices, QStringList{"Added to Cart / Item a added to checkout cart."});
        // Another business's code is not this counter's.
        QCOMPARE(checkFromMemory(QStringLiteral("333")), QStringLiteral("none"));
        // The codes 111 and 222; neither the deleted listing nor the one of biz-2 adds to the
        // count.
        QCOMPARE(index()->size(), 2);
    }

    void beforeTheFirstReadingTheDatabaseAnswers()
    {
        // An open transaction holds every other statement back: the counter's
        // first reading cannot land before the scan.
        QPromise<void> gate;
        gate.start();
        // Stays open until the gate's future finishes, which is in this test's hands.
        QCoro::Task<> held = f->db.transaction(
                [opened = gate.future()](storage::Transaction &) -> QCoro::Task<> { co_await opened; });
        // A second counter, because the fixture's own has finished its first reading in init().
        PosScannerController other;
        other.start();
        QCoro::Task<> scan = other.addScanResultAsync(QStringLiteral("222"));
        QVERIFY(!other.barcodeIndex()->isCurrentFor(QStringLiteral("biz-1")));
        QVERIFY(!scan.isReady());
        // Must come before the two awaits: the scan's query waits behind the transaction, and the
        // transaction waits for the gate.
        gate.finish();
        syncAwait(std::move(held));
        syncAwait(std::move(scan));
        QCOMPARE(other.cart().size(), 1);
        QCOMPARE(other.cart().constFirst().listing.id, QStringLiteral("b"));
    }

    // Each row gives a change, a code it concerns and a second code. The second is often one the
    // change must leave alone, such as 222 when listing a is edited.
    void changesReachTheScan_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // A second code that the change also affects, and its outcome.
        QTest::addColumn<QString>("otherCode");
        QTest::addColumn<QString>("otherExpected");

        QTest::newRow("edit") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.update(t, ListingsCompanion{.name = QStringLiteral("Renamed")}, t.id == QStringLiteral("a"));
        }) << "111" << "a Renamed" << "222" << "b Item b";
        QTest::newRow("written again whole") << Change([this](storage::Batch &b, const ListingsTable &t) {
            LocalListing row = coded("a", "111");
            row.name = QStringLiteral("Rewritten");
            b.insertOrReplace(t, row);
        }) << "111" << "a Rewritten" << "222" << "b Item b";
        QTest::newRow("insert") << Change([this](storage::Batch &b, const ListingsTable &t) {
            b.insertOrReplace(t, coded("c", "444"));
        }) << "444" << "c Item c" << "111" << "a Item a";
        QTest::newRow("soft delete") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.update(t, ListingsCompanion{.deletedAt = QDateTime::fromSecsSinceEpoch(1700000900)},
                     t.id == QStringLiteral("a"));
        }) << "111" << "none" << "222" << "b Item b";
        QTest::newRow("hard delete") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.deleteWhere(t, t.id == QStringLiteral("a"));
        }) << "111" << "none" << "222" << "b Item b";
        // The old code has to be forgotten as well as the new one learned. The deleted listing
        // still carries 111, yet the answer is "none".
        QTest::newRow("barcode change") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.update(t, ListingsCompanion{.barcode = QStringLiteral("555")}, t.id == QStringLiteral("a"));
        }) << "111" << "none" << "555" << "a Item a";
        QTest::newRow("barcode removed") << Change([](storage::Batch &b, const ListingsTable &t) {
            // An empty optional given explicitly clears the column, while a field left out of the
            // companion stays unchanged, as the name does in the rows above.
            b.update(t, ListingsCompanion{.barcode = std::optional<QString>()}, t.id == QStringLiteral("a"));
        }) << "111" << "none" << "222" << "b Item b";
        // Now b and twin both carry 222, and the scan must refuse to choose between them.
        QTest::newRow("second listing takes a code") << Change([this](storage::Batch &b, const ListingsTable &t) {
            b.insertOrReplace(t, coded("twin", "222"));
        }) << "222" << "shared" << "111" << "a Item a";
        // Back among the live listings, "gone" meets a on the code 111, so a code that had one
        // owner becomes shared.
        QTest::newRow("deleted listing restored") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.update(t, ListingsCompanion{.deletedAt = std::optional<QDateTime>()}, t.id == QStringLiteral("gone"));
        }) << "111" << "shared" << "222" << "b Item b";
        QTest::newRow("moved to another business") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.update(t, ListingsCompanion{.businessId = QStringLiteral("biz-2")}, t.id == QStringLiteral("b"));
        }) << "222" << "none" << "111" << "a Item a";
        // The same code in another business does not make it shared: 111 still finds a.
        QTest::newRow("another business's insert") << Change([this](storage::Batch &b, const ListingsTable &t) {
            b.insertOrReplace(t, coded("theirs", "111", QStringLiteral("biz-2")));
        }) << "111" << "a Item a" << "333" << "none";
        // A pull's page names too many rows to follow one by one.
        QTest::newRow("pull page") << Change([this](storage::Batch &b, const ListingsTable &t) {
            // The number is padded to three digits, giving the codes 9000 to 9099; p50 therefore
            // has 9050.
            for (int i = 0; i < 100; ++i)
                b.insertOrReplace(t, coded(QStringLiteral("p%1").arg(i), QStringLiteral("9%1").arg(i, 3, 10, QChar(u'0'))));
            // One changed listing among a hundred new ones: its old code 111 must be dropped as
            // well.
            b.update(t, ListingsCompanion{.barcode = QStringLiteral("556")}, t.id == QStringLiteral("a"));
        }) << "9050" << "p50 Item p50" << "111" << "none";
        // No single listing is named here, so the index has to forget every code it holds.
        QTest::newRow("table emptied") << Change([](storage::Batch &b, const ListingsTable &t) {
            b.deleteAll(t);
        }) << "222" << "none" << "111" << "none";
    }
    void changesReachTheScan()
    {
        QFETCH(Change, change);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(QString, otherCode);
        QFETCH(QString, otherExpected);

        // The change and the batch function are used by reference, so both must outlive the write,
        // which is awaited further down.
        QCoro::Task<> write =
                commitUnannounced([&](storage::Batch &batch) { change(batch, f->db.listings()); });
        // Committed, and its announcement not yet here: memory may be stale.
        QVERIFY(!index()->isCurrentFor(QStringLiteral("biz-1")));
        // The index is not current when this check starts, so the new state has to come from the
        // database. Running it may let the announcement in, and the second check must be right
        // either way.
        QCOMPARE(check(code), expected);
        QCOMPARE(check(otherCode), otherExpected);
        syncAwait(std::move(write));

        QVERIFY(waitUntilCurrent());
        // The same outcomes are now required without any waiting, which shows that the change has
        // reached memory and not just the database.
        QCOMPARE(checkFromMemory(code), expected);
        QCOMPARE(checkFromMemory(otherCode), otherExpected);
    }

    void businessSwitch()
    {
        f->signIn(QStringLiteral("biz-2"), QStringLiteral("user-1"));
        // Asked straight after the sign-in, without waiting for the index: codes read for biz-1
        // must not answer for biz-2.
        QCOMPARE(check(QStringLiteral("333")), QStringLiteral("foreign Item foreign"));
        QVERIFY(waitUntilCurrent(QStringLiteral("biz-2")));
        QCOMPARE(checkFromMemory(QStringLiteral("333")), QStringLiteral("foreign Item foreign"));
        // Listing a still exists with this code, but it belongs to the business just left.
        QCOMPARE(checkFromMemory(QStringLiteral("111")), QStringLiteral("none"));
    }
};

TRADVALE_TEST_MAIN(TestPosBarcodes)
#include "tst_pos_barcodes.moc"
