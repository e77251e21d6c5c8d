#pragma once

#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "inventory/InventoryController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncEngineService.h"
#include "FakeBusinessContext.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// A member of business "biz-1" signed in as "user-1" on the fake platform,
// backend and clock, with a real database file, a sync engine (registered
// on demand) and the business home's context. One per test function.
struct InventoryFixture : ScreenEnvironment
{
    QTemporaryDir dir;
    AppDatabase db;
    std::unique_ptr<SyncEngineService> engine;
    FakeBusinessContext context;

    InventoryFixture()
        : db(dir.path() + QStringLiteral("/tradvale.db"))
    {
        platform.standardPaths.documents = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("media"));
        syncAwait(SessionManager::initSharedPrefrence());
        SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                     makeLongLivedJwt({{"sub", "user-1"}}));
        engine = std::make_unique<SyncEngineService>(&db, &platform.preferences);
        Services::put(&db);
        Services::put<BusinessContext>(&context);
    }

    ~InventoryFixture()
    {
        if (auto *inventory = Services::find<InventoryController>())
            delete inventory;
        Navigator::instance().reset();
        Services::reset();
        ToastHelper::instance().clear();
    }

    // Without a registered engine writes stay in the queue, where the tests
    // read them; the recalculation registers it to see the pull it asks for.
    void registerEngine() { Services::put(engine.get()); }

    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last(); }

    LocalRepository repo() { return LocalRepository(&db); }

    // A listing stored as a pull would store it (no queue row).
    LocalListing storeListing(const QString &id, const QString &name, std::function<void(LocalListing &)> edit = {})
    {
        LocalListing l;
        l.id = id;
        l.businessId = QStringLiteral("biz-1");
        l.itemType = QStringLiteral("PRODUCT");
        l.pricingModel = QStringLiteral("FIXED");
        l.name = name;
        l.sellingPrice = 1000;
        l.isPublic = true;
        l.mediaUrls = QStringLiteral("[]");
        l.createdAt = QDateTime::currentDateTimeUtc();
        l.updatedAt = l.createdAt;
        if (edit)
            edit(l);
        syncAwait(db.insertOrReplace(db.listings(), l));
        return l;
    }

    std::optional<LocalListing> listing(const QString &id)
    {
        const auto &t = db.listings();
        return syncAwait(db.getFirst(t.select().where(t.id == id)));
    }

    QList<LocalSyncQueueItem> queue() { return syncAwait(db.get(db.syncQueue().inQueueOrder())); }
    static QJsonObject payloadOf(const LocalSyncQueueItem &row)
    {
        return QJsonDocument::fromJson(row.payload.toUtf8()).object();
    }

    QString mediaFile(const QString &name)
    {
        const QString path = dir.path() + QStringLiteral("/media/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("picture bytes");
        return path;
    }

    // The catalogue controller of the open business, its first refresh done.
    InventoryController *inventory()
    {
        backend.on("GET", "/marketplace/global-categories",
                   FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray()}}));
        auto *made = InventoryController::obtain();
        (void)QTest::qWaitFor([made] { return !made->isLoading(); }, 10000);
        return made;
    }
};
