#pragma once

#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "account/ProfileController.h"
#include "net/SessionManager.h"
#include "ui/ToastHelper.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// A signed-in user on the fake platform, the fake backend and virtual time,
// with every notice recorded as "Title / message". One per test function.
class AccountFixture : public ScreenEnvironment
{
public:
    AccountFixture()
    {
        syncAwait(SessionManager::initSharedPrefrence());
        SessionManager::startSession(liveToken(), liveToken());
    }

    ~AccountFixture() { ToastHelper::instance().clear(); }

    QString lastNotice() const { return notices.value(notices.size() - 1); }

    // Opens a route over the marketplace home and hands back its controller.
    template<class C>
    C *open(const char *route)
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QString::fromLatin1(AppRoutes::marketplaceHome));
        nav.push(QString::fromLatin1(route));
        return qobject_cast<C *>(nav.currentController());
    }

    static QString liveToken() { return makeLongLivedJwt({{"sub", "u1"}}); }

    // The profile screen once its first fetch has ended (nullptr if it never does).
    ProfileController *openProfile()
    {
        auto *profile = open<ProfileController>(AppRoutes::profile);
        const bool loaded = QTest::qWaitFor([profile] { return profile && !profile->isLoading(); });
        return loaded ? profile : nullptr;
    }

    static QJsonObject profile(QJsonObject data)
    {
        return {{"status", "success"}, {"data", data}};
    }
};
