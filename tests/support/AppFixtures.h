#pragma once

#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "net/SessionManager.h"
#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QStringList>

// The recording platform, virtual time and the fake backend, with the
// application's configuration pointed at it. One per test function: build it
// in init() and drop it in cleanup().
struct FakeAppEnvironment
{
    FakePlatform platform;
    FakeClock clock;
    FakeBackend backend;

    explicit FakeAppEnvironment(qint64 clockStartMs = FakeClock::defaultStartMs) : clock(clockStartMs)
    {
        backend.useAsAppBackend();
    }

    // Services registered during the test may point at the fakes: forget them
    // before the fakes go (backend, clock, platform: the reverse of the above).
    ~FakeAppEnvironment() { Services::reset(); }
};

// A FakeAppEnvironment for tests of screens: the application's routes, and
// every notice posted from a clear notice area on, as "Title / message".
struct ScreenEnvironment : FakeAppEnvironment
{
    QStringList notices;

    ScreenEnvironment()
    {
        Navigator::instance().setRoutes(AppRoutes::factories());
        ToastHelper::instance().clear();
        m_recording = QObject::connect(&ToastHelper::instance(), &ToastHelper::posted,
                                       [this](const QString &title, const QString &message) {
                                           notices << title + QStringLiteral(" / ") + message;
                                       });
    }

    ~ScreenEnvironment()
    {
        QObject::disconnect(m_recording);
        Navigator::instance().reset();
    }

private:
    QMetaObject::Connection m_recording;
};

// Where a test that opens screens starts: nothing registered, the
// application's routes and an empty page stack.
inline void resetToAppRoutes()
{
    Services::reset();
    Navigator::instance().setRoutes(AppRoutes::factories());
    Navigator::instance().reset();
}

// The user "u1" signed in with tokens that outlive any test run.
inline void signInTestUser()
{
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
}
