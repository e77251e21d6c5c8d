/*
 * Runs statements, transactions, batches and watches on a real AppDatabase file and checks how
 * they order, isolate and report writes. init() opens a fresh file for each test and cleanup()
 * closes it; in between, the tests reach it through db(). syncAwait() holds the test until a task
 * has finished, while runDetached() starts one and lets the test go on, which is how statements
 * come to overlap. Watch results arrive through the event loop, so the tests count updated signals
 * with a spy and poll for them. To show that no signal came, they first push one more statement
 * through and process events, then check that the count stands still.
 */
#include "TestSupport.h"

#include "core/Async.h"
#include "storage/AppDatabase.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// One fixed time for all the rows. Tests that depend on order or on a changed time add seconds to
// it.
const QDateTime noon = QDateTime(QDate(2024, 1, 2), QTime(10, 15, 30));

// The id also serves as name and slug, so a row is told apart by its id alone. All rows get
// business b1 and the same createdAt; a test that needs another business or a set order overwrites
// those fields.
CategoriesCompanion category(const QString &id)
{
    return {.id = id,
            .businessId = QStringLiteral("b1"),
            .name = id,
            .slug = id,
            .createdAt = noon,
            .updatedAt = noon};
}

GlobalCategoriesCompanion globalCategory(const QString &id)
{
    return {.id = id, .name = id, .slug = id, .type = QStringLiteral("BOTH")};
}

// parent is the id of the global category the row belongs to.
GlobalSubcategoriesCompanion globalSubcategory(const QString &id, const QString &parent)
{
    return {.id = id, .globalCategoryId = parent, .name = id, .slug = id};
}

} // namespace

// init() and cleanup() also run around each data row of a data-driven test, so no row sees what
// the one before it wrote.
class ConcurrencyTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_db, so it is destroyed after it: the folder is not removed under an open
    // database.
    QTemporaryDir m_dir;
    // Set only between init() and cleanup(); db() must not be called outside that span.
    std::unique_ptr<AppDatabase> m_db;

    AppDatabase &db() { return *m_db; }

    // Reads the ids through the database, not a transaction's handle, so it shows what was
    // committed. Sorting by id lets callers compare with a literal list whatever the order of
    // insertion.
    QStringList categoryIds()
    {
        QStringList ids;
        for (const auto &row : syncAwait(db().get(db().categories().select().orderBy({db().categories().id.asc()}))))
            ids.append(row.id);
        return ids;
    }

private slots:
    void init()
    {
        // Turns any logged warning into a failure. Qt drops this setting after each test function,
        // so it is made here and not once for the class.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Data rows of one test function share this name, so a file left by the previous row has
        // to be removed before opening.
        const QString path = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
    }

    // Closes the database now: the next init() removes the file before it replaces m_db.
    void cleanup() { m_db.reset(); }

    // The body's statements run inside the transaction and see its writes; a
    // statement of another task waits until the commit and then sees them all.
    void otherTasksWaitForTheTransaction()
    {
        const auto &t = db().categories();
        bool outsiderDone = false;
        // No row count can be -1, so this value in a failure means the select never reported.
        qsizetype outsiderSaw = -1;
        // The coroutine uses the captures stored in this lambda object after its first suspension.
        // The lambda therefore has a name and lives to the end of the test; a temporary would be
        // gone by then.
        auto outsider = [&]() -> QCoro::Task<> {
            const auto rows = co_await db().get(t.select());
            outsiderSaw = rows.size();
            outsiderDone = true;
        };

        syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
            co_await tx.insert(t, category(QStringLiteral("c1")));
            // Started after the first insert, so the transaction is already open and has an
            // uncommitted row when the outside select is sent.
            runDetached(outsider(), QStringLiteral("outsider"));
            const auto inside = co_await tx.get(t.select());
            // The CO_ forms are needed here because a coroutine may not contain the plain return
            // that QCOMPARE and QVERIFY use. One row shows that the body reads its own uncommitted
            // insert.
            CO_COMPARE(inside.size(), 1);
            CO_VERIFY(!outsiderDone);
            co_await tx.insert(t, category(QStringLiteral("c2")));
            // The second insert gave the outsider another chance to slip in; it must still be
            // waiting.
            CO_VERIFY(!outsiderDone);
        }));

        // The transaction's end only lets the outsider start, so its result may come later and is
        // polled for.
        QTRY_VERIFY(outsiderDone);
        // Two rows mean the select ran after the commit. A result of 1 would mean it ran between
        // the two inserts.
        QCOMPARE(outsiderSaw, 2);
    }

    // A refresh of the marketplace categories that fails half-way leaves both
    // tables as they were, and the database serves the next statement.
    void failingStatementRollsBackTheWholeTransaction()
    {
        const auto &categories = db().globalCategories();
        const auto &subcategories = db().globalSubcategories();
        syncAwait(db().insert(categories, globalCategory(QStringLiteral("old"))));
        syncAwait(db().insert(subcategories, globalSubcategory(QStringLiteral("old-sub"), QStringLiteral("old"))));

        QVERIFY_THROWS_EXCEPTION(storage::DatabaseError,
                                 syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
                                     co_await tx.deleteAll(subcategories);
                                     co_await tx.deleteAll(categories);
                                     co_await tx.insert(categories, globalCategory(QStringLiteral("new")));
                                     co_await tx.insert(subcategories, globalSubcategory(QStringLiteral("dup"),
                                                                                         QStringLiteral("new")));
                                     // Repeats the id of the row just inserted and so fails. The
                                     // four statements before it succeeded, which gives the
                                     // rollback two deletes and two inserts to undo.
                                     co_await tx.insert(subcategories, globalSubcategory(QStringLiteral("dup"),
                                                                                         QStringLiteral("new")));
                                 })));

        const auto kept = syncAwait(db().get(categories.select()));
        // The row is "old" again: its delete was undone and "new" is gone.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].id, QStringLiteral("old"));
        QCOMPARE(syncAwait(db().get(subcategories.select())).size(), 1);
    }

    void nestedTransactionUndoesOnlyItself()
    {
        const auto &t = db().categories();
        // The value the body returns with co_return becomes the result of the whole transaction.
        const int count = syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<int> {
            co_await tx.insert(t, category(QStringLiteral("c1")));
            // The exception undoes the nested transaction on its way out and must be caught here.
            // If it left the outer body too, c1 would be rolled back as well.
            try {
                co_await tx.transaction([&](storage::Transaction &inner) -> QCoro::Task<> {
                    co_await inner.insert(t, category(QStringLiteral("c2")));
                    throw std::runtime_error("cancelled");
                });
            } catch (const std::runtime_error &) {
            }
            co_await tx.insert(t, category(QStringLiteral("c3")));
            // Counted inside the outer transaction, before its commit: c1 and c3 give 2, while a
            // surviving c2 would make it 3.
            co_return int((co_await tx.get(t.select())).size());
        }));
        QCOMPARE(count, 2);
        QCOMPARE(categoryIds(), (QStringList{"c1", "c3"}));
    }

    // The outer transaction commits, but the nested one it caught was undone:
    // a watch on a table that only the nested one wrote must not wake.
    void aFailedNestedTransactionWakesNoWatchOnItsTables()
    {
        const auto &outerTable = db().categories();
        const auto &innerTable = db().globalCategories();
        const auto outerWatch = db().watch(outerTable.select());
        const auto innerWatch = db().watch(innerTable.select());
        QSignalSpy outerUpdates(outerWatch.get(), &storage::QueryWatch::updated);
        QSignalSpy innerUpdates(innerWatch.get(), &storage::QueryWatch::updated);
        // Both first results must be in before the transaction starts, so that any later signal
        // can only come from its writes.
        QTRY_COMPARE(outerUpdates.count(), 1);
        QTRY_COMPARE(innerUpdates.count(), 1);

        syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
            co_await tx.insert(outerTable, category(QStringLiteral("c1")));
            try {
                co_await tx.transaction([&](storage::Transaction &inner) -> QCoro::Task<> {
                    co_await inner.insert(innerTable, globalCategory(QStringLiteral("g1")));
                    throw std::runtime_error("cancelled");
                });
            } catch (const std::runtime_error &) {
            }
        }));

        QTRY_COMPARE(outerUpdates.count(), 2);
        // One more round trip: a notice for the inner table would have come with the outer one.
        QCoreApplication::processEvents();
        // Neither watch reads the sync queue, so this select adds a round trip without causing an
        // update of its own.
        syncAwait(db().get(db().syncQueue().select()));
        QCoreApplication::processEvents();
        // Still only the first result.
        QCOMPARE(innerUpdates.count(), 1);
        QVERIFY(innerWatch->value().isEmpty());
    }

    // A body that sends a statement through the database instead of its
    // handle would wait for its own transaction to end: it fails at once
    // instead, the transaction is rolled back and the database goes on.
    void aBodyUsingTheDatabaseInsteadOfItsHandleFailsAtOnce_data()
    {
        // With false the stray insert is the body's first statement. With true a proper insert of
        // c1 comes before it, which the rollback then has to undo.
        QTest::addColumn<bool>("afterOwnStatement");
        QTest::newRow("as its first statement") << false;
        QTest::newRow("after one of its own") << true;
    }
    void aBodyUsingTheDatabaseInsteadOfItsHandleFailsAtOnce()
    {
        QFETCH(bool, afterOwnStatement);
        const auto &t = db().categories();
        // Stays empty if nothing is thrown, and the comparison below then fails.
        QString error;
        try {
            syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
                if (afterOwnStatement)
                    co_await tx.insert(t, category(QStringLiteral("c1")));
                // Goes to the database and not to tx, while the transaction it would have to wait
                // for is itself waiting for this line.
                co_await db().insert(t, category(QStringLiteral("c2")));
            }));
        } catch (const storage::DatabaseError &e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("A statement inside a transaction must go through the transaction's handle, "
                                       "not the database"));
        // c2 was refused, and c1, where it was written, was rolled back.
        QCOMPARE(categoryIds(), QStringList());
        // A database still held by the failed transaction would never finish this insert.
        syncAwait(db().insert(t, category(QStringLiteral("c3"))));
        QCOMPARE(categoryIds(), QStringList{"c3"});
    }

    void batchIsAllOrNothing()
    {
        const auto &t = db().categories();
        // The batch body is a plain function that awaits nothing, so a failing statement shows up
        // as an exception from the awaited batch as a whole.
        QVERIFY_THROWS_EXCEPTION(storage::DatabaseError, syncAwait(db().batch([&](storage::Batch &b) {
                                     b.insert(t, category(QStringLiteral("c1")));
                                     // The same id twice: this insert fails and takes the first
                                     // one with it.
                                     b.insert(t, category(QStringLiteral("c1")));
                                 })));
        QVERIFY(categoryIds().isEmpty());

        syncAwait(db().batch([&](storage::Batch &b) {
            b.insert(t, category(QStringLiteral("c1")));
            // Finds the row inserted just above, so the statements of a batch run in order and see
            // each other's effects.
            b.update(t, CategoriesCompanion{.name = QStringLiteral("Renamed")}, t.id == QStringLiteral("c1"));
        }));
        QCOMPARE(syncAwait(db().getFirst(t.select()))->name, QStringLiteral("Renamed"));
    }

    void watchEmitsAtStartAndAfterEachCommittedWrite()
    {
        const auto &t = db().categories();
        const auto watch = db().watch(t.ofBusiness(QStringLiteral("b1")));
        // Attached before the event loop runs again, so that the first result is counted too.
        QSignalSpy updates(watch.get(), &storage::QueryWatch::updated);
        // A write's change notice is posted before its result. Once pending
        // events and one more round trip to the worker are through, any run
        // the notice caused has reported.
        const auto settled = [&] {
            // The first pass delivers the notice, upon which the watch sends its query. The select
            // then queues behind that query, and the last pass delivers the query's result.
            QCoreApplication::processEvents();
            syncAwait(db().get(db().syncQueue().select()));
            QCoreApplication::processEvents();
        };

        QTRY_COMPARE(updates.count(), 1);
        QVERIFY(watch->value().isEmpty());

        syncAwait(db().insert(t, category(QStringLiteral("c1"))));
        QTRY_COMPARE(updates.count(), 2);
        QCOMPARE(watch->value().size(), 1);

        // Writes to a table the watched query does not read, which must not wake it.
        syncAwait(db().insert(db().listings(),
                              ListingsCompanion{.id = QStringLiteral("l1"),
                                                .businessId = QStringLiteral("b1"),
                                                .itemType = QStringLiteral("PRODUCT"),
                                                .pricingModel = QStringLiteral("FIXED"),
                                                .name = QStringLiteral("Soap"),
                                                .sellingPrice = 100.0,
                                                .mediaUrls = QStringLiteral("[]"),
                                                .createdAt = noon,
                                                .updatedAt = noon}));
        // An empty companion sets no column, so this update changes nothing and must not wake the
        // watch either.
        syncAwait(db().update(t, CategoriesCompanion{}, t.id == QStringLiteral("c1")));
        settled();
        QCOMPARE(updates.count(), 2);

        // Two inserts but one commit: the count goes from 2 to 3, not 4, and the result from one
        // row to three.
        syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
            co_await tx.insert(t, category(QStringLiteral("c2")));
            co_await tx.insert(t, category(QStringLiteral("c3")));
        }));
        QTRY_COMPARE(updates.count(), 3);
        QCOMPARE(watch->value().size(), 3);
        settled();
        QCOMPARE(updates.count(), 3);

        // The insert of c4 is rolled back, so there is no committed change to report.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 syncAwait(db().transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
                                     co_await tx.insert(t, category(QStringLiteral("c4")));
                                     throw std::runtime_error("abandoned");
                                 })));
        settled();
        QCOMPARE(updates.count(), 3);
    }

    // DELETE without WHERE empties a table without reporting each row; the
    // watch must still hear of it.
    void watchHearsATableEmptied()
    {
        const auto &t = db().globalCategories();
        syncAwait(db().insert(t, globalCategory(QStringLiteral("g1"))));
        // The row is there before the watch starts, so its first result has one row and the
        // emptying is a visible change.
        const auto watch = db().watch(t.byName());
        QSignalSpy updates(watch.get(), &storage::QueryWatch::updated);
        QTRY_COMPARE(updates.count(), 1);
        QCOMPARE(watch->value().size(), 1);

        QCOMPARE(syncAwait(db().deleteAll(t)), 1);
        QTRY_COMPARE(updates.count(), 2);
        QVERIFY(watch->value().isEmpty());
    }

    // After a commit that names the rows it changed, a watched select reads
    // only those rows when they change where they stand, and says which
    // changed; anything else (a row joining, leaving or moving) reads the
    // whole result again. Either way the result equals a fresh read.
    void watchFollowsChangedRowsWhereTheyStand_data()
    {
        // A verb followed by the ids it applies to, split at the spaces in the test.
        QTest::addColumn<QString>("write");
        // Positions count from 0 in the watched order, where c1 to c5 stand at 0 to 4: renaming c2
        // and c5 gives "1,4". An empty string means the watch reported but no row of its result
        // had changed.
        QTest::addColumn<QString>("inPlace"); // positions, or "whole"
        QTest::newRow("one renamed") << "rename c3" << "2";
        QTest::newRow("two renamed in one commit") << "rename c2 c5" << "1,4";
        QTest::newRow("rewritten unchanged") << "touch c4" << "";
        QTest::newRow("replaced under a new rowid") << "replace c3" << "2";
        QTest::newRow("another business's row") << "foreign" << "";
        QTest::newRow("moved by its order column") << "move c1" << "whole";
        QTest::newRow("a row joins") << "insert c6" << "whole";
        QTest::newRow("soft-deleted, so it leaves") << "retire c2" << "whole";
        QTest::newRow("deleted") << "delete c2" << "whole";
        QTest::newRow("too many rows to name") << "rename all" << "whole";
    }
    void watchFollowsChangedRowsWhereTheyStand()
    {
        QFETCH(QString, write);
        QFETCH(QString, inPlace);
        const auto &t = db().categories();
        syncAwait(db().batch([&](storage::Batch &b) {
            for (int i = 1; i <= 5; ++i) {
                CategoriesCompanion c = category(QStringLiteral("c%1").arg(i));
                // Distinct times, one to five seconds after noon, fix the order the expected
                // positions rely on.
                c.createdAt = noon.addSecs(i);
                b.insert(t, c);
            }
            // Rows of another business, enough that renaming every row of the
            // table names too many to follow one by one.
            for (int i = 0; i < 70; ++i) {
                CategoriesCompanion c = category(QStringLiteral("x%1").arg(i));
                c.businessId = QStringLiteral("b2");
                b.insert(t, c);
            }
        }));
        const auto query = t.ofBusiness(QStringLiteral("b1"));
        const auto watch = db().watch(query);
        QSignalSpy updates(watch.get(), &storage::QueryWatch::updated);
        QTRY_COMPARE(updates.count(), 1);
        QCOMPARE(watch->value().size(), 5);

        const QStringList words = write.split(u' ');
        const QString &verb = words.first();
        const auto renamed = [](const QString &id) { return CategoriesCompanion{.name = id + QStringLiteral(" renamed")}; };
        if (verb == "rename" && words.at(1) == "all") {
            // Matches all 75 rows of the table, 5 of b1 and 70 of b2, in a single commit.
            syncAwait(db().update(t, renamed(QStringLiteral("any")), t.name.isNotNull()));
        } else if (verb == "rename") {
            // One batch makes one commit. Separate updates could each wake the watch and take the
            // count past 2.
            syncAwait(db().batch([&](storage::Batch &b) {
                for (const QString &id : words.mid(1))
                    b.update(t, renamed(id), t.id == id);
            }));
        } else if (verb == "touch") {
            // The name already equals the id, so the row is written with the value it has.
            syncAwait(db().update(t, CategoriesCompanion{.name = words.at(1)}, t.id == words.at(1)));
        } else if (verb == "replace") {
            // The full row is read first because a replace writes the whole row, not just the
            // changed name.
            LocalCategory row = *syncAwait(db().getFirst(t.select().where(t.id == words.at(1))));
            row.name = QStringLiteral("Replaced");
            syncAwait(db().insertOrReplace(t, row));
        } else if (verb == "foreign") {
            // x1 belongs to b2: its table is the watched one, but the row is not in the result.
            syncAwait(db().update(t, renamed(QStringLiteral("x1")), t.id == QStringLiteral("x1")));
        } else if (verb == "move") {
            // 60 seconds is later than c5's 5, so c1 moves from position 0 to the end.
            syncAwait(db().update(t, CategoriesCompanion{.createdAt = noon.addSecs(60)}, t.id == words.at(1)));
        } else if (verb == "insert") {
            CategoriesCompanion c = category(words.at(1));
            // Earlier than c1's time by a second, so the new row goes in front and the others each
            // move down one place.
            c.createdAt = noon;
            syncAwait(db().insert(t, c));
        } else if (verb == "retire") {
            syncAwait(db().update(t, CategoriesCompanion{.deletedAt = std::optional<QDateTime>(noon)}, t.id == words.at(1)));
        } else if (verb == "delete") {
            syncAwait(db().deleteWhere(t, t.id == words.at(1)));
        }
        // One more update is expected in all cases, even where no row of the result changed.
        QTRY_COMPARE(updates.count(), 2);

        // No value means the whole result was read again; an empty list means it was followed in
        // place with nothing changed. The two must not be confused.
        const std::optional<QList<int>> &changed = watch->rowsChangedInPlace();
        if (inPlace == "whole") {
            QVERIFY(!changed);
        } else {
            QVERIFY(changed);
            QStringList positions;
            for (int at : *changed)
                positions << QString::number(at);
            // Sorting as text is enough, as the positions are single digits.
            positions.sort();
            QCOMPARE(positions.join(u','), inPlace);
        }
        // Reads the same query anew, to catch a watch that names the right positions but holds
        // stale rows.
        const QList<LocalCategory> fresh = syncAwait(db().get(query));
        QCOMPARE(watch->value().size(), fresh.size());
        for (int i = 0; i < fresh.size(); ++i)
            QCOMPARE(t.toString(watch->value().at(i)), t.toString(fresh.at(i)));
    }

    void statementsRunInTheOrderSent()
    {
        const auto &q = db().syncQueue();
        // All 50 rows carry the same time, so the time cannot be what puts them in order.
        for (int i = 0; i < 50; ++i) {
            // None of the inserts is waited for. The empty then() drops the qint64 result, leaving
            // a task without a value for runDetached().
            runDetached(db().insert(q, SyncQueueCompanion::insert(QStringLiteral("listings"), QStringLiteral("UPDATE"),
                                                                  QString::number(i), QStringLiteral("{}"), noon))
                                .then([](qint64) {}),
                        QStringLiteral("queue"));
        }
        // Sent after the 50 inserts, so it must run after them and find them all, although nothing
        // waited for them.
        const auto queued = syncAwait(db().get(q.inQueueOrder()));
        QCOMPARE(queued.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(queued[i].recordId, QString::number(i));
    }

    void incrementAddsInPlace()
    {
        const auto &t = db().listings();
        syncAwait(db().insert(t, ListingsCompanion{.id = QStringLiteral("l1"),
                                                   .businessId = QStringLiteral("b1"),
                                                   .itemType = QStringLiteral("PRODUCT"),
                                                   .pricingModel = QStringLiteral("FIXED"),
                                                   .name = QStringLiteral("Soap"),
                                                   .sellingPrice = 100.0,
                                                   .mediaUrls = QStringLiteral("[]"),
                                                   .createdAt = noon,
                                                   .updatedAt = noon}));
        // The result is the number of rows changed. The amount is added to the stored value, so
        // the two calls build on each other: 0 + 5 - 2 = 3.
        QCOMPARE(syncAwait(db().increment(t, t.totalQuantityBought, 5, t.id == QStringLiteral("l1"))), 1);
        QCOMPARE(syncAwait(db().increment(t, t.totalQuantityBought, -2, t.id == QStringLiteral("l1"))), 1);
        QCOMPARE(syncAwait(db().getFirst(t.select()))->totalQuantityBought, 3);
    }
};

TRADVALE_TEST_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
