/*
 * Runs one refused push and one pull against a fake backend while a Qt message handler collects
 * each line written, then searches the lines for a supplier's personal details. The handler is
 * installed once for the whole class and passes messages on to the one it replaced. The collected
 * lines are static and shared by both tests, so each run empties them first. One test expects no
 * detail at the default level; the other turns the payload category on and expects to find them,
 * which proves that the search can fail.
 */
#include "SyncFixture.h"

#include <QLoggingCategory>
#include <QMutex>

// What the sync engine writes to the program's output at the default level:
// tables, ids and counts, never what a row or a reply carried.
class PayloadLoggingTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncFixture> f;

    // Qt takes a plain function as message handler, so what it records into has to be static.
    // Messages may come from several threads, hence the lock.
    inline static QMutex linesLock;
    inline static QStringList lines;
    inline static QtMessageHandler next = nullptr;

    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            // The lock ends before the next handler is called: QMutex is not recursive, so a
            // message logged from inside that handler would otherwise deadlock here.
            QMutexLocker lock(&linesLock);
            lines << message;
        }
        next(type, context, message);
    }

    // Keep these equal to the values in supplier(): a detail changed only there would no longer be
    // searched for.
    static QStringList personal() { return {"ada@example.com", "+2348012345678", "12 Marina Road"}; }

    static QJsonObject supplier()
    {
        return {{"id", "s1"},
                {"business_id", "biz-1"},
                {"name", "Ada Stores"},
                {"email", "ada@example.com"},
                {"phone", "+2348012345678"},
                {"address", "12 Marina Road"},
                {"created_at", "2024-01-01T00:00:00Z"},
                {"updated_at", "2024-05-01T09:00:00Z"}};
    }

    // A refused push and a pull, each carrying the same person's details in
    // the request, the reply and the backend's message.
    QStringList linesOfAPushAndAPull()
    {
        {
            QMutexLocker lock(&linesLock);
            lines.clear();
        }
        f->queueRaw("suppliers", "INSERT", "s1", QJsonDocument(supplier()).toJson(QJsonDocument::Compact));
        f->backend.on("POST", "/suppliers",
                      FakeReply::json(QJsonObject{{"status", "error"},
                                                  {"message", "ada@example.com is already a supplier"},
                                                  {"data", supplier()}},
                                      422));
        f->push();

        const auto delta = [](const QJsonArray &rows) {
            return FakeReply::json(
                QJsonObject{{"status", "success"}, {"data", rows}, {"synced_at", "2024-05-01T10:00:00.000Z"}});
        };
        for (const char *entity : {"categories", "subcategories", "listings", "locations", "staff", "inventory/ledger",
                                   "business/settings/sync"})
            f->backend.on("GET", QStringLiteral("/") + QLatin1String(entity), delta({}));
        f->backend.on("GET", "/suppliers", delta({supplier()}));
        f->backend.on(
            "GET", "/business-customers",
            FakeReply::json(QJsonObject{{"status", "error"}, {"message", "ada@example.com: 12 Marina Road"}}, 500));
        f->backend.on(
            "GET", "/business-orders/sales",
            FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray()}}}}));
        f->pull();

        // The returned copy is built before the lock is released, so a late message cannot change
        // the list during the copy.
        QMutexLocker lock(&linesLock);
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { next = qInstallMessageHandler(record); }
    void cleanupTestCase() { qInstallMessageHandler(next); }
    void init() { f = std::make_unique<SyncFixture>(false); }
    void cleanup()
    {
        f.reset();
        // Filter rules hold for the whole process, so the payload category enabled by one test
        // would stay on for the next.
        QLoggingCategory::setFilterRules(QString());
    }

    void theDefaultLevelWritesNoPersonalDetails()
    {
        const QStringList written = linesOfAPushAndAPull();
        // Without this check an empty list would pass the loop below without testing anything.
        QVERIFY2(!written.isEmpty(), "the push and the pull said nothing at all");
        for (const QString &line : written)
            for (const QString &detail : personal())
                QVERIFY2(!line.contains(detail), qPrintable(line));
    }

    // The same run with the payload lines asked for shows that they exist and
    // that the check above would have seen them.
    void payloadLinesAreThereWhenAskedFor()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tradvale.payload.debug=true"));
        const QString written = linesOfAPushAndAPull().join(u'\n');
        QVERIFY(written.contains(QStringLiteral("ada@example.com")));
        QVERIFY(written.contains(QStringLiteral("12 Marina Road")));
    }
};

TRADVALE_TEST_MAIN(PayloadLoggingTest)
#include "tst_payload_logging.moc"
