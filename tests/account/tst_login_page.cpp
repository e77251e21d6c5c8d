#include "AppFixtures.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "shell/AppRoutes.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"
#include "account/RegisterController.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// Signing in the way a person does: type into the sign-in page's fields,
// press "Login", land on the home of the role.
class TestLoginPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> m_env;
    std::unique_ptr<SocketService> m_socket;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    std::unique_ptr<QmlDriver> m_ui;

    QQuickItem *item(const char *name) const { return m_ui->item(QLatin1String(name)); }

    // The stack takes no input while a page moves in or out.
    bool settled() const { return item("pageStack") && !item("pageStack")->property("busy").toBool(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Virtual time: the splash the shell opens first never moves on.
        m_env = std::make_unique<FakeAppEnvironment>();
        syncAwait(SessionManager::initSharedPrefrence());
        // Registered, never started: the reconnect has nothing to restart.
        m_socket = std::make_unique<SocketService>();
        Services::put<SocketService>(m_socket.get());
        MyApp::loadFonts();
        m_engine = MyApp::build();
        QVERIFY(m_engine);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_ui = std::make_unique<QmlDriver>(m_window);
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        Services::reset();
        m_socket.reset();
        m_env.reset();
    }


    void typingAndPressingLoginOpensTheHomeOfTheRole()
    {
        const QString token = makeLongLivedJwt({{"sub", "u1"}, {"role", "merchant"}});
        m_env->backend.on("POST", "/auth/login",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"access_token", token}, {"refresh_token", token}}));

        Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::login));
        QTRY_VERIFY(item("loginButton"));
        QTRY_VERIFY(settled());
        QVERIFY(m_ui->typeInto(item("emailField"), QStringLiteral("Ada@Example.com")));
        QVERIFY(m_ui->typeInto(item("passwordField"), QStringLiteral("s3cret")));
        m_ui->click(item("loginButton"));

        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/business-home"});
        QCOMPARE(m_env->backend.requests("POST", "/auth/login").value(0).body,
                 QByteArray(R"({"email":"ada@example.com","password":"s3cret"})"));
    }

    // Registration ends on a new sign-in page above the first one. Each page
    // has its own controller: going back from the new page must leave the
    // first one alive and working.
    void backFromTheSignInAfterRegistrationLeavesAWorkingSignIn()
    {
        m_env->backend.on("POST", "/auth/register", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        m_env->backend.on("POST", "/auth/login",
                      FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wrong password"}}, 401));
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QString::fromLatin1(AppRoutes::login));
        QTRY_VERIFY(settled());
        QPointer<Controller> firstSignIn = nav.currentController();
        nav.push(QString::fromLatin1(AppRoutes::registration));
        QTRY_VERIFY(settled());
        auto *form = qobject_cast<RegisterController *>(nav.currentController());
        QVERIFY(form);
        form->setProperty("firstName", QStringLiteral("Ada"));
        form->setProperty("lastName", QStringLiteral("Lovelace"));
        form->setProperty("email", QStringLiteral("ada@example.com"));
        form->setProperty("password", QStringLiteral("s3cret"));
        form->registerUser();
        QTRY_COMPARE(nav.stack(), (QStringList{"/login", "/login"}));
        QVERIFY(nav.currentController() != firstSignIn.data());
        QTRY_VERIFY(settled());

        nav.pop();
        QTRY_VERIFY(settled());
        QCOMPARE(nav.stack(), QStringList{"/login"});
        QVERIFY(firstSignIn);
        QCOMPARE(nav.currentController(), firstSignIn.data());
        QVERIFY(m_ui->typeInto(item("emailField"), QStringLiteral("ada@example.com")));
        QVERIFY(m_ui->typeInto(item("passwordField"), QStringLiteral("s3cret")));
        m_ui->click(item("loginButton"));
        QTRY_COMPARE(m_env->backend.requests("POST", "/auth/login").size(), 1);
        // The page's controller is the one the view shows, and still alive.
        QTRY_COMPARE(firstSignIn->property("isLoading").toBool(), false);
    }
};

TRADVALE_TEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
