/*
 * Builds the program's native plug-ins and makes them reachable by key. Each object goes into the
 * HostPlugins vector, which owns it, while Platform is given the bare pointer under the same key.
 * The HostPlugins object must therefore outlive every use of those pointers, and its destructor
 * clears Platform before it destroys anything.
 */
#include "HostPlugins.h"

#include "KeychainSecureStore.h"
#include "NoopPlugins.h"
#include "QtAppVersion.h"
#include "QtBackendPlatformClient.h"
#include "QtCameraScanner.h"
#include "QtClipboard.h"
#include "QtConnectivity.h"
#include "QtCrashReporter.h"
#include "QtFileDialogs.h"
#include "QtGeolocation.h"
#include "QtImagePicker.h"
#include "QtPreferencesStore.h"
#include "QtPrinting.h"
#include "QtStandardPaths.h"
#include "QtSystemAppearance.h"
#include "QtUrlLauncher.h"
#include "QtWindowManager.h"

#include "platform/Platform.h"

HostPlugins::HostPlugins() = default;

HostPlugins::~HostPlugins()
{
    // Goes before the releases below, because the registry was given bare pointers that are about
    // to dangle.
    Platform::clear();
    // Release in reverse order of creation.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

// Does not look for an earlier entry with the same key; a second one would simply be appended and
// owned as well.
QObject *HostPlugins::add(const QString &key, std::unique_ptr<QObject> plugin)
{
    // Taken before the move, which leaves plugin null. It stays valid when the vector grows, since
    // that moves the unique_ptr and not the object.
    QObject *raw = plugin.get();
    m_plugins.emplace_back(key, std::move(plugin));
    return raw;
}

void registerGeneratedPlugins(HostPlugins &plugins)
{
    // Ownership is settled by add before the registry sees the pointer, and both sides get the
    // same name.
    const auto make = [&plugins](const char *key, std::unique_ptr<QObject> plugin) {
        const QString name = QString::fromLatin1(key);
        Platform::registerPlugin(name, plugins.add(name, std::move(plugin)));
    };
    // The order of these calls also fixes the order of destruction: connectivity is made first and
    // released last.
    make("connectivity", std::make_unique<QtConnectivity>());
    make("file_picker", std::make_unique<NoopPlugin>());
    make("file_dialogs", std::make_unique<QtFileDialogs>());
    make("backend_platform_core", std::make_unique<QtBackendPlatformClient>());
    make("remote_config", std::make_unique<NoopPlugin>());
    make("geolocation", std::make_unique<QtGeolocation>());
    make("camera_scanner", std::make_unique<QtCameraScanner>());
    make("app_version", std::make_unique<QtAppVersion>());
    make("standard_paths", std::make_unique<QtStandardPaths>());
    make("printing", std::make_unique<QtPrinting>());
    make("screen_info", std::make_unique<NoopPlugin>());
    make("crash_reporter", std::make_unique<QtCrashReporter>());
    make("preferences", std::make_unique<QtPreferencesStore>());
    make("sqlite_channel", std::make_unique<NoopPlugin>());
    make("sqlite_library", std::make_unique<NoopPlugin>());
    make("url_launcher", std::make_unique<QtUrlLauncher>());
    make("web_view", std::make_unique<NoopPlugin>());
    make("window_manager", std::make_unique<QtWindowManager>());
    // Facilities the UI toolkit itself provided elsewhere; here they are
    // plug-ins like the others, after the fixed eighteen.
    make("secure_store", std::make_unique<KeychainSecureStore>());
    make("clipboard", std::make_unique<QtClipboard>());
    make("image_picker", std::make_unique<QtImagePicker>());
    make("system_appearance", std::make_unique<QtSystemAppearance>());
}
