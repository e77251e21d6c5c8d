#include "TestSupport.h"

#include "plugins/KeychainSecureStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Mode 0600: read and write for the owner, nothing for anyone else.
bool isPrivateFile(const QString &path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                                          | QFileDevice::ExeOther;
    return permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && !(permissions & others);
}

} // namespace

// The tokens' store on a desktop without a Secret Service, as on a machine
// with no session bus: a file only the user can read.
class SecureStoreFallbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Nobody answers for the Secret Service.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void keepsTokensInAPrivateFile()
    {
        QTemporaryDir folder;
        const QString dataFolder = folder.filePath(QStringLiteral("data/tradvale"));
        KeychainSecureStore store(QStringLiteral("tradvale-test"), dataFolder);

        syncAwait(store.write(QStringLiteral("auth"), QStringLiteral("access-token")));
        syncAwait(store.write(QStringLiteral("refreshToken"), QStringLiteral("refresh-token")));

        QVERIFY(store.usesFallbackFile());
        const QFileInfo file(store.fallbackFilePath());
        QCOMPARE(file.path(), dataFolder);
        QVERIFY(isPrivateFile(file.filePath()));
        QCOMPARE(syncAwait(store.read(QStringLiteral("auth"))), QStringLiteral("access-token"));

        // The next launch finds them.
        KeychainSecureStore nextLaunch(QStringLiteral("tradvale-test"), dataFolder);
        QCOMPARE(syncAwait(nextLaunch.read(QStringLiteral("refreshToken"))), QStringLiteral("refresh-token"));
        QCOMPARE(syncAwait(nextLaunch.read(QStringLiteral("missing"))), std::nullopt);

        syncAwait(nextLaunch.remove(QStringLiteral("auth")));
        QCOMPARE(syncAwait(nextLaunch.read(QStringLiteral("auth"))), std::nullopt);
        QFile stored(file.filePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY(!text.contains("access-token"));
        QVERIFY(text.contains("refresh-token"));
        // Still private after being replaced.
        QVERIFY(isPrivateFile(file.filePath()));
    }
};

TRADVALE_TEST_MAIN(SecureStoreFallbackTest)
#include "tst_session_securestore.moc"
