/*
 * Delivers camera pictures as QImage signals. The capture session joins the current camera to one
 * video sink, whose frames are converted and emitted as frameReady. The camera itself is made by
 * open, either on the first start or on a switch, while session and sink last as long as the
 * object. m_front records which side is in use and decides what the next switch asks for.
 */
#include "QtCameraScanner.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

QtCameraScanner::QtCameraScanner()
    : m_session(std::make_unique<QMediaCaptureSession>())
    , m_sink(std::make_unique<QVideoSink>())
{
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // A frame that cannot be converted gives a null image and is dropped.
        const QImage picture = frame.toImage();
        if (!picture.isNull())
            Q_EMIT frameReady(picture);
    });
}

QtCameraScanner::~QtCameraScanner() = default;

bool QtCameraScanner::isAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty() && !m_cameraError;
}

void QtCameraScanner::open(bool front)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        Q_EMIT failed(QStringLiteral("No camera detected"));
        return;
    }
    // The first device serves when no side matches. A webcam with an unspecified position counts
    // as not front: open(false) matches it, and open(true) falls back to it if it is the only one.
    QCameraDevice chosen = inputs.constFirst();
    for (const QCameraDevice &device : inputs) {
        if ((device.position() == QCameraDevice::FrontFace) == front) {
            chosen = device;
            break;
        }
    }
    // Taken from the device and not from the request, so after such a fallback m_front is false
    // although front was true.
    m_front = chosen.position() == QCameraDevice::FrontFace;
    m_camera = std::make_unique<QCamera>(chosen);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error == QCamera::NoError)
            return;
        // Stays set from here on, so isAvailable then returns false even while a video input is
        // listed.
        m_cameraError = true;
        Q_EMIT failed(text);
    });
    m_session->setCamera(m_camera.get());
    m_camera->start();
    Q_EMIT stateChanged();
}

void QtCameraScanner::start()
{
    // After a stop the same camera is started again; only the first start has to choose a device.
    if (!m_camera)
        open(m_front);
    else
        m_camera->start();
}

void QtCameraScanner::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool QtCameraScanner::torchOn() const
{
    return m_camera && m_camera->torchMode() == QCamera::TorchOn;
}

void QtCameraScanner::setTorch(bool on)
{
    // Without a running camera that supports the torch, the request is dropped and no stateChanged
    // is sent.
    if (!m_camera || !m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn))
        return;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    Q_EMIT stateChanged();
}

bool QtCameraScanner::facesUser() const
{
    return m_front;
}

void QtCameraScanner::switchCamera()
{
    // The session lets go of the camera before it is destroyed. m_front still names the old side
    // when open is called with its opposite.
    m_session->setCamera(nullptr);
    m_camera.reset();
    open(!m_front);
}
