#pragma once

#include "platform/Geolocation.h"

#include <memory>

class QGeoPositionInfoSource;

// The device position from Qt Positioning's default source (GeoClue where a
// daemon runs). Without a source the location service counts as off.
class QtGeolocation : public Geolocation
{
    Q_OBJECT
public:
    QtGeolocation();
    ~QtGeolocation() override;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) override;
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override;

private:
    QGeoPositionInfoSource *m_source = nullptr;
};
