/*
 * Runs KeychainSecureStore against a real Secret Service and checks that a token can be written,
 * read and removed without the fallback file being created. initTestCase() starts the bus,
 * publishes its address in the environment and then unlocks the keyring on it; the store can reach
 * the keyring only after these steps in this order.
 */
#include "TestSupport.h"

#include "plugins/KeychainSecureStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// The tokens' store on a desktop with a Secret Service: a private session bus
// with an unlocked gnome-keyring, started for this test alone.
class SecureStoreKeyringTest : public QObject
{
    Q_OBJECT

    QProcess m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        // Skipping in initTestCase() skips the whole class, so a machine without these programs
        // reports no failure.
        if (busDaemon.isEmpty() || keyring.isEmpty())
            QSKIP("dbus-daemon and gnome-keyring-daemon are needed (scripts/setup installs them)");

        m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Has to be set before the keyring starts, because a child process inherits the
        // environment as it is at that moment.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // Daemonises once its secrets component answers on the bus.
        QProcess unlock;
        unlock.start(keyring, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY(unlock.waitForStarted());
        unlock.write("test-password");
        // The password is read from standard input; closing the channel marks its end, so that the
        // daemon does not wait for more.
        unlock.closeWriteChannel();
        QVERIFY(unlock.waitForFinished(10000));
        QCOMPARE(unlock.exitCode(), 0);
    }

    void cleanupTestCase()
    {
        // The keyring daemon leaves with its bus.
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void keepsTokensInTheKeyringAndNoFile()
    {
        QTemporaryDir folder;
        KeychainSecureStore store(QStringLiteral("tradvale-test"), folder.path());

        syncAwait(store.write(QStringLiteral("auth"), QStringLiteral("access-token")));
        QCOMPARE(syncAwait(store.read(QStringLiteral("auth"))), QStringLiteral("access-token"));
        // A key that was never written gives nullopt, not an error.
        QCOMPARE(syncAwait(store.read(QStringLiteral("refreshToken"))), std::nullopt);
        QVERIFY(!store.usesFallbackFile());
        QVERIFY(!QFileInfo::exists(store.fallbackFilePath()));

        syncAwait(store.remove(QStringLiteral("auth")));
        QCOMPARE(syncAwait(store.read(QStringLiteral("auth"))), std::nullopt);
    }
};

TRADVALE_TEST_MAIN(SecureStoreKeyringTest)
#include "tst_session_keyring.moc"
