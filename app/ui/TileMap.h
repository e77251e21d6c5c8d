#pragma once

#include "ui/TileMapProjection.h"

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TileMapLoader;

// A raster-tile map view. It draws the tiles of the camera it is given
// (latitude, longitude, zoom) and turns the user's gestures into requests:
// dragging pans, the wheel and a double click zoom, a click is a tap. The
// owner decides whether to follow a request, so the camera has one source of
// truth outside this item.
class TileMap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY cameraChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY cameraChanged)
    Q_PROPERTY(bool interactive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    // True from a failed tile until the next tile arrives: the view says so.
    Q_PROPERTY(bool tilesFailing READ tilesFailing NOTIFY tilesFailingChanged)
    // The credit line the tile server asks for.
    Q_PROPERTY(QString attribution READ attribution CONSTANT)

public:
    explicit TileMap(QQuickItem *parent = nullptr);

    double latitude() const { return m_camera.center.latitude; }
    double longitude() const { return m_camera.center.longitude; }
    double zoom() const { return m_camera.zoom; }
    bool isInteractive() const { return m_interactive; }
    bool tilesFailing() const { return m_tilesFailing; }
    static QString attribution();
    // The credit for a tile address template: OpenStreetMap's own wording
    // for its servers, else the server's name.
    static QString attributionFor(const QString &urlTemplate);
    QColor backgroundColor() const { return m_background; }
    void setLatitude(double latitude);
    void setLongitude(double longitude);
    void setZoom(double zoom);
    void setInteractive(bool interactive);
    void setBackgroundColor(const QColor &color);

    TileMapProjection::Camera camera() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void cameraChanged();
    void interactiveChanged();
    void backgroundColorChanged();
    void tilesFailingChanged();
    // A gesture asks to show this camera.
    void cameraChangeRequested(double latitude, double longitude, double zoom);
    // A click that did not pan, with the coordinates under it.
    void tapped(double latitude, double longitude);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void requestCenter(QPointF screenCenter, double zoom);

    TileMapProjection::Camera m_camera;
    TileMapLoader *m_loader;
    bool m_interactive = true;
    bool m_tilesFailing = false;
    QColor m_background{0xE0, 0xE0, 0xE0};
    std::optional<QPointF> m_pressPoint;
    QPointF m_lastPoint;
    bool m_panning = false;
};
