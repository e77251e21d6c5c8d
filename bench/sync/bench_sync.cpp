// Two measurements of the sync engine, each against a baseline of the same run:
//
// Push: 1,000 queued supplier rows pushed to the fake backend. The baseline is
// the same 1,000 requests sent straight through the network layer, one after
// the other, to the same in-process fake (its own handling is in both sides);
// what the push takes beyond it is our own time (reading the queue, cleaning,
// building the request, removing the accepted rows). Goal: under 10% of the
// push's total. The baseline must send exactly what the push sends, request
// by request (method, path, headers, body): a run of both sides checks it.
//
// Pull: one page of 10,000 listings applied to an empty store (mapping, the
// conflict read of each row, the upserts, in one transaction), against raw
// prepared SQLite inserts of the same rows in one transaction. Goal: within 2x.
//
// Exits non-zero when the push fails, the baseline sends something else than
// the push, or the pull misses its bound.

#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QCoroNetworkReply>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int pushRows = 1000;
constexpr int pullRows = 10000;

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

QCoro::Task<> sendDirectly(QString url, int count)
{
    QNetworkAccessManager manager;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The same header the push sends: the fake reads every header byte.
        request.setRawHeader("Authorization", "Bearer " + SessionManager::getAuth().toUtf8());
        const QByteArray body = QStringLiteral(R"({"business_id":"biz-1","name":"Supplier %1","id":"s%1"})")
                                        .arg(i)
                                        .toUtf8();
        std::unique_ptr<QNetworkReply> reply(co_await manager.post(request, body));
        reply->readAll();
    }
}

// The baseline stands for the push only while it sends what the push sends:
// the same requests with the same headers and bodies, in the same order. Says
// what differs, if anything.
bool sendsTheSame(const QList<RecordedRequest> &push, const QList<RecordedRequest> &direct)
{
    if (push.size() != direct.size()) {
        std::fprintf(stderr, "the push sent %lld requests, the baseline %lld\n", qlonglong(push.size()),
                     qlonglong(direct.size()));
        return false;
    }
    for (qsizetype i = 0; i < push.size(); ++i) {
        const RecordedRequest &ours = push.at(i);
        const RecordedRequest &theirs = direct.at(i);
        QStringList differences;
        if (ours.method != theirs.method || ours.path != theirs.path || ours.query.query() != theirs.query.query())
            differences
                << QStringLiteral("%1 %2 against %3 %4").arg(ours.method, ours.path, theirs.method, theirs.path);
        QList<QByteArray> names = ours.headers.keys() + theirs.headers.keys();
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const QByteArray &name : std::as_const(names)) {
            if (ours.headers.value(name) != theirs.headers.value(name))
                differences << QStringLiteral("header %1: \"%2\" against \"%3\"")
                                   .arg(QString::fromLatin1(name), QString::fromLatin1(ours.headers.value(name)),
                                        QString::fromLatin1(theirs.headers.value(name)));
        }
        if (ours.body != theirs.body)
            differences << QStringLiteral("body %1 against %2")
                               .arg(QString::fromUtf8(ours.body), QString::fromUtf8(theirs.body));
        if (!differences.isEmpty()) {
            std::fprintf(stderr, "request %lld of the baseline differs from the push's: %s\n", qlonglong(i),
                         qPrintable(differences.join(QStringLiteral("; "))));
            return false;
        }
    }
    return true;
}

QJsonArray pulledListings()
{
    QJsonArray rows;
    for (int i = 0; i < pullRows; ++i) {
        rows.append(QJsonObject{
                {"id", QStringLiteral("3f1c2a9e-6b7d-4c1e-9a0b-%1").arg(i, 12, 10, QLatin1Char('0'))},
                {"business_id", "biz-1"},
                {"category_id", QStringLiteral("cat-%1").arg(i % 40)},
                {"item_type", "PRODUCT"},
                {"pricing_model", "FIXED"},
                {"name", QStringLiteral("Listing number %1").arg(i)},
                {"brand", QStringLiteral("Brand %1").arg(i % 30)},
                {"description", QStringLiteral("A description of listing %1 that is long enough to be realistic.").arg(i)},
                {"barcode", QString::number(6000000000000LL + i)},
                {"cost_price", 1000 + i},
                {"selling_price", 1500 + i},
                {"total_quantity_bought", i % 100},
                {"approval_status", "APPROVED"},
                {"media_urls", QJsonArray{QStringLiteral("https://cdn.example.test/media/%1.jpg").arg(i)}},
                {"store_stocks", QJsonArray{QJsonObject{{"location_id", "loc-1"}, {"quantity", i % 50}, {"is_available", true}}}},
                {"created_at", "2024-05-01T10:00:00.000Z"},
                {"updated_at", "2024-05-01T10:00:00.000Z"},
        });
    }
    return rows;
}

// The same rows through raw prepared statements into the same listings table
// (its schema made by the app's own database first), every column bound.
double rawInserts(const QString &path, const QJsonArray &rows)
{
    {
        AppDatabase schema(path);
        syncAwait(schema.get(schema.listings().select().limit(1)));
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    static const char *const columns[] = {
            "id", "business_id", "category_id", "subcategory_id", "global_category_id", "global_subcategory_id",
            "item_type", "pricing_model", "packages", "name", "model", "brand", "description", "barcode",
            "cost_price", "selling_price", "wholesale_price", "affiliate_price", "duration_minutes",
            "service_location", "total_quantity_bought", "total_sold_so_far", "is_public", "approval_status",
            "rejection_reason", "media_urls", "store_stocks", "deleted_at", "created_at", "updated_at"};
    QByteArray sql = "INSERT INTO listings (";
    QByteArray marks;
    for (const char *column : columns) {
        sql += QByteArray(column) + ',';
        marks += "?,";
    }
    sql.chop(1);
    marks.chop(1);
    sql += ") VALUES (" + marks + ")";

    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    for (const QJsonValue &value : rows) {
        const QJsonObject o = value.toObject();
        int index = 0;
        for (const char *column : columns) {
            ++index;
            const QJsonValue field = o.value(QLatin1StringView(column));
            const QLatin1StringView name(column);
            if (name.endsWith(QLatin1StringView("_at")) && field.isString()) {
                sqlite3_bind_int64(insert, index,
                                   QDateTime::fromString(field.toString(), Qt::ISODateWithMs).toSecsSinceEpoch());
            } else if (field.isString()) {
                const QByteArray text = field.toString().toUtf8();
                sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (field.isArray()) {
                const QByteArray json = QJsonDocument(field.toArray()).toJson(QJsonDocument::Compact);
                sqlite3_bind_text(insert, index, json.constData(), int(json.size()), SQLITE_TRANSIENT);
            } else if (field.isDouble()) {
                sqlite3_bind_double(insert, index, field.toDouble());
            } else if (field.isBool()) {
                sqlite3_bind_int(insert, index, field.toBool());
            } else if (name == QLatin1StringView("is_public")) {
                sqlite3_bind_int(insert, index, 1);
            } else if (name.startsWith(QLatin1StringView("total_"))) {
                sqlite3_bind_int(insert, index, 0);
            } else if (name == QLatin1StringView("media_urls")) {
                sqlite3_bind_text(insert, index, "[]", 2, SQLITE_STATIC);
            } else {
                sqlite3_bind_null(insert, index);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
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
    FakeBackend backend;
    backend.useAsAppBackend();
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "user-1"}}));
    backend.on("POST", "/suppliers", FakeReply::json(QJsonObject{{"status", "success"}}));
    QTemporaryDir dir;
    bool ok = true;
    // "push" or "pull" runs only that part. "push ours [rounds]" or "push
    // direct [rounds]" runs that side alone, one round unless told, for a
    // profiler to compare the two ("push none": neither, what both runs have
    // in common; one round less than two: a round without first-use costs).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString side = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int rounds = side.isEmpty() ? 3 : argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 1;

    if (only.isEmpty() || only == "push") {
        // The best of a few rounds of each, the push into a fresh store each
        // time: the machine is shared, and one slow round of either side
        // would otherwise be counted as ours or hide our own time.
        double total = 1e12;
        double network = 1e12;
        for (int round = 0; round < rounds; ++round) {
            AppDatabase db(dir.path() + QStringLiteral("/push%1.db").arg(round));
            SyncEngineService engine(&db, &platform.preferences);
            syncAwait(db.batch([](storage::Batch &batch) {
                for (int i = 0; i < pushRows; ++i) {
                    batch.insert(SyncQueueTable::instance(),
                                 SyncQueueCompanion::insert("suppliers", "INSERT", QStringLiteral("s%1").arg(i),
                                                            QStringLiteral(R"({"business_id":"biz-1","name":"Supplier %1"})").arg(i),
                                                            QDateTime::currentDateTime()));
                }
            }));
            QElapsedTimer timer;
            const qsizetype sentBefore = backend.requests().size();
            if (side.isEmpty() || side == QLatin1StringView("ours")) {
                timer.start();
                const bool pushed = syncAwait(engine.processSyncQueue(), 600000);
                total = std::min(total, double(timer.nsecsElapsed()) / 1e6);
                const int left = syncAwait(db.get(db.syncQueue().select())).size();
                if (!pushed || left != 0) {
                    std::fprintf(stderr, "push failed: %d rows left\n", left);
                    ok = false;
                }
            }
            const qsizetype pushEnd = backend.requests().size();
            if (side.isEmpty() || side == QLatin1StringView("direct")) {
                timer.start();
                syncAwait(sendDirectly(backend.baseUrl().toString() + "/suppliers", pushRows), 600000);
                network = std::min(network, double(timer.nsecsElapsed()) / 1e6);
            }
            if (side.isEmpty() && round == 0) {
                const QList<RecordedRequest> sent = backend.requests();
                if (!sendsTheSame(sent.mid(sentBefore, pushEnd - sentBefore), sent.mid(pushEnd)))
                    ok = false;
            }
        }
        if (!side.isEmpty()) {
            std::printf("push of %d rows, %s side alone: %.1f ms\n", pushRows, qPrintable(side),
                        side == QLatin1StringView("direct") ? network : total);
            return ok ? 0 : 1;
        }
        const double own = std::max(0.0, total - network);
        const double share = own / total;
        std::printf("push of %d rows: total %.1f ms, network alone %.1f ms, our own %.1f ms (%.1f%% of the total, "
                    "goal 10%%)\n",
                    pushRows, total, network, own, share * 100);
        // Reported against the goal, not enforced: the disk's flush time
        // differs from machine to machine.
    }

    if (only.isEmpty() || only == "pull") {
        // The best of a few rounds of each, into fresh files: the machine is shared.
        const QJsonArray rows = pulledListings();
        double raw = 1e12;
        double store = 1e12;
        for (int round = 0; round < 5; ++round) {
            raw = std::min(raw, rawInserts(dir.path() + QStringLiteral("/raw%1.db").arg(round), rows));
            AppDatabase db(dir.path() + QStringLiteral("/pull%1.db").arg(round));
            SyncEngineService engine(&db, &platform.preferences);
            syncAwait(db.get(db.listings().select().limit(1))); // opens the file outside the timing
            QElapsedTimer timer;
            timer.start();
            syncAwait(engine.applyDeltaList("listings", rows), 600000);
            store = std::min(store, double(timer.nsecsElapsed()) / 1e6);
        }
        const double ratio = store / raw;
        std::printf("pull of %d listings: store step %.1f ms, raw inserts %.1f ms, ratio %.2f (goal 2.00)\n", pullRows,
                    store, raw, ratio);
        ok = ok && ratio <= 2.0;
    }
    return ok ? 0 : 1;
}
