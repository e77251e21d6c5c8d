#include "TestSupport.h"

#include "plugins/HostPlugins.h"
#include "plugins/QtPreferencesStore.h"

#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "platform/SecureStore.h"
#include "platform/WindowManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The permission bits of a path, as the file system holds them.
int modeOf(const QString &path)
{
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Runs with the given umask, restoring the previous one.
struct Umask
{
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

} // namespace

class TestHostPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pluginsAreRegisteredInTheirFixedOrder()
    {
        HostPlugins plugins;
        registerGeneratedPlugins(plugins);
        QCOMPARE(Platform::keys(), (QStringList{
                                       "connectivity", "file_picker", "file_dialogs", "backend_platform_core",
                                       "remote_config", "geolocation", "camera_scanner", "app_version",
                                       "standard_paths", "printing", "screen_info", "crash_reporter",
                                       "preferences", "sqlite_channel", "sqlite_library", "url_launcher",
                                       "web_view", "window_manager",
                                       // after the fixed eighteen
                                       "secure_store", "clipboard", "image_picker", "system_appearance",
                                   }));
        // Registering again changes nothing: each plug-in is registered once.
        registerGeneratedPlugins(plugins);
        QCOMPARE(Platform::keys().size(), 22);
        QVERIFY(Platform::find<PreferencesStore>());
        QVERIFY(Platform::find<SecureStore>());
        QVERIFY(Platform::find<WindowManager>());
    }

    // The preferences hold the account's e-mail, phone, ids and cursors: the
    // file is the user's alone whatever the umask, and a file that others
    // could have written is reported as such.
    void preferencesAreTheUsersAlone()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config/tradvale"));
        const QString file = folder + QStringLiteral("/preferences.ini");
        {
            const Umask open(0);
            QtPreferencesStore store(file);
            QVERIFY(store.isPrivate());
            store.setValue(QStringLiteral("email"), QStringLiteral("ada@example.test"));
            syncAwait(store.flush());
            store.setValue(QStringLiteral("phone"), QStringLiteral("+2348000000000"));
            syncAwait(store.flush());
        }
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file), 0600);

        // Found writable by others (a planted file): reported, then closed.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther));
        QtPreferencesStore planted(file);
        QVERIFY(!planted.isPrivate());
        QCOMPARE(planted.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.test"));
        QCOMPARE(modeOf(file), 0600);

        // A folder others may write is no better.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup));
        QVERIFY(!QtPreferencesStore(file).isPrivate());
        QVERIFY(QtPreferencesStore(file).isPrivate());
    }
};

TRADVALE_TEST_MAIN(TestHostPlugins)
#include "tst_hostplugins.moc"
