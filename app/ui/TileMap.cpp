/*
 * Paints a slippy map from image tiles and turns mouse input into requests. Gestures do not move
 * the camera: they emit cameraChangeRequested, and the view moves once the receiver sets latitude,
 * longitude or zoom. Those setters emit cameraChanged, which schedules a repaint. Painting asks
 * the loader for each visible tile and skips those not there yet; a tile that arrives later
 * triggers another repaint.
 */
#include "ui/TileMap.h"

#include "net/AppConfig.h"
#include "ui/TileMapLoader.h"

#include <QUrl>

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

using namespace TileMapProjection;

TileMap::TileMap(QQuickItem *parent) : QQuickPaintedItem(parent), m_loader(new TileMapLoader(this))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setClip(true);
    // One loaded tile clears the failing state and one failed tile sets it, so the signal marks
    // changes of state and not every tile.
    connect(m_loader, &TileMapLoader::tileLoaded, this, [this] {
        if (m_tilesFailing) {
            m_tilesFailing = false;
            Q_EMIT tilesFailingChanged();
        }
        update();
    });
    connect(m_loader, &TileMapLoader::tileFailed, this, [this] {
        if (!m_tilesFailing) {
            m_tilesFailing = true;
            Q_EMIT tilesFailingChanged();
        }
    });
    connect(this, &TileMap::cameraChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void TileMap::setLatitude(double latitude)
{
    if (qFuzzyCompare(m_camera.center.latitude, latitude))
        return;
    m_camera.center.latitude = latitude;
    Q_EMIT cameraChanged();
}

void TileMap::setLongitude(double longitude)
{
    if (qFuzzyCompare(m_camera.center.longitude, longitude))
        return;
    m_camera.center.longitude = longitude;
    Q_EMIT cameraChanged();
}

void TileMap::setZoom(double zoom)
{
    zoom = clampZoom(zoom);
    if (qFuzzyCompare(m_camera.zoom, zoom))
        return;
    m_camera.zoom = zoom;
    Q_EMIT cameraChanged();
}

void TileMap::setInteractive(bool interactive)
{
    if (m_interactive == interactive)
        return;
    m_interactive = interactive;
    // Dropping the press ends a drag in progress, and the release that follows is not taken for a
    // tap.
    if (!interactive)
        m_pressPoint.reset();
    Q_EMIT interactiveChanged();
}

void TileMap::setBackgroundColor(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    update();
    Q_EMIT backgroundColorChanged();
}

Camera TileMap::camera() const
{
    Camera camera = m_camera;
    // The viewport is filled in on each call, so the camera follows the item's current size.
    camera.viewport = size();
    return camera;
}

void TileMap::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), m_background);
    const Camera view = camera();
    if (view.viewport.isEmpty())
        return;
    // Tiles of the nearest level, scaled to the fractional zoom.
    const int level = tileLevel(view.zoom);
    // Zoom 3.25 drawn from level 3 gives a scale of 2^0.25, about 1.19, so each tile is drawn 19
    // percent larger than its own size.
    const double scale = std::exp2(view.zoom - level);
    const double drawn = tileSize * scale;
    // The map pixel at the item's top left corner, at the fractional zoom. Tile positions are
    // measured from it.
    const QPointF origin = project(view.center, view.zoom) - QPointF(width() / 2, height() / 2);
    const int tilesPerSide = 1 << level;
    // Floor and not a plain cast, because origin can be negative: -0.2 must give column -1, while
    // a cast would give 0 and leave a gap at the left edge.
    const int firstX = int(std::floor(origin.x() / drawn));
    const int lastX = int(std::floor((origin.x() + width()) / drawn));
    // Rows are cut off at the poles, as latitude does not wrap.
    const int firstY = std::max(0, int(std::floor(origin.y() / drawn)));
    const int lastY = std::min(tilesPerSide - 1, int(std::floor((origin.y() + height()) / drawn)));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !qFuzzyCompare(scale, 1.0));
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            // Longitude wraps around: column -1 is the last column.
            const int column = ((x % tilesPerSide) + tilesPerSide) % tilesPerSide;
            const QImage image = m_loader->tile({level, column, y});
            if (image.isNull())
                continue;
            // Placed by the unwrapped x, so at a low zoom one tile can appear several times side
            // by side.
            const QRectF target(x * drawn - origin.x(), y * drawn - origin.y(), drawn, drawn);
            painter->drawImage(target, image);
        }
    }
}

void TileMap::requestCenter(QPointF screenCenter, double zoom)
{
    const std::optional<Coordinate> center = camera().toCoordinate(screenCenter);
    if (center)
        Q_EMIT cameraChangeRequested(center->latitude, center->longitude, clampZoom(zoom));
}

void TileMap::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position();
    m_lastPoint = event->position();
    m_panning = false;
    event->accept();
}

void TileMap::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPoint)
        return;
    const QPointF delta = event->position() - m_lastPoint;
    // Until the pointer has gone the platform's drag distance this may still be a tap. m_lastPoint
    // stays put meanwhile, so the first pan step covers the whole distance and the map does not
    // lag behind the pointer.
    if (!m_panning
        && (event->position() - *m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    // Set even when the map is not interactive, so that a drag across it does not end as a tap.
    m_panning = true;
    m_lastPoint = event->position();
    // The centre moves against the drag: pulling the map 30 pixels right asks for the point 30
    // pixels left of the middle.
    if (m_interactive)
        requestCenter(QPointF(width() / 2, height() / 2) - delta, m_camera.zoom);
}

void TileMap::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasTap = m_pressPoint && !m_panning;
    m_pressPoint.reset();
    m_panning = false;
    if (!wasTap)
        return;
    if (const std::optional<Coordinate> point = camera().toCoordinate(event->position()))
        Q_EMIT tapped(point->latitude, point->longitude);
}

void TileMap::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Centres on the clicked point, one level closer. No press is recorded here, so the second
    // release of a double click is not a tap.
    if (m_interactive)
        requestCenter(event->position(), m_camera.zoom + 1);
}

void TileMap::wheelEvent(QWheelEvent *event)
{
    if (!m_interactive) {
        // Ignoring the event lets an item behind the map, such as a scrolling page, take the
        // wheel.
        event->ignore();
        return;
    }
    // One notch of a wheel (120) is half a zoom level.
    const double steps = event->angleDelta().y() / 240.0;
    requestCenter(QPointF(width() / 2, height() / 2), m_camera.zoom + steps);
}

QString TileMap::attribution()
{
    return attributionFor(AppConfig::tileUrlTemplate());
}

QString TileMap::attributionFor(const QString &urlTemplate)
{
    // The braces of the placeholders are removed before parsing, since they are not valid in a
    // host name: a host of "{s}.tiles.example" is read as "s.tiles.example".
    const QString host = QUrl(QString(urlTemplate).replace(u'{', QString()).replace(u'}', QString())).host();
    if (host.contains(QLatin1String("openstreetmap")))
        return QStringLiteral("\u00A9 OpenStreetMap contributors");
    // A template without a host, such as an empty one, gives no attribution text.
    return host.isEmpty() ? QString() : QStringLiteral("Map tiles \u00A9 ") + host;
}
