#pragma once

#include "ui/TileMapProjection.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The state of the map pin picker that forms embed to set a position: the pin,
// the camera and the drag of the pin. The view (LocationPickerMap.qml) forwards
// taps, pin pointer events, gestures and button presses here and binds to the
// result; every chosen position is reported through locationPicked().
class LocationPickerMapWidget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude NOTIFY positionChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY positionChanged)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(double cameraLatitude READ cameraLatitude NOTIFY cameraChanged)
    Q_PROPERTY(double cameraLongitude READ cameraLongitude NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewportChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoTextChanged)
    // Where the pin's point lies in the viewport (for placing the marker).
    Q_PROPERTY(QPointF pinScreenPoint READ pinScreenPoint NOTIFY pinScreenPointChanged)

public:
    using Coordinate = TileMapProjection::Coordinate;

    static constexpr Coordinate defaultPosition{6.5244, 3.3792};
    static constexpr double pinnedZoom = 15;
    static constexpr double unpinnedZoom = 13;
    static constexpr std::chrono::seconds positionTimeLimit{4};

    explicit LocationPickerMapWidget(QObject *parent = nullptr);

    double latitude() const { return m_position.latitude; }
    double longitude() const { return m_position.longitude; }
    Coordinate position() const { return m_position; }
    bool isPinned() const { return m_isPinned; }
    bool isDragging() const { return m_isDragging; }
    double cameraLatitude() const { return m_camera.center.latitude; }
    double cameraLongitude() const { return m_camera.center.longitude; }
    double zoom() const { return m_camera.zoom; }
    double viewportWidth() const { return m_camera.viewport.width(); }
    double viewportHeight() const { return m_camera.viewport.height(); }
    void setViewportWidth(double width);
    void setViewportHeight(double height);
    QString infoText() const;
    QPointF pinScreenPoint() const;

    // The caller's coordinates (either may be null/undefined). The first call
    // sets the picker up; later ones re-centre it on a new point, except while
    // the pin is dragged or when the point is incomplete or unchanged.
    Q_INVOKABLE void configure(const QVariant &latitude, const QVariant &longitude);

    // A tap the map recognised, with the coordinates under it.
    Q_INVOKABLE void onTap(double latitude, double longitude);
    // A gesture of the map (pan, wheel, double click) asks for a camera.
    Q_INVOKABLE void onCameraChangeRequested(double latitude, double longitude, double zoom);
    // Raw pointer events on the pin; a move carries its movement.
    Q_INVOKABLE void onPointerDown();
    Q_INVOKABLE void onPointerMove(double dx, double dy);
    Q_INVOKABLE void onPointerUp();
    Q_INVOKABLE void onPointerCancel();
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void centerOnDeviceLocation();

    QCoro::Task<> _centerOnDeviceLocation();

Q_SIGNALS:
    void locationPicked(double latitude, double longitude);
    void positionChanged();
    void isPinnedChanged();
    void isDraggingChanged();
    void cameraChanged();
    void viewportChanged();
    void infoTextChanged();
    void pinScreenPointChanged();

private:
    void setPosition(Coordinate position);
    void setPinned(bool pinned);
    void setDragging(bool dragging);
    void moveCamera(Coordinate center, double zoom);
    void pick();

    TileMapProjection::Camera m_camera;
    Coordinate m_position = defaultPosition;
    std::optional<Coordinate> m_configured;
    bool m_initialised = false;
    bool m_isPinned = false;
    bool m_isDragging = false;
    std::optional<QPointF> m_dragScreenPoint;
    bool m_dragMoved = false;
};
