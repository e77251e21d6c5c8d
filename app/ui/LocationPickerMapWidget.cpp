/*
 * Keeps the position, the pinned flag, the camera and the running drag, and changes them from
 * taps, pointer events, camera requests, form values and a device lookup. The input methods go
 * through small setters that emit only on a change, and signals chained in the constructor refresh
 * the derived pin point and info text. Choices made by the user end in pick(); configure() does
 * not call it, so a form's own coordinates are not reported back to it. While the pin is dragged,
 * taps, camera requests and later configure() calls are ignored.
 */
#include "ui/LocationPickerMapWidget.h"

#include "ui/ToastHelper.h"

#include "core/Async.h"
#include "platform/Geolocation.h"
#include "platform/Platform.h"

using namespace TileMapProjection;

namespace {

std::optional<double> number(const QVariant &value)
{
    // A null variant can still have a numeric type and would then convert to 0 with ok set, so
    // null is ruled out before the conversion.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? std::optional<double>(result) : std::nullopt;
}

QString fixed4(double value)
{
    return QString::number(value, 'f', 4);
}

} // namespace

LocationPickerMapWidget::LocationPickerMapWidget(QObject *parent) : QObject(parent)
{
    m_camera.center = defaultPosition;
    m_camera.zoom = unpinnedZoom;
    // pinScreenPoint() is worked out from the position, the camera and the viewport, so a change
    // of one of them must announce it as well.
    for (auto changed : {&LocationPickerMapWidget::positionChanged, &LocationPickerMapWidget::cameraChanged,
                         &LocationPickerMapWidget::viewportChanged}) {
        connect(this, changed, this, &LocationPickerMapWidget::pinScreenPointChanged);
    }
    for (auto changed : {&LocationPickerMapWidget::positionChanged, &LocationPickerMapWidget::isPinnedChanged,
                         &LocationPickerMapWidget::isDraggingChanged}) {
        connect(this, changed, this, &LocationPickerMapWidget::infoTextChanged);
    }
}

void LocationPickerMapWidget::setViewportWidth(double width)
{
    // The comparison is relative: starting from 0, any other width counts as a change.
    if (qFuzzyCompare(m_camera.viewport.width(), width))
        return;
    m_camera.viewport.setWidth(width);
    Q_EMIT viewportChanged();
}

void LocationPickerMapWidget::setViewportHeight(double height)
{
    if (qFuzzyCompare(m_camera.viewport.height(), height))
        return;
    m_camera.viewport.setHeight(height);
    Q_EMIT viewportChanged();
}

QString LocationPickerMapWidget::infoText() const
{
    const QString point = fixed4(m_position.latitude) + QStringLiteral(", ") + fixed4(m_position.longitude);
    // Dragging is tested first because a pin that was set earlier stays pinned while it is
    // dragged.
    if (m_isDragging)
        return QStringLiteral("Dragging pin: ") + point;
    if (m_isPinned)
        return QStringLiteral("Pin: ") + point + QStringLiteral(" (Drag or click map)");
    return QStringLiteral("Tap or drag marker to set store location");
}

QPointF LocationPickerMapWidget::pinScreenPoint() const
{
    // During a drag the marker follows the summed pointer movement, not the projected position, so
    // rounding in the projection cannot make it jitter. Without a projection the point is (0, 0).
    if (m_isDragging && m_dragScreenPoint)
        return *m_dragScreenPoint;
    return m_camera.toScreen(m_position).value_or(QPointF());
}

void LocationPickerMapWidget::configure(const QVariant &latitudeValue, const QVariant &longitudeValue)
{
    const std::optional<double> latitude = number(latitudeValue);
    const std::optional<double> longitude = number(longitudeValue);
    // Both halves are needed: a latitude without a longitude counts as no point at all.
    const std::optional<Coordinate> given
        = latitude && longitude ? std::optional<Coordinate>(Coordinate{*latitude, *longitude}) : std::nullopt;
    // The first call settles everything, even without a point: the default position then shows
    // unpinned at zoom 13, a given one pinned at 15.
    if (!m_initialised) {
        m_initialised = true;
        m_configured = given;
        setPosition(given.value_or(defaultPosition));
        setPinned(given.has_value());
        moveCamera(m_position, given ? pinnedZoom : unpinnedZoom);
        return;
    }
    // The comparison is with the last configured point, not with the pin. A form that passes its
    // old value again therefore does not pull back a pin the user has moved since.
    if (m_isDragging || !given || given == m_configured)
        return;
    m_configured = given;
    setPosition(*given);
    setPinned(true);
    // Only the centre changes here; the zoom the user has reached is kept.
    moveCamera(*given, m_camera.zoom);
}

void LocationPickerMapWidget::onTap(double latitude, double longitude)
{
    if (m_isDragging)
        return;
    setPosition({latitude, longitude});
    setPinned(true);
    pick();
}

void LocationPickerMapWidget::onCameraChangeRequested(double latitude, double longitude, double zoom)
{
    // The drag point is in screen coordinates: moving the camera under it would change the place
    // it stands for.
    if (m_isDragging)
        return;
    moveCamera({latitude, longitude}, zoom);
}

void LocationPickerMapWidget::onPointerDown()
{
    const std::optional<QPointF> point = m_camera.toScreen(m_position);
    if (!point)
        return; // not laid out yet: no drag
    // The drag starts at the pin's own point and not at the pointer's, so the distance between the
    // two stays the same while moves are added.
    m_dragScreenPoint = point;
    m_dragMoved = false;
    setDragging(true);
}

void LocationPickerMapWidget::onPointerMove(double dx, double dy)
{
    if (!m_isDragging || !m_dragScreenPoint)
        return;
    *m_dragScreenPoint += QPointF(dx, dy);
    m_dragMoved = true;
    // Without a coordinate for the point the position keeps its last value, while the marker still
    // follows the pointer.
    if (const std::optional<Coordinate> moved = m_camera.toCoordinate(*m_dragScreenPoint))
        setPosition(*moved);
    // Emitted here as well because setPosition() is silent when the coordinate did not change,
    // although the drag point did.
    Q_EMIT pinScreenPointChanged();
}

void LocationPickerMapWidget::onPointerUp()
{
    if (!m_isDragging)
        return;
    // A press and release without movement keeps the exact point: a round
    // trip through the screen would shift it by rounding.
    if (m_dragScreenPoint && m_dragMoved) {
        const std::optional<Coordinate> dropped = m_camera.toCoordinate(*m_dragScreenPoint);
        if (dropped)
            setPosition(*dropped);
    }
    m_dragScreenPoint.reset();
    setDragging(false);
    // A plain press and release also pins and reports the position, so the default point can be
    // accepted without moving it.
    setPinned(true);
    pick();
}

void LocationPickerMapWidget::onPointerCancel()
{
    if (!m_isDragging)
        return;
    m_dragScreenPoint.reset();
    setDragging(false);
}

void LocationPickerMapWidget::zoomIn()
{
    // Zooming centres on the pin, not on the present camera centre. At the highest level a press
    // only brings the pin back to the middle.
    moveCamera(m_position, m_camera.zoom + 1);
}

void LocationPickerMapWidget::zoomOut()
{
    moveCamera(m_position, m_camera.zoom - 1);
}

void LocationPickerMapWidget::centerOnDeviceLocation()
{
    runDetached(_centerOnDeviceLocation(), QStringLiteral("Failed to centre on the device"));
}

// A position that cannot be had is said in a notice: a button that does
// nothing looks broken.
QCoro::Task<> LocationPickerMapWidget::_centerOnDeviceLocation()
{
    // The picker may be destroyed while a request is pending, so this is checked after the awaits
    // and before members are touched.
    auto alive = guard(this);
    const auto unavailable = [] {
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Location unavailable"),
                                QStringLiteral("Your current position could not be found."));
    };
    auto *geolocation = Platform::find<Geolocation>();
    if (!geolocation) {
        unavailable();
        co_return;
    }
    try {
        LocationPermission permission = co_await geolocation->checkPermission();
        // Permission is requested only after a plain denial; any other answer that grants nothing
        // goes straight to the notice below.
        if (permission == LocationPermission::Denied)
            permission = co_await geolocation->requestPermission();
        if (!alive)
            co_return;
        if (permission != LocationPermission::WhileInUse && permission != LocationPermission::Always) {
            unavailable();
            co_return;
        }
        const GeoPosition device = co_await geolocation->currentPosition(positionTimeLimit);
        if (!alive)
            co_return;
        setPosition({device.latitude, device.longitude});
        setPinned(true);
        // Runs after setPosition(), since the camera takes its centre from m_position.
        moveCamera(m_position, pinnedZoom);
        pick();
    } catch (const std::exception &) {
        if (alive)
            unavailable();
    }
}

void LocationPickerMapWidget::setPosition(Coordinate position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void LocationPickerMapWidget::setPinned(bool pinned)
{
    if (m_isPinned == pinned)
        return;
    m_isPinned = pinned;
    Q_EMIT isPinnedChanged();
}

void LocationPickerMapWidget::setDragging(bool dragging)
{
    if (m_isDragging == dragging)
        return;
    m_isDragging = dragging;
    Q_EMIT isDraggingChanged();
}

// The tile server has zoom levels 0 to 19 only: the camera never leaves them.
void LocationPickerMapWidget::moveCamera(Coordinate center, double zoom)
{
    // Clamped before the comparison: at zoom 19 a request for 20 becomes 19 again, and with the
    // same centre nothing is emitted.
    zoom = clampZoom(zoom);
    if (m_camera.center == center && qFuzzyCompare(m_camera.zoom, zoom))
        return;
    m_camera.center = center;
    m_camera.zoom = zoom;
    Q_EMIT cameraChanged();
}

void LocationPickerMapWidget::pick()
{
    // Reads m_position, so callers must set the position first.
    Q_EMIT locationPicked(m_position.latitude, m_position.longitude);
}
