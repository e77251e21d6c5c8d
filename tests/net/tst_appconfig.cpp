/*
 * Tests how AppConfig resolves its settings from an environment variable, the config file and
 * built-in defaults. Sources live outside the process objects, in the environment and on disk, so
 * init() clears both before each test function and each data row. A test then writes a source,
 * calls AppConfig::reload() and compares what the getters return; without the reload a change to a
 * source is not expected to show. The _data() slots supply rows to the slot of the same name.
 */
#include "TestSupport.h"

#include "net/AppConfig.h"
#include "platform/BackendPlatformClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using Getter = QString (*)();
// QTest::addColumn and QFETCH store values by metatype, so the function pointer type has to be
// registered before it can be a column.
Q_DECLARE_METATYPE(Getter)

class AppConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Turns any unexpected warning into a failure, so rows that expect none also prove that
        // valid input is accepted silently. Qt drops the pattern after each test function, which
        // is why it is set here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Walks the settings table instead of a fixed list, so a variable set in the calling shell
        // or by an earlier row cannot leak into this one.
        for (const auto &info : AppConfig::settings())
            qunsetenv(AppConfig::environmentVariable(info).toLatin1().constData());
        QFile::remove(AppConfig::configFilePath());
        // Comes last so that it reads the cleared sources and brings the defaults back.
        AppConfig::reload();
    }

    void defaultsServeALocalBackend()
    {
        QCOMPARE(AppConfig::apiUrl(), QStringLiteral("http://127.0.0.1:8000/api"));
        QCOMPARE(AppConfig::socketUrl(), QStringLiteral("http://127.0.0.1:8000"));
        QCOMPARE(AppConfig::loginEndpoint(), QStringLiteral("http://127.0.0.1:8000/api/auth/login"));
        QCOMPARE(AppConfig::businessEndpoint(), QStringLiteral("http://127.0.0.1:8000/api/business/"));
        // With neither setting given, the tile user agent falls back to the bundle id.
        QCOMPARE(AppConfig::tileUserAgent(), AppConfig::bundleId());
        // Nothing secret is built in.
        QVERIFY(AppConfig::crashReportDsn().isEmpty());
        const BackendPlatformOptions platform = AppConfig::platformOptions();
        QVERIFY(platform.apiKey.isEmpty() && platform.appId.isEmpty() && platform.messagingSenderId.isEmpty()
                && platform.projectId.isEmpty() && platform.storageBucket.isEmpty());
    }

    void apiUrlSources_data()
    {
        QTest::addColumn<QString>("fileValue");
        QTest::addColumn<QString>("envValue");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning");
        const QString fallback = QStringLiteral("http://127.0.0.1:8000/api");
        QTest::newRow("file") << "http://file.test:9000/api" << "" << "http://file.test:9000/api" << "";
        QTest::newRow("environment wins") << "http://file.test:9000/api" << "https://env.test/api"
                                          << "https://env.test/api" << "";
        QTest::newRow("trailing slash dropped") << "" << "https://env.test/api/" << "https://env.test/api" << "";
        // A blank variable counts as unset: the file value is used and no warning is expected.
        QTest::newRow("empty environment") << "http://file.test:9000/api" << " " << "http://file.test:9000/api"
                                           << "";
        // A rejected variable falls through to the next source, here the file, not straight to the
        // default.
        QTest::newRow("not an address") << "http://file.test:9000/api" << "env.test/api"
                                        << "http://file.test:9000/api" << "TRADVALE_API_URL";
        QTest::newRow("not http") << "" << "file:///etc/api" << fallback << "TRADVALE_API_URL";
        // A well-formed http address is still refused if its path does not end in /api.
        QTest::newRow("without /api") << "" << "http://env.test:8000" << fallback << "TRADVALE_API_URL";
        QTest::newRow("bad file value") << "ftp://file.test/api" << "" << fallback << "tradvale.conf";
    }

    // Environment over file over default; an unusable value is skipped with a
    // warning that names its source, and the socket follows the API's origin.
    void apiUrlSources()
    {
        QFETCH(QString, fileValue);
        QFETCH(QString, envValue);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        // An empty column means no file at all, rather than a file with an empty value.
        if (!fileValue.isEmpty())
            writeConfig({{"api_url", fileValue}});
        qputenv("TRADVALE_API_URL", envValue.toUtf8());
        // Must be registered before reload(), which emits the warning. An ignored message is
        // exempt from failOnWarning(), and the test fails if it never arrives. The text is escaped
        // because the dot in tradvale.conf would otherwise match any character.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring api_url from ")
                                                                  + QRegularExpression::escape(warning)));
        AppConfig::reload();

        QCOMPARE(AppConfig::apiUrl(), expected);
        QCOMPARE(AppConfig::socketUrl() + QStringLiteral("/api"), expected);
    }

    void eachSettingReadsItsOwnKey_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The key doubles as the row name, so a failure shows which setting broke.
        const auto row = [](const char *key, Getter getter, const char *value, const char *expected) {
            QTest::newRow(key) << getter << QString::fromLatin1(key) << QString::fromUtf8(value)
                               << QString::fromUtf8(expected);
        };
        row("socket_url", &AppConfig::socketUrl, "https://chat.test/", "https://chat.test");
        row("crash_dsn", &AppConfig::crashReportDsn, "https://key@crash.test/1", "https://key@crash.test/1");
        // The trailing slash must not double up when the page path is appended.
        row("web_url", &AppConfig::privacyPolicyUrl, "https://www.test/", "https://www.test/privacy-policy");
        // Only host and port are returned: the scheme goes, while :8443 stays.
        row("storefront_url", &AppConfig::storefrontDomain, "https://shop.test:8443", "shop.test:8443");
        row("tile_url", &AppConfig::tileUrlTemplate, "https://tiles.test/{z}/{x}/{y}.png",
            "https://tiles.test/{z}/{x}/{y}.png");
        // Reaches the bundle id through the user agent fallback; the next row sets the user agent
        // directly.
        row("bundle_id", &AppConfig::tileUserAgent, "com.example.shop", "com.example.shop");
        row("tile_user_agent", &AppConfig::tileUserAgent, "Shop/2.0", "Shop/2.0");
        row("avatar_url", &AppConfig::avatarServiceUrl, "https://avatars.test", "https://avatars.test");
        row("qr_url", &AppConfig::qrServiceUrl, "https://qr.test", "https://qr.test");
        row("placeholder_image_url", &AppConfig::placeholderImageUrl, "https://img.test", "https://img.test");
        row("share_url", &AppConfig::shareLinkUrl, "https://share.test", "https://share.test");
        // The platform values are fields of one struct, so a lambda picks each out. It must
        // capture nothing, or it would not convert to Getter.
        row("platform_api_key", [] { return AppConfig::platformOptions().apiKey; }, "k", "k");
        row("platform_app_id", [] { return AppConfig::platformOptions().appId; }, "a", "a");
        row("platform_messaging_sender_id", [] { return AppConfig::platformOptions().messagingSenderId; }, "m",
            "m");
        row("platform_project_id", [] { return AppConfig::platformOptions().projectId; }, "p", "p");
        row("platform_storage_bucket", [] { return AppConfig::platformOptions().storageBucket; }, "s", "s");
    }

    // Each setting comes through its own file key and its own variable.
    void eachSettingReadsItsOwnKey()
    {
        QFETCH(Getter, getter);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);

        writeConfig({{key, value}});
        AppConfig::reload();
        QCOMPARE(getter(), expected);

        // Without removing the file, the second comparison would pass on the file value even if
        // the variable were never read.
        QFile::remove(AppConfig::configFilePath());
        // Builds the name by hand instead of asking environmentVariable(), which pins the naming
        // rule: socket_url becomes TRADVALE_SOCKET_URL.
        qputenv(("TRADVALE_" + key.toUpper()).toLatin1().constData(), value.toUtf8());
        AppConfig::reload();
        QCOMPARE(getter(), expected);
    }

private:
    // Replaces the whole file with the given entries, one "key = value" line each. It returns void
    // because QVERIFY leaves the function with a bare return.
    static void writeConfig(const QList<std::pair<QString, QString>> &entries)
    {
        const QString path = AppConfig::configFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Makes each file start with a comment line, so the parser has to skip it to reach the
        // entries.
        file.write("# written by the test\n");
        for (const auto &[key, value] : entries)
            file.write((key + QStringLiteral(" = ") + value + u'\n').toUtf8());
    }
};

// Q_OBJECT is used in a .cpp here, so the generated .moc is included after the class definition it
// depends on.
TRADVALE_TEST_MAIN(AppConfigTest)
#include "tst_appconfig.moc"
