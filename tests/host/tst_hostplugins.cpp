#include "TestSupport.h"

#include "plugins/HostPlugins.h"

#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "platform/SecureStore.h"
#include "platform/WindowManager.h"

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
};

TRADVALE_TEST_MAIN(TestHostPlugins)
#include "tst_hostplugins.moc"
