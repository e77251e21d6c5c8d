#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <optional>

struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0; // metres
    QDateTime timestamp;
};

enum class LocationPermission { Denied, DeniedForever, WhileInUse, Always, UnableToDetermine };

// The device's position. Reverse geocoding is not offered: callers keep their
// own fixed label for a position.
class Geolocation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // Throws when no position can be had within the time limit.
    virtual QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) = 0;
    virtual QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() = 0;
};
