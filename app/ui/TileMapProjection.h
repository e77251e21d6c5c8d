#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

// Web Mercator (EPSG:3857) arithmetic of the raster-tile map: the common
// z/x/y tile scheme with 256-pixel tiles, where zoom z shows the world as
// 2^z by 2^z tiles.
namespace TileMapProjection {

inline constexpr int tileSize = 256;
// The tile server's range: no tiles exist outside it.
inline constexpr double minZoom = 0;
inline constexpr double maxZoom = 19;
// Mercator cannot show the poles; latitudes are held within this.
inline constexpr double maxLatitude = 85.0511287798066;

struct Coordinate
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate &) const = default;
};

double clampZoom(double zoom);
// The world at zoom z, in pixels from its top-left corner (fractional zooms
// scale between the tile levels).
QPointF project(Coordinate coordinate, double zoom);
Coordinate unproject(QPointF worldPixel, double zoom);
// The tile level drawn for a (fractional) camera zoom.
int tileLevel(double zoom);

// What the map shows: a centre and a zoom in a viewport of a size. Converts
// between the viewport's points and coordinates; both fail (none) while the
// viewport has no size, as before the map was laid out.
struct Camera
{
    Coordinate center;
    double zoom = 13;
    QSizeF viewport;

    std::optional<QPointF> toScreen(Coordinate coordinate) const;
    std::optional<Coordinate> toCoordinate(QPointF screenPoint) const;
};

} // namespace TileMapProjection
