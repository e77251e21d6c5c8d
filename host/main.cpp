#include "plugins/HostPlugins.h"

#include "core/Async.h"
#include "shell/MyApp.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// Debian links with --as-needed: referencing the QML module's registration
// keeps the application library (and its QML) in the program.
extern void qml_register_types_Tradvale();
[[maybe_unused]] static volatile auto keepQmlModule = &qml_register_types_Tradvale;

int main(int argc, char *argv[])
{
    // The embedded web view must be set up before the application object.
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tradvale"));
    QApplication::setApplicationVersion(QStringLiteral(TRADVALE_VERSION));
    // Closing the window quits the program.
    QApplication::setQuitOnLastWindowClosed(true);

    // The text faces load while the start goes on; the root view waits for
    // them before its first page, and the icon font follows the first frame
    // (see MyApp::build).
    MyApp::startLoadingFirstFrameFonts();

    // The plug-ins live as long as the window, that is, the process.
    HostPlugins plugins;
    registerGeneratedPlugins(plugins);

    runDetached(tradvaleMain(), QStringLiteral("Start-up failed"));
    return app.exec();
}
