// The first frame of the splash page against the first frame of an empty Qt
// Quick window, in the same run: each window is created from QML compiled
// ahead of time, shown, and timed from the start of its creation to its first
// frame. Prints the medians and their ratio; fails above 1.5.

#include "launch/SplashController.h"
#include "shell/MyApp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int rounds = 9;
constexpr double budget = 1.5;

// Milliseconds from creating the window to its first frame; -1 when it never
// shows one within ten seconds.
double firstFrameMs(const QUrl &page, const QVariantMap &properties)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(TRADVALE_QML_DIR));
    engine.setInitialProperties(properties);
    QEventLoop loop;
    bool framed = false;
    QElapsedTimer clock;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &loop, [&](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window) {
            loop.quit();
            return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            framed = true;
            loop.quit();
        });
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    clock.start();
    engine.load(page);
    if (!framed)
        loop.exec();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    return framed ? elapsed : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    MyApp::loadFonts();
    const QUrl empty(QStringLiteral("qrc:/TradvaleBench/EmptyWindow.qml"));
    const QUrl splash(QStringLiteral("qrc:/TradvaleBench/SplashWindow.qml"));

    std::vector<double> emptyTimes;
    std::vector<double> splashTimes;
    // The first round of each loads the modules and warms the caches: it is
    // not counted. The two alternate so that drift hits both alike.
    for (int round = 0; round <= rounds; ++round) {
        const double baseline = firstFrameMs(empty, {});
        auto controller = std::make_unique<SplashController>();
        controller->init();
        const double page = firstFrameMs(splash, {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}});
        controller->shutDown();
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
    std::printf("empty window first frame: %.2f ms (median of %d)\n", emptyMs, rounds);
    std::printf("splash first frame:       %.2f ms (median of %d)\n", splashMs, rounds);
    std::printf("ratio: %.2f (bound %.1f)\n", ratio, budget);
    return ratio > budget ? 1 : 0;
}
