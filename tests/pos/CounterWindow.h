#pragma once

#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "net/SessionManager.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// Signs a cashier of biz-1 in and opens the counter tab of the business home
// in the application's own window, 1200x800: the set-up of the counter's
// tests on a real window. Check QTest::currentTestFailed() after it.
inline void openCounterWindow(QQmlApplicationEngine *&engine, QQuickWindow *&window, std::unique_ptr<QmlDriver> &ui)
{
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}, {"role", "CASHIER"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "u1"}}));
    MyApp::loadFonts();
    engine = MyApp::build();
    QVERIFY(engine);
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui = std::make_unique<QmlDriver>(window);
    Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
    QTRY_VERIFY(ui->item(QStringLiteral("tabBody")));
    auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
    QVERIFY(home);
    home->navigateToTabKey(QStringLiteral("pos"));
    QTRY_VERIFY(ui->item(QStringLiteral("posView")));
}
