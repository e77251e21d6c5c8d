// The first frame of the splash against the first frame of an empty Qt Quick
// window, in the same run. Each window is shown by a fresh process of this
// program, as a start of the app shows its first page: the time runs from the
// start of main() (application object, QML engine, module import, window,
// page) to the window's first frame. Both windows are QML of a module
// compiled ahead of time. The two kinds alternate, the medians are printed
// with their ratio, and the program fails above 1.5.
//
//   bench_splash_first_frame            runs the comparison
//   bench_splash_first_frame --frame K  shows one window (K: empty, splash);
//                                       with BENCH_DETAIL set, prints when
//                                       each step of the start was done

#include "launch/SplashController.h"
#include "shell/MyApp.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 9;
constexpr double budget = 1.5;

// With BENCH_DETAIL set, says on the error output when a step of the start
// was done.
void step(const char *what, const QElapsedTimer &sinceStart)
{
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::fprintf(stderr, "  %s at %.1f ms\n", what, double(sinceStart.nsecsElapsed()) / 1e6);
}

// One window of the kind; prints the milliseconds to its first frame. The
// splash follows the app's start order: the text faces load on a worker from
// the application object on, the page compiles meanwhile, and the faces are
// in before the page is created.
int showOne(int argc, char **argv, const QElapsedTimer &sinceStart)
{
    QGuiApplication app(argc, argv);
    const bool splash = QString::fromLocal8Bit(argv[2]) == QLatin1String("splash");
    if (splash)
        MyApp::startLoadingFirstFrameFonts();
    step("application", sinceStart);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(TRADVALE_QML_DIR));
    step("engine", sinceStart);
    QQmlComponent component(&engine, QUrl(splash ? QStringLiteral("qrc:/TradvaleBench/SplashWindow.qml")
                                                 : QStringLiteral("qrc:/TradvaleBench/EmptyWindow.qml")));
    step("compiled", sinceStart);
    std::unique_ptr<SplashController> controller;
    QVariantMap properties;
    if (splash) {
        // What the app loads before its first frame; the rest follows it.
        MyApp::loadFirstFrameFonts();
        step("fonts", sinceStart);
        controller = std::make_unique<SplashController>();
        controller->init();
        properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller.get()));
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    step("created", sinceStart);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    QObject::connect(window, &QQuickWindow::afterRendering, &app, [&sinceStart] { step("rendered", sinceStart); },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&sinceStart] {
        std::printf("%.3f\n", double(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        // Tearing down is no part of the measure.
        std::_Exit(0);
    });
    QTimer::singleShot(10000, &app, [] { std::_Exit(3); });
    return app.exec();
}

double measure(const QString &program, const QString &kind)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--frame"), kind});
    if (!child.waitForFinished(20000) || child.exitCode() != 0)
        return -1.0;
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc == 3 && qstrcmp(argv[1], "--frame") == 0)
        return showOne(argc, argv, sinceStart);

    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> emptyTimes;
    std::vector<double> splashTimes;
    // A first pair warms the disk cache: it is not counted. The kinds
    // alternate so that drift on the machine hits both alike.
    for (int round = 0; round <= rounds; ++round) {
        const double baseline = measure(program, QStringLiteral("empty"));
        const double page = measure(program, QStringLiteral("splash"));
        if (baseline < 0 || page < 0) {
            std::fprintf(stderr, "A window showed no frame\n");
            return 2;
        }
        if (round == 0)
            continue;
        emptyTimes.push_back(baseline);
        splashTimes.push_back(page);
    }
    const double emptyMs = median(emptyTimes);
    const double splashMs = median(splashTimes);
    const double ratio = splashMs / emptyMs;
    std::printf("empty window first frame: %.2f ms (median of %d starts)\n", emptyMs, rounds);
    std::printf("splash first frame:       %.2f ms (median of %d starts)\n", splashMs, rounds);
    std::printf("ratio: %.2f (bound %.1f)\n", ratio, budget);
    return ratio > budget ? 1 : 0;
}
