// Two measurements of the sync engine, each against a baseline of the same run:
//
// Push: 1,000 queued supplier rows pushed to the fake backend. The baseline is
// the same 1,000 requests sent straight through the network layer, one after
// the other; what the push takes beyond it is our own time (reading the queue,
// cleaning, building the request, deleting the row). Goal: under 10% of the
// push's total.
//
// Pull: one page of 10,000 listings applied to an empty store (mapping, the
// conflict read of each row, the upserts, in one transaction), against raw
// prepared SQLite inserts of the same rows in one transaction. Goal: within 2x.
//
// Exits non-zero when a goal is missed.

#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "storage/Connection.h"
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
        request.setRawHeader("Authorization", "Bearer token");
        const QByteArray body = QStringLiteral(R"({"business_id":"biz-1","name":"Supplier %1","id":"s%1"})")
                                        .arg(i)
                                        .toUtf8();
        std::unique_ptr<QNetworkReply> reply(co_await manager.post(request, body));
        reply->readAll();
    }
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

double rawInserts(const QString &path, const QJsonArray &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE listings (id TEXT PRIMARY KEY, business_id TEXT, category_id TEXT, item_type TEXT, "
                 "pricing_model TEXT, name TEXT, brand TEXT, description TEXT, barcode TEXT, cost_price REAL, "
                 "selling_price REAL, total_quantity_bought INTEGER, approval_status TEXT, media_urls TEXT, "
                 "store_stocks TEXT, created_at INTEGER, updated_at INTEGER)",
                 nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO listings VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const QJsonValue &value : rows) {
        const QJsonObject o = value.toObject();
        int column = 0;
        for (const char *key : {"id", "business_id", "category_id", "item_type", "pricing_model", "name", "brand",
                                "description", "barcode"}) {
            const QByteArray text = o.value(QLatin1StringView(key)).toString().toUtf8();
            sqlite3_bind_text(insert, ++column, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_double(insert, ++column, o.value("cost_price").toDouble());
        sqlite3_bind_double(insert, ++column, o.value("selling_price").toDouble());
        sqlite3_bind_int64(insert, ++column, o.value("total_quantity_bought").toInteger());
        const QByteArray status = o.value("approval_status").toString().toUtf8();
        sqlite3_bind_text(insert, ++column, status.constData(), int(status.size()), SQLITE_TRANSIENT);
        for (const char *key : {"media_urls", "store_stocks"}) {
            const QByteArray json = QJsonDocument(o.value(QLatin1StringView(key)).toArray()).toJson(QJsonDocument::Compact);
            sqlite3_bind_text(insert, ++column, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        }
        const qint64 time = QDateTime::fromString(o.value("created_at").toString(), Qt::ISODateWithMs).toSecsSinceEpoch();
        sqlite3_bind_int64(insert, ++column, time);
        sqlite3_bind_int64(insert, ++column, time);
        sqlite3_step(insert);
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

    {
        AppDatabase db(dir.path() + "/push.db");
        SyncEngineService engine(&db, &platform.preferences);
        if (qEnvironmentVariableIsSet("BENCH_WAL")) {
            struct Pragma {
                using Result = QVariant;
                QString sql;
                QStringList tables() const { return {}; }
                QVariant run(storage::Connection &c) const { return c.scalar({sql, {}, {}}); }
            };
            syncAwait(db.get(Pragma{"PRAGMA journal_mode=WAL"}));
            syncAwait(db.get(Pragma{"PRAGMA synchronous=NORMAL"}));
        }
        syncAwait(db.batch([](storage::Batch &batch) {
            for (int i = 0; i < pushRows; ++i) {
                batch.insert(SyncQueueTable::instance(),
                             SyncQueueCompanion::insert("suppliers", "INSERT", QStringLiteral("s%1").arg(i),
                                                        QStringLiteral(R"({"business_id":"biz-1","name":"Supplier %1"})").arg(i),
                                                        QDateTime::currentDateTime()));
            }
        }));
        QElapsedTimer timer;
        timer.start();
        const bool pushed = syncAwait(engine.processSyncQueue(), 600000);
        const double total = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        syncAwait(sendDirectly(backend.baseUrl().toString() + "/suppliers", pushRows), 600000);
        const double network = double(timer.nsecsElapsed()) / 1e6;
        const double own = std::max(0.0, total - network);
        const double share = own / total;
        std::printf("push of %d rows: total %.1f ms, network alone %.1f ms, our own %.1f ms (%.1f%% of the total)%s\n",
                    pushRows, total, network, own, share * 100, pushed ? "" : " [push failed]");
        ok = ok && pushed && share < 0.10;
    }

    {
        const QJsonArray rows = pulledListings();
        const double raw = rawInserts(dir.path() + "/raw.db", rows);
        AppDatabase db(dir.path() + "/pull.db");
        SyncEngineService engine(&db, &platform.preferences);
        syncAwait(db.get(db.listings().select().limit(1))); // opens the file outside the timing
        QElapsedTimer timer;
        timer.start();
        syncAwait(engine.applyDeltaList("listings", rows), 600000);
        const double store = double(timer.nsecsElapsed()) / 1e6;
        const double ratio = store / raw;
        std::printf("pull of %d listings: store step %.1f ms, raw inserts %.1f ms, ratio %.2f (goal 2.00)\n", pullRows,
                    store, raw, ratio);
        ok = ok && ratio <= 2.0;
    }
    return ok ? 0 : 1;
}
