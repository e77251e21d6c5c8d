#pragma once

#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessController.h"
#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "business/SignOutService.h"
#include "core/Services.h"
#include "finance/BusinessOrdersDashboard.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// A member of a business signed in on the fake platform, backend and clock,
// with a real database file, the real sync engine, the dashboard request and
// the shared sign-out registered as at start-up. One per test function.
struct BusinessFixture : ScreenEnvironment
{
    QTemporaryDir dir;
    AppDatabase db;
    std::unique_ptr<SyncEngineService> engine;
    std::unique_ptr<BusinessOrdersDashboard> dashboard = std::make_unique<BusinessOrdersDashboard>();
    std::unique_ptr<SignOutService> signOut = std::make_unique<SignOutService>();

    explicit BusinessFixture(const QString &role = QStringLiteral("ADMIN"))
        : db(dir.path() + QStringLiteral("/tradvale.db"))
    {
        platform.standardPaths.documents = dir.path();
        syncAwait(SessionManager::initSharedPrefrence());
        signIn(QStringLiteral("biz-1"), role);
        engine = std::make_unique<SyncEngineService>(&db, &platform.preferences);
        Services::put(&db);
        Services::put(engine.get());
        Services::put<BusinessDashboardSource>(dashboard.get());
        Services::put<SignOutAction>(signOut.get());
    }

    ~BusinessFixture()
    {
        Navigator::instance().reset();
        // A push a switch started may still be under way: the engine must
        // outlive it. Waiting for one more pass waits for the running one.
        syncAwait(engine->processSyncQueue());
        Services::reset();
        ToastHelper::instance().clear();
    }

    static QString token(const QString &business, const QString &role, const QString &businessName = "Apex")
    {
        return makeLongLivedJwt({{"sub", "user-1"},
                                 {"business_id", business},
                                 {"business_name", businessName},
                                 {"role", role},
                                 {"user_name", "Ada Lovelace"}});
    }

    void signIn(const QString &business, const QString &role)
    {
        SessionManager::startSession(token(business, role), makeLongLivedJwt({{"sub", "user-1"}}));
    }

    BusinessHomeController *openHome()
    {
        Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        return qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
    }

    // A change queued by `business` and `user`, as the local repository does.
    qint64 queueOwned(const QString &business, const QString &user = QStringLiteral("user-1"))
    {
        const qint64 id = syncAwait(db.insert(
            db.syncQueue(), SyncQueueCompanion::insert(QStringLiteral("suppliers"), QStringLiteral("INSERT"),
                                                       QStringLiteral("s-%1").arg(queue().size() + 1),
                                                       QStringLiteral(R"({"name":"Kola Ltd"})"),
                                                       QDateTime::currentDateTime())));
        syncAwait(SyncQueueOwners::ensureTable(db));
        syncAwait(SyncQueueOwners::record(db, id, business, user));
        return id;
    }

    QList<LocalSyncQueueItem> queue() { return syncAwait(db.get(db.syncQueue().inQueueOrder())); }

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
