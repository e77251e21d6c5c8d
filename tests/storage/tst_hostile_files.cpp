#include "RawDatabaseFile.h"
#include "TestSupport.h"

#include "storage/AppDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

const QDateTime noon = QDateTime(QDate(2024, 1, 2), QTime(10, 15, 30));

CategoriesCompanion category(const QString &id)
{
    return {.id = id, .businessId = QStringLiteral("b1"), .name = id, .slug = id, .createdAt = noon, .updatedAt = noon};
}

// Any statement opens the file and runs the create or upgrade step first.
void touch(AppDatabase &db)
{
    syncAwait(db.get(db.syncQueue().select()));
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const storage::DatabaseError &error) {
        return error.message();
    }
    return {};
}

// A real file at the current version with one category, written through the
// typed layer as the app writes it.
void buildCurrentFile(const QString &path)
{
    AppDatabase db(path);
    syncAwait(db.insert(db.categories(), category(QStringLiteral("c1"))));
}

// A file at an older version (9): the upgrade then has tables to create.
void buildVersion9File(const QString &path)
{
    buildCurrentFile(path);
    RawDatabaseFile file(path);
    // Vacuumed, so that the upgrade needs new pages rather than the freed ones.
    file.exec(QStringLiteral("DROP TABLE business_settings; PRAGMA user_version = 9; VACUUM"));
}

int permissionsOf(const QString &path)
{
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 07777);
}

// Every new SQLite connection of the process (the app's included) gets a
// page limit at the file's current size while this is alive: the next page
// it needs fails as on a full disk ("database or disk is full"). Portable and
// needs no privileges, unlike a small mounted file system.
class FullDisk
{
public:
    FullDisk() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limitPages)); }
    ~FullDisk() { free(); }
    void free() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&limitPages)); }

private:
    static int limitPages(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        // SQLite keeps the limit at no less than the pages already used.
        sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
};

// Root writes any file whatever its mode; while this is alive the calling
// thread, and threads it starts (the database worker), lose that power, so a
// read-only file is read-only to them too.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        m_changed = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        if (m_changed)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

} // namespace

// The store on files that other programs, crashes and full disks leave
// behind: it waits for a passing lock, retries an open that failed, keeps a
// damaged file aside instead of refusing every launch, and keeps its file
// private.
class HostileFilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_path = m_dir.filePath(QStringLiteral("%1-%2.db").arg(QTest::currentTestFunction(),
                                                                QString::fromLatin1(QTest::currentDataTag())));
        QFile::remove(m_path);
    }

    void damagedFilesAreKeptAsideAndReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("text, not a database") << "text";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("cut after its first page") << "truncated";
        QTest::newRow("header overwritten") << "header";
    }
    void damagedFilesAreKeptAsideAndReplaced()
    {
        QFETCH(QString, damage);
        if (damage == u"text" || damage == u"random") {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes("a shopping list, not a database\n");
            if (damage == u"random") {
                bytes.resize(16 * 1024);
                QRandomGenerator generator(7);
                for (char &byte : bytes)
                    byte = char(generator.bounded(256));
            }
            file.write(bytes);
        } else {
            buildCurrentFile(m_path);
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == u"truncated") {
                QVERIFY(file.size() > 4096 * 2);
                QVERIFY(file.resize(4096));
            } else {
                file.write(QByteArray(100, 'x'));
            }
        }
        QFile original(m_path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = original.readAll();
        original.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The database file was damaged")));
        AppDatabase db(m_path);
        QSignalSpy keptAside(&db, &AppDatabase::damagedFileKeptAside);
        syncAwait(db.insert(db.categories(), category(QStringLiteral("fresh"))));

        QTRY_COMPARE(keptAside.size(), 1);
        const QString aside = keptAside.first().first().toString();
        QCOMPARE(QFileInfo(aside).absolutePath(), QFileInfo(m_path).absolutePath());
        QVERIFY2(QFileInfo(aside).fileName().startsWith(QFileInfo(m_path).fileName() + QStringLiteral(".damaged-")),
                 qPrintable(aside));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);

        // The new store works and is the one at the usual place.
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 1);
        db.close();
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 16);
    }

    // Commits go to a write-ahead log: what a crash leaves on the disk (the
    // file and its log as they are while the store is open) holds every
    // committed change, and a clean close folds the log back.
    void aCrashLosesNothingCommitted()
    {
        AppDatabase db(m_path);
        syncAwait(db.insert(db.categories(), category(QStringLiteral("c1"))));
        syncAwait(db.insert(db.categories(), category(QStringLiteral("c2"))));
        QVERIFY(QFileInfo::exists(m_path + QStringLiteral("-wal")));
        const QString left = m_dir.filePath(QStringLiteral("left-by-a-crash.db"));
        QVERIFY(QFile::copy(m_path, left));
        QVERIFY(QFile::copy(m_path + QStringLiteral("-wal"), left + QStringLiteral("-wal")));
        {
            AppDatabase reopened(left);
            QCOMPARE(syncAwait(reopened.get(reopened.categories().select())).size(), 2);
        }
        QCOMPARE(RawDatabaseFile(m_path).scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
        db.close();
        QVERIFY(!QFileInfo::exists(m_path + QStringLiteral("-wal")));
        QCOMPARE(RawDatabaseFile(m_path).scalar(QStringLiteral("SELECT count(*) FROM categories")).toInt(), 2);
    }

    // Problems that are not damage never move the file: it is the user's
    // only copy of what has not been sent yet.
    void aReadOnlyFileIsNeitherChangedNorMovedAside()
    {
        buildCurrentFile(m_path);
        const QString older = m_dir.filePath(QStringLiteral("older.db"));
        buildVersion9File(older);
        QFile::setPermissions(m_path, QFile::ReadOwner);
        QFile::setPermissions(older, QFile::ReadOwner);
        WithoutFileOverride readOnly;

        AppDatabase current(m_path);
        QSignalSpy keptAside(&current, &AppDatabase::damagedFileKeptAside);
        QCOMPARE(syncAwait(current.get(current.categories().select())).size(), 1);
        const QString writeError
                = errorOf([&] { syncAwait(current.insert(current.categories(), category(QStringLiteral("c2")))); });
        QVERIFY2(writeError.contains(QStringLiteral("readonly")), qPrintable(writeError));

        AppDatabase upgrading(older);
        const QString openError = errorOf([&] { touch(upgrading); });
        QVERIFY2(openError.startsWith(QStringLiteral("The database file could not be upgraded from version 9 to 16: "
                                                     "attempt to write a readonly database")),
                 qPrintable(openError));
        // Made writable again, the next statement opens it.
        QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner);
        touch(upgrading);
        QCOMPARE(syncAwait(upgrading.get(upgrading.categories().select())).size(), 1);

        QCOMPARE(keptAside.size(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList({QFileInfo(m_path).fileName() + QStringLiteral(".damaged-*"),
                                               QStringLiteral("older.db.damaged-*")}),
                 QStringList());
        upgrading.close();
        QCOMPARE(RawDatabaseFile(older).userVersion(), 16);
    }

    // A store that opens but cannot be written says once, in words, why
    // changes cannot be saved, and what it holds can still be read. One left
    // by a newer version (a column this build does not know) is opened
    // read-only: no write reaches it, not even the look-up index.
    void aStoreThatCannotBeWrittenSaysSoOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only file")
                << "read-only"
                << "The data file on this device is read-only, so nothing you change can be saved. Make it "
                   "writable again and restart Tradvale.";
        QTest::newRow("newer schema")
                << "newer"
                << "The data on this device was saved by a newer version of Tradvale. You can look at it, but "
                   "nothing you change can be saved until you update the app.";
    }
    void aStoreThatCannotBeWrittenSaysSoOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        buildCurrentFile(m_path);
        {
            RawDatabaseFile raw(m_path);
            raw.exec(QStringLiteral("DROP INDEX idx_listings_business_barcode"));
            if (kind == QLatin1String("newer"))
                raw.exec(QStringLiteral("ALTER TABLE categories ADD COLUMN region TEXT NOT NULL DEFAULT 'north'; "
                                        "PRAGMA user_version = 17"));
        }
        const auto bytes = [this] {
            QFile file(m_path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        std::optional<WithoutFileOverride> noOverride;
        if (kind == QLatin1String("read-only")) {
            QFile::setPermissions(m_path, QFile::ReadOwner);
            noOverride.emplace();
        }

        AppDatabase db(m_path);
        QSignalSpy told(&db, &AppDatabase::changesCannotBeSaved);
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 1);
        for (const QString &id : {QStringLiteral("c2"), QStringLiteral("c3")}) {
            const QString error = errorOf([&] { syncAwait(db.insert(db.categories(), category(id))); });
            QVERIFY2(error.contains(QStringLiteral("readonly")), qPrintable(error));
        }
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toString(), why);
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 1);
        db.close();
        noOverride.reset();
        QCOMPARE(told.size(), 1);
        QVERIFY(bytes() == before);
    }

    // Another program holding the file locked for a moment (a second
    // instance, a backup) is waited for rather than failing the open.
    void aLockHeldForAMomentIsWaitedFor()
    {
        buildVersion9File(m_path);
        RawDatabaseFile other(m_path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QTimer::singleShot(2500, [&] { other.exec(QStringLiteral("COMMIT")); });

        AppDatabase db(m_path);
        QElapsedTimer elapsed;
        elapsed.start();
        touch(db);
        QVERIFY(elapsed.elapsed() >= 2000);
        db.close();
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 16);
    }

    // A file already at the current version is opened with reads only: a
    // writer elsewhere holding its write lock does not stop it.
    void anUpToDateFileOpensWithoutTheWriteLock()
    {
        buildCurrentFile(m_path);
        RawDatabaseFile other(m_path);
        other.exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO categories (id, business_id, name, slug, created_at, "
                                  "updated_at) VALUES ('c9', 'b1', 'n', 's', 0, 0)"));

        AppDatabase db(m_path);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 1);
        QVERIFY(elapsed.elapsed() < 2000);
        other.exec(QStringLiteral("ROLLBACK"));
    }

    // The disk fills up during an upgrade: the open fails saying what
    // happened, the file stays at its version, and once space is freed the
    // next statement opens it (not only the next launch).
    void anUpgradeThatRanOutOfSpaceIsRetried()
    {
        buildVersion9File(m_path);
        FullDisk disk;
        AppDatabase db(m_path);

        const QString error = errorOf([&] { touch(db); });
        QVERIFY2(error.startsWith(QStringLiteral("The database file could not be upgraded from version 9 to 16: "
                                                 "database or disk is full")),
                 qPrintable(error));
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 9);
        QCOMPARE(RawDatabaseFile(m_path).tables().contains(QStringLiteral("business_settings")), false);

        disk.free();
        syncAwait(db.insert(db.categories(), category(QStringLiteral("c2"))));
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 2);
        db.close();
        QCOMPARE(RawDatabaseFile(m_path).userVersion(), 16);
    }

    // The disk fills up inside a transaction: SQLite ends the transaction
    // itself, and the error reported is the disk's, not a savepoint the
    // rollback no longer finds; with space again, the same write goes in.
    void aFullDiskInsideATransactionSaysSo()
    {
        buildCurrentFile(m_path);
        // Rows enough to need pages the full disk does not have.
        const auto writeRows = [](AppDatabase &db) {
            syncAwait(db.transaction([&db](storage::Transaction &tx) -> QCoro::Task<> {
                co_await tx.batch([&db](storage::Batch &batch) {
                    for (int i = 0; i < 200; ++i) {
                        CategoriesCompanion row = category(QStringLiteral("big-%1").arg(i));
                        row.name = QString(2000, QLatin1Char('x'));
                        batch.insert(db.categories(), row);
                    }
                });
            }));
        };
        {
            FullDisk disk;
            AppDatabase full(m_path);
            const QString error = errorOf([&] { writeRows(full); });
            QVERIFY2(error.contains(QStringLiteral("database or disk is full")), qPrintable(error));
            QCOMPARE(syncAwait(full.get(full.categories().select())).size(), 1);
            full.close();
        }
        AppDatabase db(m_path);
        writeRows(db);
        QCOMPARE(syncAwait(db.get(db.categories().select())).size(), 201);
    }

    void aNewFileThatCannotBeSetUpSaysSo()
    {
        // A new file on a full disk: nothing to upgrade, so the text says
        // the file could not be set up rather than naming versions.
        FullDisk disk;
        AppDatabase db(m_path);
        const QString error = errorOf([&] { touch(db); });
        QVERIFY2(error.startsWith(QStringLiteral("The new database file could not be set up: ")), qPrintable(error));
    }

    // The store holds the business's customers and sales: only its owner may
    // read it, whatever the umask. A new folder is made private; the
    // application's own folder and a file left open to others by an earlier
    // build are closed to them.
    void theFileAndFolderArePrivateWhateverTheUmask()
    {
        const mode_t previous = ::umask(0);
        auto restore = qScopeGuard([previous] { ::umask(previous); });

        const QString folder = m_dir.filePath(QStringLiteral("data"));
        const QString path = QDir(folder).filePath(QStringLiteral("tradvale.db"));
        {
            AppDatabase db(path);
            syncAwait(db.insert(db.categories(), category(QStringLiteral("c1"))));
        }
        QCOMPARE(permissionsOf(folder), 0700);
        QCOMPARE(permissionsOf(path), 0600);

        const QString appFolder = QFileInfo(AppDatabase::defaultFilePath()).absolutePath();
        QVERIFY(QDir().mkpath(appFolder));
        QFile(AppDatabase::defaultFilePath()).open(QIODevice::WriteOnly);
        ::chmod(QFile::encodeName(appFolder).constData(), 0777);
        ::chmod(QFile::encodeName(AppDatabase::defaultFilePath()).constData(), 0666);
        {
            AppDatabase db;
            touch(db);
        }
        QCOMPARE(permissionsOf(appFolder), 0700);
        QCOMPARE(permissionsOf(AppDatabase::defaultFilePath()), 0600);

        // A folder given by path that existed before (a shared one) is not ours to change.
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        AppDatabase db(path);
        touch(db);
        QCOMPARE(permissionsOf(folder), 0755);
        QCOMPARE(permissionsOf(path), 0600);
    }

    // Values reach SQLite only as null, integers, reals, text or bytes; any
    // other type is refused rather than stored as whatever text Qt makes of it.
    void valuesOfOtherTypesAreRefusedWhenBound()
    {
        AppDatabase db(m_path);
        const auto &t = db.categories();
        syncAwait(db.insert(t, category(QStringLiteral("c1"))));
        const QString error = errorOf([&] {
            syncAwait(db.get(t.select().where(storage::Expr(QStringLiteral("created_at = ?"), {QVariant(noon)}))));
        });
        QCOMPARE(error, QStringLiteral("A value of type QDateTime cannot be stored"));
        QCOMPARE(syncAwait(db.get(t.select())).size(), 1);
    }
};

TRADVALE_TEST_MAIN(HostileFilesTest)
#include "tst_hostile_files.moc"
