#include "QtCameraScanner.h"

#include <QCameraDevice>
#include <QMediaDevices>

bool QtCameraScanner::isAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void QtCameraScanner::start()
{
    if (!isAvailable())
        Q_EMIT failed(QStringLiteral("No camera detected"));
}

void QtCameraScanner::stop() {}
