/*
 * Turns latitude and longitude into pixels of a square world map and back. The camera's two
 * conversions share one origin, the viewport's top-left corner in world pixels, and so undo each
 * other for latitudes within the limit. No state is kept.
 */
#include "ui/TileMapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TileMapProjection {

namespace {

double worldSize(double zoom)
{
    // Each whole zoom doubles the side: zoom 0 gives 256 pixels, zoom 1 gives 512.
    return tileSize * std::exp2(zoom);
}

} // namespace

double clampZoom(double zoom)
{
    // NaN compares false with both limits, so std::clamp would let it through to the rounding in
    // tileLevel().
    if (std::isnan(zoom))
        return minZoom;
    return std::clamp(zoom, minZoom, maxZoom);
}

QPointF project(Coordinate coordinate, double zoom)
{
    const double size = worldSize(zoom);
    const double latitude = std::clamp(coordinate.latitude, -maxLatitude, maxLatitude);
    const double sinLatitude = std::sin(latitude * std::numbers::pi / 180.0);
    // Longitude is neither clamped nor wrapped: 180 gives the right edge, 190 a point beyond it.
    const double x = (coordinate.longitude + 180.0) / 360.0 * size;
    const double y = (0.5 - std::log((1 + sinLatitude) / (1 - sinLatitude)) / (4 * std::numbers::pi)) * size;
    // The limit latitude lands a hair outside the world by rounding.
    return {x, std::clamp(y, 0.0, size)};
}

Coordinate unproject(QPointF worldPixel, double zoom)
{
    const double size = worldSize(zoom);
    const double longitude = worldPixel.x() / size * 360.0 - 180.0;
    // Undoes the logarithm in project(): the middle row gives n = 0, the equator.
    const double n = std::numbers::pi - 2.0 * std::numbers::pi * worldPixel.y() / size;
    const double latitude = 180.0 / std::numbers::pi * std::atan(std::sinh(n));
    return {std::clamp(latitude, -maxLatitude, maxLatitude), longitude};
}

int tileLevel(double zoom)
{
    // Rounds to the nearest level: 13.4 draws level 13, 13.5 draws level 14.
    return int(std::lround(clampZoom(zoom)));
}

std::optional<QPointF> Camera::toScreen(Coordinate coordinate) const
{
    if (viewport.isEmpty())
        return std::nullopt;
    const QPointF origin = project(center, zoom) - QPointF(viewport.width() / 2, viewport.height() / 2);
    return project(coordinate, zoom) - origin;
}

std::optional<Coordinate> Camera::toCoordinate(QPointF screenPoint) const
{
    if (viewport.isEmpty())
        return std::nullopt;
    const QPointF origin = project(center, zoom) - QPointF(viewport.width() / 2, viewport.height() / 2);
    return unproject(origin + screenPoint, zoom);
}

} // namespace TileMapProjection
