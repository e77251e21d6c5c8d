#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A camera as a source of frames for barcode scanning. Availability comes
// from the device list and the camera's own error, never from frames
// arriving (a test-pattern source sends frames without a camera). Decoding
// is the caller's: the facility only delivers pictures.
class CameraScanner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    // The torch: ignored while the camera is not running or has none.
    virtual bool torchOn() const { return false; }
    virtual void setTorch(bool) {}
    // Between the cameras facing away from and towards the user.
    virtual bool facesUser() const { return false; }
    virtual void switchCamera() {}

Q_SIGNALS:
    // Each picture of the running camera.
    void frameReady(const QImage &frame);
    void detected(const QString &code, const QString &format);
    void failed(const QString &message);
    // The torch or the camera in use changed.
    void stateChanged();
};
