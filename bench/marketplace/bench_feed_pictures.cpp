// Scrolls a feed of 500 listing cards whose photos are camera-sized
// (3000 x 2000 JPEG, each under its own address) from a local HTTP server,
// the way a person scrolls the marketplace home, and compares the resident
// memory after the scroll with the memory once the first screen had its
// pictures.
//
// Goals: memory after / before at most 1.3, and under 400 MiB after.
// `--unfitted` shows the same cards with pictures decoded at full size, for
// comparison. Prints the figures; exits non-zero when a goal is missed.

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

extern void qml_register_types_Tradvale();
[[maybe_unused]] static volatile auto keepQmlModule = &qml_register_types_Tradvale;

namespace {

constexpr int listingCount = 500;
constexpr double ratioGoal = 1.3;
constexpr double absoluteGoalMiB = 400;

// Two columns of cards in a phone-sized window, as the home feed shows
// them: the card's picture over its name and price.
const char *scene = R"(
import QtQuick
import QtQuick.Controls
import Tradvale

Window {
    id: window
    property string origin
    property bool fitted: true
    width: 450
    height: 800
    GridView {
        id: feed
        objectName: "feed"
        anchors.fill: parent
        cellWidth: 225
        cellHeight: 250
        model: %1
        delegate: Item {
            required property int index
            width: 225
            height: 250
            Loader {
                x: 8; y: 8; width: 209; height: 180
                sourceComponent: window.fitted ? fittedPicture : fullPicture
                property string address: window.origin + "/photos/" + index + ".jpg"
            }
            Label { x: 8; y: 196; text: "Listing " + index }
        }
    }
    Component {
        id: fittedPicture
        ListingPicture { d: ({ imageUrl: parent.address, type: "PRODUCT" }) }
    }
    Component {
        id: fullPicture
        Image { source: parent.address; fillMode: Image.PreserveAspectCrop; asynchronous: true; cache: true; clip: true }
    }
}
)";

// Every photo in the item tree, loaded or failed: none still loading. A card
// shows its picture only once it is ready, so hidden ones count too.
bool settled(QQuickItem *item, int &loaded)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->inherits("QQuickImage") && child->property("source").toUrl().scheme() == QLatin1String("http")) {
            const int status = child->property("status").toInt();
            if (status == 2 /* Loading */)
                return false;
            if (status == 1 /* Ready */)
                ++loaded;
        }
        if (!child->inherits("QQuickImage") && !settled(child, loaded))
            return false;
    }
    return true;
}

// Lets the view make the delegates of the band it now shows, then waits until
// each of their pictures has loaded or failed; gives how many loaded.
int waitForPictures(QQuickItem *root)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        int loaded = 0;
        if (settled(root, loaded) && loaded > 0)
            return loaded;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the window is drawn offscreen, in software.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    const bool fitted = !app.arguments().contains(QStringLiteral("--unfitted"));

    const QByteArray photo = bench::cameraPhoto();
    std::printf("each photo %.1f KiB as served\n", double(photo.size()) / 1024.0);
    // `--write-photo FILE` writes the photo and stops; `--origin URL` takes
    // the photos from a server in another process ("URL/photos/N.jpg"), so
    // that what a server keeps is not counted as the feed's.
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--write-photo")); at >= 0 && at + 1 < arguments.size()) {
        QFile out(arguments.at(at + 1));
        return out.open(QIODevice::WriteOnly) && out.write(photo) == photo.size() ? 0 : 1;
    }
    QString origin;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--origin")); at >= 0 && at + 1 < arguments.size())
        origin = arguments.at(at + 1);
    QHttpServer server;
    server.route(QStringLiteral("/photos/<arg>"), [&photo](const QString &) {
        return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), photo);
    });
    if (origin.isEmpty()) {
        const quint16 port = server.listen(QHostAddress::LocalHost);
        if (port == 0) {
            std::fprintf(stderr, "the photo server could not listen\n");
            return 1;
        }
        origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(TRADVALE_QML_DIR));
    QQmlComponent component(&engine);
    component.setData(QString::fromLatin1(scene).arg(listingCount).toUtf8(), QUrl(QStringLiteral("qrc:/bench/Feed.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("origin"), origin}, {QStringLiteral("fitted"), fitted}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->show();
    auto *feed = window->findChild<QQuickItem *>(QStringLiteral("feed"));
    auto *content = feed->property("contentItem").value<QQuickItem *>();

    QElapsedTimer timer;
    timer.start();
    const int first = waitForPictures(content);
    const qint64 before = bench::memoryKb("VmRSS");
    const qint64 heapBefore = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    const qreal end = feed->property("contentHeight").toReal() - window->height();
    int steps = 0;
    int last = 0;
    for (qreal y = 0; y < end; ++steps) {
        y = std::min(end, y + window->height() / 2.0);
        // Moved from inside an event, as a wheel or a drag moves it: cards
        // that leave are deleted later, and Qt runs those deletions only for
        // objects let go inside event handling. Moved straight from here,
        // no card would ever be deleted and the bench would count them all.
        QMetaObject::invokeMethod(
            feed, [feed, y] { feed->setProperty("contentY", y); }, Qt::QueuedConnection);
        last = waitForPictures(content);
    }
    const qint64 after = bench::memoryKb("VmRSS");
    const qint64 heapAfter = qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
    const double ratio = double(after) / double(before);
    const double afterMiB = double(after) / 1024.0;
    std::printf("pictures %s, %d listings scrolled in %d steps in %.1f s (%d pictures on the first screen, %d on "
                "the last)\n",
                fitted ? "fitted" : "unfitted", listingCount, steps, double(timer.elapsed()) / 1000.0, first, last);
    std::printf("resident before %.1f MiB, after %.1f MiB\n", double(before) / 1024.0, afterMiB);
    std::printf("heap in use before %.1f MiB, after %.1f MiB\n", double(heapBefore) / 1048576.0,
                double(heapAfter) / 1048576.0);
    std::printf("after / before: %.2f (goal at most %.1f), after under %.0f MiB: %s\n", ratio, ratioGoal,
                absoluteGoalMiB, afterMiB < absoluteGoalMiB ? "yes" : "no");
    return first > 0 && last > 0 && ratio <= ratioGoal && afterMiB < absoluteGoalMiB ? 0 : 1;
}
