/*
 * Answers position queries from one Qt Positioning source, created with this object and owned by
 * it as its QObject child. The source may be null, and that single fact decides the service state
 * and the permission. A current position is requested and awaited with a time limit, while the
 * last known one is read at once; both pass through toPosition.
 */
#include "QtGeolocation.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

#include <QCoroSignal>

namespace {

GeoPosition toPosition(const QGeoPositionInfo &info)
{
    GeoPosition position;
    position.latitude = info.coordinate().latitude();
    position.longitude = info.coordinate().longitude();
    // Not every source reports an accuracy; without one the field keeps its default.
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        position.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    position.timestamp = info.timestamp();
    return position;
}

} // namespace

QtGeolocation::QtGeolocation() : m_source(QGeoPositionInfoSource::createDefaultSource(this)) {}

QtGeolocation::~QtGeolocation() = default;

QCoro::Task<bool> QtGeolocation::isLocationServiceEnabled()
{
    co_return m_source != nullptr;
}

QCoro::Task<LocationPermission> QtGeolocation::checkPermission()
{
    // Linux desktops grant position access per source, not per application.
    co_return m_source ? LocationPermission::WhileInUse : LocationPermission::UnableToDetermine;
}

// No prompt is shown; the answer is the one checkPermission gives.
QCoro::Task<LocationPermission> QtGeolocation::requestPermission()
{
    co_return co_await checkPermission();
}

QCoro::Task<GeoPosition> QtGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    if (!m_source)
        throw std::runtime_error("Location services are unavailable");
    QPointer<QGeoPositionInfoSource> source = m_source;
    // The source gets the limit itself and the wait below lasts half a second longer, so the
    // source's own limit runs out first. With 10 s, it is asked for 10000 ms and the wait ends at
    // 10500 ms.
    source->requestUpdate(int(timeLimit.count()));
    const auto result = co_await qCoro(source.data(), &QGeoPositionInfoSource::positionUpdated,
                                       timeLimit + std::chrono::milliseconds(500));
    // The timed wait yields an empty optional when no position arrived.
    if (!result)
        throw std::runtime_error("Timed out waiting for a position");
    co_return toPosition(*result);
}

QCoro::Task<std::optional<GeoPosition>> QtGeolocation::lastKnownPosition()
{
    if (!m_source)
        co_return std::nullopt;
    // Asks for no new fix. An invalid info means that the source has no stored position.
    const QGeoPositionInfo info = m_source->lastKnownPosition();
    if (!info.isValid())
        co_return std::nullopt;
    co_return toPosition(info);
}
