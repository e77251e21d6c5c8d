/*
 * Tests a map location picker from its arithmetic up to a live window. The lower tests call the
 * projection and camera functions directly, the middle ones drive a LocationPickerMapWidget
 * without QML and read what it reports through locationPicked, and the last ones fetch tiles from
 * a fake HTTP server. Those last tests change process-wide configuration: the tile URL goes into
 * the environment, AppConfig::reload() picks it up before a loader or component is created, and
 * both are put back at the end.
 */
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"

#include "net/AppConfig.h"
#include "ui/LocationPickerMapWidget.h"
#include "ui/TileMap.h"
#include "ui/TileMapLoader.h"

#include <QThread>
#include "ui/TileMapProjection.h"
#include "ui/ToastHelper.h"

#include <QBuffer>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cmath>
#include <memory>

using namespace TileMapProjection;

namespace {

// A picker laid out in a 400 x 200 box.
std::unique_ptr<LocationPickerMapWidget> laidOutPicker(QVariant latitude = {}, QVariant longitude = {})
{
    // The viewport is set before configure(), so the picker can already convert between screen and
    // coordinates when a test starts. The centre of this box is (200, 100), which the drag tests
    // rely on.
    auto picker = std::make_unique<LocationPickerMapWidget>();
    picker->setViewportWidth(400);
    picker->setViewportHeight(200);
    picker->configure(latitude, longitude);
    return picker;
}

QByteArray solidTile(QColor color)
{
    // PNG is lossless, so a test can compare a drawn or loaded pixel with the colour exactly.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class TestMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pattern matches any message, so a stray warning fails the test. Qt forgets such patterns
    // when a test function ends, so it is set again here each time.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    // Tile numbers are the floor of the projected point divided by 256.
    void tileMaths_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("tile");
        QTest::newRow("null island at 0") << 0.0 << 0.0 << 0 << QPoint(0, 0);
        QTest::newRow("null island at 1") << 0.0 << 0.0 << 1 << QPoint(1, 1);
        // Longitude gives x = (3.3792 + 180) / 360 * 2^15 = 16691.58, whose floor is 16691.
        QTest::newRow("Lagos at 15") << 6.5244 << 3.3792 << 15 << QPoint(16691, 15788);
        QTest::newRow("London at 10") << 51.5 << -0.12 << 10 << QPoint(511, 340);
        QTest::newRow("north-west corner") << 85.0511287798066 << -180.0 << 3 << QPoint(0, 0);
        // The latitude is held at maxLatitude, which lands in row 0 and not in a negative row. For
        // x, 359.99 / 360 * 4 = 3.9999 stays in the last column, 3.
        QTest::newRow("beyond the pole is held") << 89.9 << 179.99 << 2 << QPoint(3, 0);
    }

    void tileMaths()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, zoom);
        QFETCH(QPoint, tile);
        const QPointF pixel = project({latitude, longitude}, zoom);
        // project() returns pixels of the whole world at this zoom, so dividing by tileSize gives
        // the tile. floor() matters because int() alone rounds towards zero and would put a
        // slightly negative pixel into tile 0.
        QCOMPARE(QPoint(int(std::floor(pixel.x() / tileSize)), int(std::floor(pixel.y() / tileSize))), tile);
        const Coordinate back = unproject(pixel, zoom);
        QVERIFY(std::abs(back.longitude - longitude) < 1e-9);
        // A latitude past the limit does not survive the round trip: 89.9 comes back as
        // maxLatitude.
        QVERIFY(std::abs(back.latitude - std::min(latitude, maxLatitude)) < 1e-9);
    }

    void zoomStaysInTheServersRange()
    {
        QCOMPARE(clampZoom(-2), 0.0);
        QCOMPARE(clampZoom(25), 19.0);
        // Comparisons with NaN are false, so a plain std::clamp would hand it back; the expected
        // answer is the lowest zoom.
        QCOMPARE(clampZoom(std::nan("")), 0.0);
        QCOMPARE(tileLevel(12.6), 13);

        auto picker = laidOutPicker(6.5, 3.3);
        // The picker starts at 15 because both coordinates are given. Ten steps of 1 would reach
        // 25, so they stop at 19.
        for (int i = 0; i < 10; ++i)
            picker->zoomIn();
        QCOMPARE(picker->zoom(), 19.0);
        for (int i = 0; i < 25; ++i)
            picker->zoomOut();
        QCOMPARE(picker->zoom(), 0.0);
        picker->onCameraChangeRequested(6.5, 3.3, 40);
        QCOMPARE(picker->zoom(), 19.0);
    }

    void cameraConversions()
    {
        Camera camera{{6.5244, 3.3792}, 13, QSizeF()};
        QVERIFY(!camera.toScreen(camera.center)); // not laid out yet
        camera.viewport = QSizeF(400, 200);
        QCOMPARE(*camera.toScreen(camera.center), QPointF(200, 100));
        const Coordinate corner = *camera.toCoordinate(QPointF(0, 0));
        // Screen y grows downwards while latitude grows northwards, so the top left corner lies
        // north and west of the centre.
        QVERIFY(corner.latitude > camera.center.latitude && corner.longitude < camera.center.longitude);
        const QPointF again = *camera.toScreen(corner);
        QVERIFY(std::abs(again.x()) < 1e-6 && std::abs(again.y()) < 1e-6);
    }

    void initialConfiguration_data()
    {
        QTest::addColumn<QVariant>("latitude");
        QTest::addColumn<QVariant>("longitude");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("info");
        const QString prompt = QStringLiteral("Tap or drag marker to set store location");
        QTest::newRow("none") << QVariant() << QVariant() << 13.0 << prompt;
        // Half a pair counts as none: the 9.0 is dropped, and the default point 6.5244, 3.3792 at
        // zoom 13 is used.
        QTest::newRow("latitude only") << QVariant(9.0) << QVariant() << 13.0 << prompt;
        // A full pair starts closer, at 15. The text shows four decimals, so 9.07651 reads 9.0765,
        // while latitude() keeps the full value.
        QTest::newRow("both") << QVariant(9.07651) << QVariant(7.4) << 15.0
                              << QStringLiteral("Pin: 9.0765, 7.4000 (Drag or click map)");
    }

    void initialConfiguration()
    {
        QFETCH(QVariant, latitude);
        QFETCH(QVariant, longitude);
        QFETCH(double, zoom);
        QFETCH(QString, info);
        auto picker = laidOutPicker(latitude, longitude);
        QCOMPARE(picker->zoom(), zoom);
        QCOMPARE(picker->infoText(), info);
        const bool given = longitude.isValid();
        QCOMPARE(picker->isPinned(), given);
        QCOMPARE(picker->latitude(), given ? 9.07651 : 6.5244);
        QCOMPARE(picker->cameraLongitude(), given ? 7.4 : 3.3792);
    }

    void tapPinsAndReports()
    {
        auto picker = laidOutPicker();
        QSignalSpy picked(picker.get(), &LocationPickerMapWidget::locationPicked);
        picker->onTap(1.5, 2.5);
        QVERIFY(picker->isPinned());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0), (QVariantList{1.5, 2.5}));
        QCOMPARE(picker->cameraLatitude(), 6.5244); // the map itself does not move
    }

    void dragMovesThePinAndReportsOnRelease()
    {
        auto picker = laidOutPicker(6.5, 3.3);
        QSignalSpy picked(picker.get(), &LocationPickerMapWidget::locationPicked);
        picker->onPointerDown();
        QVERIFY(picker->isDragging());
        // Moves are offsets that add up: (30, 0) and (10, -20) take the pin from (200, 100) to
        // (240, 80). Right raises the longitude and up raises the latitude.
        picker->onPointerMove(30, 0);
        picker->onPointerMove(10, -20);
        QVERIFY(picker->longitude() > 3.3 && picker->latitude() > 6.5);
        QVERIFY(picker->infoText().startsWith(QStringLiteral("Dragging pin: ")));
        QCOMPARE(picker->pinScreenPoint(), QPointF(240, 80));
        // A drag reports nothing until release, so a listener gets one final point and not a
        // stream of them.
        QCOMPARE(picked.size(), 0);
        // While dragging, taps, gestures and new coordinates are ignored.
        picker->onTap(1, 1);
        picker->onCameraChangeRequested(1, 1, 3);
        picker->configure(2.0, 2.0);
        QCOMPARE(picker->zoom(), 15.0);
        QVERIFY(picker->longitude() > 3.3);
        picker->onPointerUp();
        QVERIFY(!picker->isDragging());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(1).toDouble(), picker->longitude());
    }

    void pressWithoutMovingReportsTheSamePoint()
    {
        auto picker = laidOutPicker();
        QSignalSpy picked(picker.get(), &LocationPickerMapWidget::locationPicked);
        picker->onPointerDown();
        picker->onPointerUp();
        QVERIFY(picker->isPinned());
        // value(0) yields an empty list when nothing was emitted, so the comparison fails instead
        // of reading out of range.
        QCOMPARE(picked.value(0), (QVariantList{6.5244, 3.3792}));
    }

    void cancelledDragLeavesThePinUnreported()
    {
        auto picker = laidOutPicker();
        QSignalSpy picked(picker.get(), &LocationPickerMapWidget::locationPicked);
        picker->onPointerDown();
        picker->onPointerMove(50, 50);
        picker->onPointerCancel();
        QVERIFY(!picker->isDragging());
        QVERIFY(!picker->isPinned());
        // Cancelling does not put the marker back: it stays 50 pixels further down, hence the
        // lower latitude, but is neither pinned nor reported.
        QVERIFY(picker->latitude() < 6.5244);
        QCOMPARE(picked.size(), 0);
    }

    void noDragBeforeLayout()
    {
        LocationPickerMapWidget picker;
        picker.configure({}, {});
        // With no viewport size there is no screen position to drag from, so the press is ignored.
        picker.onPointerDown();
        QVERIFY(!picker.isDragging());
    }

    void newConfigurationRecentresAtTheCurrentZoom()
    {
        auto picker = laidOutPicker();
        picker->zoomIn();
        QSignalSpy camera(picker.get(), &LocationPickerMapWidget::cameraChanged);
        picker->configure({}, {});
        picker->configure(QVariant(5.0), QVariant());
        QCOMPARE(camera.size(), 0);
        picker->configure(5.0, 6.0);
        QCOMPARE(camera.size(), 1);
        // The default 13 plus one step. Only the first configuration chooses a zoom; a new pair
        // keeps the user's 14 rather than jumping to 15.
        QCOMPARE(picker->zoom(), 14.0);
        QCOMPARE(picker->cameraLatitude(), 5.0);
        QVERIFY(picker->isPinned());
        picker->configure(5.0, 6.0); // the same coordinates again move nothing
        QCOMPARE(camera.size(), 1);
    }

    void centerOnDevice_data()
    {
        QTest::addColumn<LocationPermission>("permission");
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<bool>("moves");
        QTest::newRow("granted") << LocationPermission::WhileInUse << true << true;
        // A position is available in this row, so the failure can only come from the permission.
        QTest::newRow("refused") << LocationPermission::DeniedForever << true << false;
        QTest::newRow("no position in time") << LocationPermission::Always << false << false;
    }

    void centerOnDevice()
    {
        QFETCH(LocationPermission, permission);
        QFETCH(bool, hasPosition);
        QFETCH(bool, moves);
        FakePlatform platform;
        platform.geolocation.permission = permission;
        if (hasPosition)
            platform.geolocation.position = GeoPosition{9.1, 7.2, 5, {}};
        auto picker = laidOutPicker();
        QSignalSpy picked(picker.get(), &LocationPickerMapWidget::locationPicked);
        QSignalSpy notices(&ToastHelper::instance(), &ToastHelper::posted);
        syncAwait(picker->_centerOnDeviceLocation());
        QCOMPARE(picked.size(), moves ? 1 : 0);
        // A position that cannot be had is said, never silently ignored.
        QCOMPARE(notices.size(), moves ? 0 : 1);
        // ToastHelper is a single shared instance, so the notice is cleared before the next row
        // runs.
        ToastHelper::instance().clear();
        QCOMPARE(picker->isPinned(), moves);
        QCOMPARE(picker->zoom(), moves ? 15.0 : 13.0);
        QCOMPARE(picker->cameraLatitude(), moves ? 9.1 : 6.5244);
    }

    // Tiles the server refuses are said on the map, and the server's credit
    // is always shown.
    void failingTilesAreSaidOnTheMap()
    {
        FakePlatform platform;
        FakeBackend backend;
        backend.on("GET", "/tiles", FakeReply::raw("no", 500, "text/plain"));
        // The fake server's address is known only at run time, so the URL is built here. reload()
        // must follow before the component is created, or its tiles would be asked for elsewhere.
        qputenv("TRADVALE_TILE_URL", (backend.baseUrl().toString() + "/tiles?z={z}&x={x}&y={y}").toUtf8());
        AppConfig::reload();
        QCOMPARE(TileMap::attributionFor(QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png")),
                 QStringLiteral("\u00A9 OpenStreetMap contributors"));

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tradvale\nWindow { width: 400; height: 200; visible: true\n"
                          "  LocationPickerMap { anchors.fill: parent } }",
                          QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/FailingHost.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY(root);
        auto *note = root->findChild<QQuickItem *>(QStringLiteral("tilesFailedNote"));
        auto *credit = root->findChild<QQuickItem *>(QStringLiteral("attribution"));
        QVERIFY(note && credit);
        // The replies with status 500 arrive through the event loop, so the note is polled for and
        // not read at once.
        QTRY_VERIFY(note->isVisible());
        QVERIFY(credit->property("text").toString().contains(QStringLiteral("127.0.0.1")));
        qunsetenv("TRADVALE_TILE_URL");
        AppConfig::reload();
    }

    // The map paints on the scene graph's render thread: a tile asked for
    // there is still fetched on the loader's own thread and arrives.
    void aTileAskedFromTheRenderThreadIsFetched()
    {
        FakePlatform platform;
        FakeBackend backend;
        backend.on("GET", "/tiles", FakeReply::raw(solidTile(QColor(0x20, 0x60, 0x30)), 200, "image/png"));
        qputenv("TRADVALE_TILE_URL", (backend.baseUrl().toString() + "/tiles?z={z}&x={x}&y={y}").toUtf8());
        AppConfig::reload();

        TileMapLoader loader;
        QSignalSpy loaded(&loader, &TileMapLoader::tileLoaded);
        const TileMapLoader::TileKey key{3, 1, 2};
        // The first call cannot have the tile yet: it returns a null image and starts the fetch.
        // The lambda holds the loader by reference, so the thread has to end before the loader
        // goes.
        std::unique_ptr<QThread> renderer(QThread::create([&loader, key] { QVERIFY(loader.tile(key).isNull()); }));
        renderer->start();
        QVERIFY(renderer->wait(5000));
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(backend.count("GET", "/tiles"), 1);
        QCOMPARE(loader.tile(key).pixelColor(128, 128), QColor(0x20, 0x60, 0x30));
        qunsetenv("TRADVALE_TILE_URL");
        AppConfig::reload();
    }

    // The QML component in a window: tiles come from the configured server
    // with the configured User-Agent; a click on the map pins the point and a
    // drag of the pin moves it. Leaves a picture of the picker in the build
    // folder for people to look at.
    void componentDrawsTilesAndTakesPointerInput()
    {
        FakePlatform platform;
        FakeBackend backend;
        backend.on("GET", "/tiles", FakeReply::raw(solidTile(QColor(0x40, 0x80, 0xC0)), 200, "image/png"));
        qputenv("TRADVALE_TILE_URL", (backend.baseUrl().toString() + "/tiles?z={z}&x={x}&y={y}").toUtf8());
        qputenv("TRADVALE_TILE_USER_AGENT", "com.tradvale.test");
        AppConfig::reload();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tradvale\nWindow { width: 400; height: 200; visible: true\n"
                          "  property alias picker: picker\n"
                          "  LocationPickerMap { id: picker; anchors.fill: parent } }",
                          QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/PickerHost.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY(root);
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *view = root->property("picker").value<QQuickItem *>();
        auto *state = view->property("state").value<LocationPickerMapWidget *>();
        QVERIFY(state);
        // The signal is declared in QML and unknown to QQuickItem in C++, so the spy has to name
        // it by string.
        QSignalSpy picked(view, SIGNAL(locationPicked(double, double)));

        QTRY_VERIFY(backend.count("GET", "/tiles") > 0);
        const RecordedRequest tile = backend.requests("GET", "/tiles").value(0);
        QCOMPARE(tile.header("user-agent"), QByteArray("com.tradvale.test"));
        QCOMPARE(tile.query.queryItemValue("z"), QStringLiteral("13"));
        // This point is 180 pixels left of the centre, clear of the pin. Drawing follows the
        // download, so the window is grabbed again until the colour shows.
        QTRY_COMPARE(window->grabWindow().pixelColor(20, 190), QColor(0x40, 0x80, 0xC0));

        const QmlDriver ui(window);
        // (60, 150) is 140 pixels left of the centre, where the longitude is 3.3792, so the picked
        // longitude must be smaller.
        ui.click(QPointF(60, 150));
        QTRY_COMPARE(picked.size(), 1);
        QVERIFY(state->isPinned());
        QVERIFY(state->longitude() < 3.3792);

        // The pin stands above its point: grab it just above and drag it right.
        const QPointF pin = state->pinScreenPoint();
        // The click left the camera alone, so the pin's point is now about (60, 150) and the grab
        // lands near (60, 130).
        const QPoint grab(int(pin.x()), int(pin.y()) - 20);
        ui.mouse(QEvent::MouseButtonPress, grab);
        QVERIFY(state->isDragging());
        ui.mouse(QEvent::MouseMove, grab + QPoint(20, 0));
        // Positions here are measured from the grab point, not from the previous move, so the pin
        // ends 40 pixels to the right and not 60.
        ui.mouse(QEvent::MouseMove, grab + QPoint(40, 0));
        ui.mouse(QEvent::MouseButtonRelease, grab + QPoint(40, 0));
        QTRY_COMPARE(picked.size(), 2);
        QVERIFY(!state->isDragging());
        QVERIFY(std::abs(state->pinScreenPoint().x() - (pin.x() + 40)) < 1);

        // A tile once fetched comes from the disk cache afterwards.
        const int fetched = backend.count("GET", "/tiles");
        // A fresh loader has nothing in memory, so a picture on the first call must come from
        // disk. The key is taken from a request the server has seen, so that tile was fetched
        // before.
        TileMapLoader loader;
        const TileMapLoader::TileKey key{tile.query.queryItemValue("z").toInt(), tile.query.queryItemValue("x").toInt(),
                                         tile.query.queryItemValue("y").toInt()};
        QCOMPARE(loader.tile(key).pixelColor(128, 128), QColor(0x40, 0x80, 0xC0));
        QCOMPARE(backend.count("GET", "/tiles"), fetched);

        const QImage shot = window->grabWindow();
        QVERIFY(shot.save(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR", QStringLiteral(".")) + "/map_picker.png"));
    }
};

TRADVALE_TEST_MAIN(TestMap)
#include "tst_map.moc"
