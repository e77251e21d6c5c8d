#pragma once

#include <QObject>
#include <QString>

// Barcode scanning from a camera. Availability comes from the device list and
// the camera's own error, never from frames arriving.
class CameraScanner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void detected(const QString &code, const QString &format);
    void failed(const QString &message);
};
