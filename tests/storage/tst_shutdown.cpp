#include "RawDatabaseFile.h"
#include "TestSupport.h"

#include "core/Async.h"
#include "storage/AppDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

// Quitting the application while writes are on their way: the store lives for
// the whole process (it is never deleted), so only the quit itself can finish
// them and close the file. Its own program, since it ends the event loop.
class ShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void writesSentJustBeforeQuitAreKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tradvale.db"));
        auto *db = new AppDatabase(path, QCoreApplication::instance()); // as at start-up: lives until the process ends
        const QDateTime noon(QDate(2024, 1, 2), QTime(10, 15, 30));
        constexpr int writes = 300;

        QTimer::singleShot(0, db, [db, noon] {
            for (int i = 0; i < writes; ++i) {
                const QString id = QStringLiteral("c%1").arg(i);
                // Sent, not awaited: the quit comes before any of them is done.
                runDetached(
                        [](AppDatabase *db, CategoriesCompanion row) -> QCoro::Task<> {
                            co_await db->insert(db->categories(), row);
                        }(db, CategoriesCompanion{.id = id,
                                                  .businessId = QStringLiteral("b1"),
                                                  .name = id,
                                                  .slug = id,
                                                  .createdAt = noon,
                                                  .updatedAt = noon}),
                        QStringLiteral("write before quit"));
            }
            QCoreApplication::quit();
        });
        QCoreApplication::exec();

        QVERIFY(db->isClosed());
        QCOMPARE(RawDatabaseFile(path).scalar(QStringLiteral("SELECT count(*) FROM categories")).toInt(), writes);
        // Later statements fail at once instead of waiting for a worker that has gone.
        QVERIFY_THROWS_EXCEPTION(storage::DatabaseError, syncAwait(db->get(db->categories().select())));
    }
};

TRADVALE_TEST_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
