#include "shell/MyApp.h"

#include "finance/WholesalePdfService.h"
#include "net/SessionManager.h"
#include "platform/CrashReporter.h"
#include "platform/Platform.h"
#include "platform/SystemAppearance.h"
#include "platform/WindowManager.h"
#include "shell/AppRoutes.h"
#include "ui/AccessiblePress.h"
#include "ui/KeyboardConventions.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QPointer>
#include <QQuickWindow>

#include <thread>

namespace {

void addFont(const QString &file)
{
    if (QFontDatabase::addApplicationFont(file) < 0)
        qWarning().noquote() << "Could not load font" << file;
}

// The "latin-ext" files are not loaded: they claim the same family and style
// as the "latin" ones but hold only the extended letters, so whichever of the
// two the font system picked drew every plain letter, and with the extended
// one plain text fell back to another family. Extended letters fall back per
// character instead.
//
// Every weight of the text family loads, not only the two the splash draws:
// a page may ask for any weight, and faces added to a family after it has
// been resolved are not sure to be picked.
void addTextFaces()
{
    for (const char *weight : {"300", "400", "500", "600", "700", "800"})
        addFont(QStringLiteral(":/assets/fonts/mulish-latin-%1-normal.woff").arg(QLatin1String(weight)));
    // The price list's own faces, so that none is added once screens show text.
    WholesalePdfService::loadFaces();
}

// The text faces load once per process, on a worker thread when the start
// asks for it early enough. Touched from the UI thread only.
enum class TextFaces { NotStarted, Loading, Loaded };
TextFaces textFaces = TextFaces::NotStarted;

std::jthread &textFaceLoader()
{
    static std::jthread loader;
    return loader;
}

void finishTextFaceLoader()
{
    if (textFaceLoader().joinable())
        textFaceLoader().join();
}

} // namespace

void MyApp::startLoadingFirstFrameFonts()
{
    if (textFaces != TextFaces::NotStarted)
        return;
    textFaces = TextFaces::Loading;
    // The font database is thread-safe. The first face added sets up the
    // font system (fontconfig reads its configuration and caches), which is
    // the larger part of the work: done here, it overlaps the engine's start
    // and the compiling of the first page instead of coming before them.
    textFaceLoader() = std::jthread(addTextFaces);
    // A start that ends before its first frame still waits for the worker:
    // it must not outlive the application object it reads the fonts through.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     finishTextFaceLoader);
}

void MyApp::loadFirstFrameFonts()
{
    if (textFaces == TextFaces::Loaded)
        return;
    if (textFaces == TextFaces::Loading)
        finishTextFaceLoader();
    else
        addTextFaces();
    textFaces = TextFaces::Loaded;
    // Plain Text items take the application font, not the window's.
    QFont font = QGuiApplication::font();
    font.setFamily(Theme::fontFamily());
    QGuiApplication::setFont(font);
}

void MyApp::loadRemainingFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The category icons are glyphs of the "Material Icons" font that the
    // system package installs; without it they are simply not drawn. The
    // splash draws none, so its file waits until after the first frame.
    const QString icons =
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    if (QFile::exists(icons))
        QFontDatabase::addApplicationFont(icons);
}

void MyApp::loadFonts()
{
    loadFirstFrameFonts();
    loadRemainingFonts();
}

void MyApp::followSessionExpiry()
{
    static const QMetaObject::Connection connection =
        QObject::connect(&SessionManager::notifier(), &SessionNotifier::sessionExpired, &Navigator::instance(),
                         [] { Navigator::instance().replaceAll(QString::fromLatin1(AppRoutes::marketplaceHome)); });
    Q_UNUSED(connection);
}

QQmlApplicationEngine *MyApp::build()
{
    Theme &theme = Theme::instance();
    theme.setMode(Theme::modeFromSaved(SessionManager::getSavedThemeMode().value_or(QString())));
    if (auto *appearance = Platform::find<SystemAppearance>()) {
        theme.setSystemPrefersDark(appearance->prefersDark());
        QObject::connect(appearance, &SystemAppearance::changed, &theme,
                         [appearance] { Theme::instance().setSystemPrefersDark(appearance->prefersDark()); });
    }

    Navigator &navigator = Navigator::instance();
    navigator.setRoutes(AppRoutes::factories());
    followSessionExpiry();
    if (auto *reporter = Platform::find<CrashReporter>()) {
        QObject::connect(&navigator, &Navigator::navigated, reporter,
                         [reporter](const QString &from, const QString &to) { reporter->recordNavigation(from, to); });
    }

    auto *engine = new QQmlApplicationEngine;
    // The engine goes while the event loop still runs: torn down later, from
    // the application object's destructor, its image reader thread never
    // finishes and the program hangs on quit.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     [engine = QPointer<QQmlApplicationEngine>(engine)] { delete engine.data(); });
    // The module's qmldir is embedded at qrc:/Tradvale: without this path an
    // engine outside the build tree finds only the files next to Main.qml.
    engine->addImportPath(QStringLiteral("qrc:/"));
    const QUrl main(QStringLiteral("qrc:/Tradvale/shell/Main.qml"));
    // Compiling the shell and its imports needs no fonts, creating it does:
    // the text faces finish loading in between. The engine keeps the
    // compiled shell for the load that follows.
    const QQmlComponent compiled(engine, main);
    // After Qt Quick's own accessibility factory, which its import installed.
    AccessiblePress::install();
    loadFirstFrameFonts();
    engine->load(main);
    const auto roots = engine->rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        throw std::runtime_error("The main window could not be created");
    if (auto *manager = Platform::find<WindowManager>())
        manager->attachWindow(window);
    // The shell's own buttons (its dialogs) were made before the pages.
    AccessiblePress::wireAll(window);
    KeyboardConventions::install(window);
    // The splash is up by the first frame; the icon font loads right after
    // it, long before the splash's delay lets any other page show. The
    // signal may come from the render thread: the fonts load on this one.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, QCoreApplication::instance(), [] { MyApp::loadRemainingFonts(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));

    navigator.replaceAll(QString::fromLatin1(AppRoutes::splash));
    return engine;
}
