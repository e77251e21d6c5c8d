#include "FakeBackend.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "shell/AppRoutes.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"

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

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<SocketService> m_socket;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    // Pages hang in the item tree, not the object tree.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    QQuickItem *item(const char *name) const { return find(m_window->contentItem(), QLatin1String(name)); }

    // Events sent straight to the window: QTest's window helpers cast the
    // application object to QApplication, which it is not here.
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        const QPointF global = m_window->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(m_window, &release);
    }

    void typeInto(QQuickItem *field, const QString &text)
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar letter : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
            QCoreApplication::sendEvent(m_window, &press);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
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
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        Services::reset();
        m_socket.reset();
        m_backend.reset();
        m_platform.reset();
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void typingAndPressingLoginOpensTheHomeOfTheRole()
    {
        const QString token = makeLongLivedJwt({{"sub", "u1"}, {"role", "merchant"}});
        m_backend->on("POST", "/auth/login",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"access_token", token}, {"refresh_token", token}}));

        Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::login));
        QTRY_VERIFY(item("loginButton"));
        // The stack takes no input while a page fades in.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        typeInto(item("emailField"), QStringLiteral("Ada@Example.com"));
        typeInto(item("passwordField"), QStringLiteral("s3cret"));
        click(item("loginButton"));

        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/business-home"});
        QCOMPARE(m_backend->requests("POST", "/auth/login").value(0).body,
                 QByteArray(R"({"email":"ada@example.com","password":"s3cret"})"));
    }
};

TRADVALE_TEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
