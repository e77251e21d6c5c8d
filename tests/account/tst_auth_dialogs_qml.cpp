/*
 * Loads both dialog views into a real QML window and checks that their visibility follows the C++
 * state in both directions. Tests open a dialog from C++, wait for its view, then click the
 * window's corner or confirm, and look at the state again. The engine and window are built once
 * and shared, so each test has to leave its dialog closed for the next.
 */
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"

#include "account/OtpVerificationDialog.h"
#include "account/VerificationRequiredDialog.h"

#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

// The dialog views follow their C++ state, and a tap outside closes them the
// way "Cancel" does.
class TestAuthDialogsQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Handed to QML by pointer, so it must outlive the engine's objects; cleanupTestCase resets
    // the engine while this member still exists.
    OtpVerificationDialog m_otp;
    // Not owned: the window is the engine's root object and goes away with it.
    QQuickWindow *m_window = nullptr;

    // A tap outside the dialogs, where the window is bare.
    void tapCorner() const { QmlDriver(m_window).click(QPointF(5, 5)); }

    bool shows(const char *view) const
    {
        // Looks the view up by the objectName given in the QML below, so the two strings must stay
        // the same.
        return m_window->findChild<QObject *>(QLatin1String(view))->property("visible").toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // Must come before loadData: the root declares otp as a required property, and creation
        // fails if it is unset.
        m_engine->setInitialProperties({{"otp", QVariant::fromValue(&m_otp)}});
        m_engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Tradvale
            ApplicationWindow {
                id: window
                width: 400; height: 700; visible: true
                required property OtpVerificationDialog otp
                OtpVerificationDialogView { objectName: "otpView"; dialog: window.otp }
                VerificationRequiredDialogView { objectName: "verificationView" }
            }
        )");
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        // Clicks and visibility checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The engine goes first, so the QML objects are destroyed while the fake platform is still
        // there.
        m_engine.reset();
        m_platform.reset();
    }


    void codeDialogClosesOnATapOutside()
    {
        int calls = 0;
        m_otp.show(QStringLiteral("Payout code"), QStringLiteral("We e-mailed you a code"),
                   [&](const QString &) { ++calls; });
        // Views may open and close over several event-loop turns, so the check is retried until it
        // holds or times out.
        QTRY_VERIFY(shows("otpView"));
        tapCorner();
        QTRY_VERIFY(!m_otp.isOpen());
        QVERIFY(!shows("otpView"));
        QCOMPARE(calls, 0);

        // Confirming through the view's state closes it too.
        m_otp.show(QStringLiteral("Payout code"), QString(), [&](const QString &) { ++calls; });
        QTRY_VERIFY(shows("otpView"));
        m_otp.setProperty("code", QStringLiteral("123456"));
        m_otp.confirm();
        QTRY_VERIFY(!shows("otpView"));
        // Both callbacks share the counter, so a total of 1 means the confirmed dialog called back
        // once and the dismissed one never did.
        QCOMPARE(calls, 1);
    }

    void verificationDialogClosesOnATapOutside()
    {
        showVerificationRequiredDialog(QStringLiteral("Email Verification Required"),
                                       QStringLiteral("You must verify your email address before withdrawing funds."));
        QTRY_VERIFY(shows("verificationView"));
        tapCorner();
        // Only the C++ state is awaited here, which is enough to show that the tap outside reached
        // the shared dialog.
        QTRY_VERIFY(!VerificationRequiredDialog::instance().isOpen());
    }
};

TRADVALE_TEST_MAIN(TestAuthDialogsQml)
#include "tst_auth_dialogs_qml.moc"
