#include "shell/MyApp.h"

#include "shell/AppRoutes.h"
#include "ui/Navigator.h"
#include "net/SessionManager.h"
#include "ui/Theme.h"
#include "platform/CrashReporter.h"
#include "platform/Platform.h"
#include "platform/SystemAppearance.h"
#include "platform/WindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QPointer>
#include <QQuickWindow>

void MyApp::loadFonts()
{
    QDirIterator fonts(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.woff"), QStringLiteral("*.ttf")});
    while (fonts.hasNext()) {
        if (QFontDatabase::addApplicationFont(fonts.next()) < 0)
            qWarning().noquote() << "Could not load font" << fonts.filePath();
    }
    // The category icons are glyphs of the "Material Icons" font that the
    // system package installs; without it they are simply not drawn.
    const QString icons =
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    if (QFile::exists(icons))
        QFontDatabase::addApplicationFont(icons);
    // Plain Text items take the application font, not the window's.
    QFont font = QGuiApplication::font();
    font.setFamily(Theme::fontFamily());
    QGuiApplication::setFont(font);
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
    engine->load(QUrl(QStringLiteral("qrc:/Tradvale/shell/Main.qml")));
    const auto roots = engine->rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        throw std::runtime_error("The main window could not be created");
    if (auto *manager = Platform::find<WindowManager>())
        manager->attachWindow(window);

    navigator.replaceAll(QString::fromLatin1(AppRoutes::splash));
    return engine;
}
