#pragma once

#include "platform/CameraScanner.h"

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// Frames from Qt Multimedia's camera. It is available when the system lists a
// video input and the camera reports no error.
class QtCameraScanner : public CameraScanner
{
    Q_OBJECT
public:
    QtCameraScanner();
    ~QtCameraScanner() override;

    bool isAvailable() const override;
    void start() override;
    void stop() override;
    bool torchOn() const override;
    void setTorch(bool on) override;
    bool facesUser() const override;
    void switchCamera() override;

private:
    void open(bool front);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
    bool m_front = false;
    bool m_cameraError = false;
};
