#pragma once

#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// A signed-in merchant on the fake platform, backend and clock, with a real
// database file in a private folder and a registered sync engine. One per
// test function.
struct SyncFixture : FakeAppEnvironment
{
    QTemporaryDir dir;
    AppDatabase db;
    SyncEngineService *engine;

    explicit SyncFixture(bool registerEngine = true)
        : db(dir.path() + QStringLiteral("/tradvale.db"))
    {
        platform.standardPaths.documents = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("media"));
        syncAwait(SessionManager::initSharedPrefrence());
        signIn(QStringLiteral("biz-1"), QStringLiteral("user-1"));
        Services::put(&db);
        engine = new SyncEngineService(&db, &platform.preferences);
        if (registerEngine)
            Services::put(engine);
    }

    ~SyncFixture()
    {
        Services::reset();
        delete engine;
    }

    void signIn(const QString &business, const QString &user)
    {
        SessionManager::startSession(makeLongLivedJwt({{"sub", user}, {"business_id", business}}),
                                     makeLongLivedJwt({{"sub", user}}));
    }

    // A file the listing editor would have copied into the media folder.
    QString mediaFile(const QString &name)
    {
        const QString path = dir.path() + QStringLiteral("/media/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("picture bytes");
        return path;
    }

    QList<LocalSyncQueueItem> queue() { return syncAwait(db.get(db.syncQueue().inQueueOrder())); }

    QJsonObject payloadOf(const LocalSyncQueueItem &row)
    {
        return QJsonDocument::fromJson(row.payload.toUtf8()).object();
    }

    // Queues a row as an older build would have: no owner recorded.
    qint64 queueRaw(const QString &target, const QString &action, const QString &recordId,
                    const QByteArray &payload = "{}")
    {
        return syncAwait(db.insert(db.syncQueue(),
                                   SyncQueueCompanion::insert(target, action, recordId, QString::fromUtf8(payload),
                                                              QDateTime::currentDateTime())));
    }

    bool push() { return syncAwait(engine->processSyncQueue()); }
    bool pull(bool force = true) { return syncAwait(engine->syncFromRemote(force)); }

    // The ledger push's answer: a success for every entry sent, by id.
    static FakeReply ledgerAccepted(const RecordedRequest &request)
    {
        QJsonArray results;
        for (const QJsonValue &entry : request.json().toObject().value("entries").toArray())
            results.append(QJsonObject{{"id", entry.toObject().value("id")}, {"status", "success"}});
        return SyncFixture::ok({{"failed", 0}, {"results", results}});
    }

    static FakeReply ok(QJsonObject extra = {})
    {
        extra.insert(QStringLiteral("status"), QStringLiteral("success"));
        return FakeReply::json(extra);
    }
    static FakeReply refused(const QString &message, int status = 422)
    {
        return FakeReply::json(QJsonObject{{"status", "error"}, {"message", message}}, status);
    }
};
