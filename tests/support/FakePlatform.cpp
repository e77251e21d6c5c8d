/*
 * Registers the fakes under string keys in the process-wide platform registry when a FakePlatform
 * is built, and empties the registry when it goes.
 */
#include "FakePlatform.h"

#include "platform/Platform.h"

#include <QStandardPaths>

QString FakeStandardPaths::documentsPath() const
{
    return documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : documents;
}

FakePlatform::FakePlatform()
{
    // Drops whatever an earlier test left registered.
    Platform::clear();
    const QList<QPair<const char *, QObject *>> fakes{
        {"preferences", &preferences},     {"secure_store", &secureStore},
        {"connectivity", &connectivity},   {"window_manager", &windowManager},
        {"geolocation", &geolocation},     {"clipboard", &clipboard},
        {"url_launcher", &urlLauncher},    {"file_dialogs", &fileDialogs},
        {"image_picker", &imagePicker},    {"printing", &printing},
        {"camera_scanner", &cameraScanner}, {"app_version", &appVersion},
        {"standard_paths", &standardPaths}, {"crash_reporter", &crashReporter},
        {"backend_platform", &backendPlatformClient}, {"system_appearance", &systemAppearance},
    };
    for (const auto &[key, fake] : fakes)
        Platform::registerPlugin(QString::fromLatin1(key), fake);
}

// This body runs before the members are destroyed, so the registry is emptied while the fakes it
// points to still exist.
FakePlatform::~FakePlatform()
{
    Platform::clear();
}
