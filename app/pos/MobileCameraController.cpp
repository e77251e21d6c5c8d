/*
 * Passes camera frames to a pool thread for decoding and pops the page with the first text found.
 * Each result returns as a queued call on the application object, so the worker touches none of
 * the controller's fields. m_done is the latch that ends the page: closing, dismissing and a found
 * code set it, and later frames and results are then ignored. A separate painted item redraws
 * whenever a new frame is stored.
 */
#include "pos/MobileCameraController.h"

#include "core/Clock.h"
#include "platform/CameraScanner.h"
#include "platform/Platform.h"
#include "ui/Navigator.h"

#include <QPainter>
#include <QThreadPool>

#include <ZXing/ReadBarcode.h>

MobileCameraController::MobileCameraController(QObject *parent)
    : Controller(parent)
{
}

MobileCameraController::~MobileCameraController()
{
    // Covers a controller destroyed without close(). The pointer is a QPointer, so it reads null
    // if the camera object has gone first.
    if (m_camera)
        m_camera->stop();
}

void MobileCameraController::init()
{
    m_camera = Platform::find<CameraScanner>();
    if (!m_camera) {
        m_error = QStringLiteral("No camera detected");
        Q_EMIT stateChanged();
        return;
    }
    connect(m_camera, &CameraScanner::frameReady, this, &MobileCameraController::onFrame);
    connect(m_camera, &CameraScanner::stateChanged, this, &MobileCameraController::stateChanged);
    connect(m_camera, &CameraScanner::failed, this, [this](const QString &message) {
        m_error = message;
        Q_EMIT stateChanged();
    });
    m_camera->start();
}

void MobileCameraController::close()
{
    // Frames may still come while the page leaves: none of them counts.
    m_done = true;
    if (m_camera) {
        disconnect(m_camera, nullptr, this, nullptr);
        m_camera->stop();
    }
}

bool MobileCameraController::isAvailable() const
{
    // An error text is not cleared again once set, so after a failure this stays false for the
    // life of the controller.
    return m_camera && m_camera->isAvailable() && m_error.isEmpty();
}

bool MobileCameraController::torchOn() const
{
    return m_camera && m_camera->torchOn();
}

bool MobileCameraController::facesUser() const
{
    return m_camera && m_camera->facesUser();
}

void MobileCameraController::toggleTorch()
{
    if (m_camera)
        m_camera->setTorch(!m_camera->torchOn());
}

void MobileCameraController::switchCamera()
{
    if (m_camera)
        m_camera->switchCamera();
}

void MobileCameraController::dismiss()
{
    if (m_done)
        return;
    // Set before the pop, so a second tap or a decode still under way cannot pop another page.
    m_done = true;
    Navigator::instance().pop();
}

QString MobileCameraController::decodeFirst(const QImage &frame)
{
    if (frame.isNull())
        return {};
    // The view below only points into this image's pixels, so the image must live until
    // ReadBarcodes() returns. The stride is passed because lines may be padded: a gray image 641
    // pixels wide normally takes 644 bytes a line.
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    if (results.empty())
        return {};
    return QString::fromStdString(results.front().text());
}

void MobileCameraController::onFrame(const QImage &frame)
{
    if (m_done)
        return;
    // Stored before the decode check, so the preview also moves on frames that are not decoded.
    m_lastFrame = frame;
    Q_EMIT frameChanged();
    const qint64 now = Clock::instance().nowMs();
    // The gap runs from start to start: after a decode begun at 1000 ms, a frame at 1200 is
    // skipped and one at 1250 may go if the worker is done. The initial -1 lets the first frame
    // through at once.
    if (m_inFlight || (m_lastDecodeMs >= 0 && now - m_lastDecodeMs < decodeGapMs))
        return;
    m_inFlight = true;
    m_lastDecodeMs = now;
    QThreadPool::globalInstance()->start([self = QPointer<MobileCameraController>(this), frame] {
        const QString code = decodeFirst(frame);
        QMetaObject::invokeMethod(
                qApp, [self, code] {
                    // Checked here and not in the worker, where the controller could be destroyed
                    // between the check and the call.
                    if (self)
                        self->onDecoded(code);
                },
                Qt::QueuedConnection);
    });
}

void MobileCameraController::onDecoded(const QString &code)
{
    // Cleared before any return, since a frame without a code must still let the next decode
    // start.
    m_inFlight = false;
    if (m_done || code.isEmpty())
        return;
    m_done = true;
    Q_EMIT codeScanned(code);
    Navigator::instance().pop(code);
}

CameraFrameView::CameraFrameView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void CameraFrameView::setSource(MobileCameraController *source)
{
    if (m_source == source)
        return;
    disconnect(m_frames);
    m_source = source;
    if (m_source)
        m_frames = connect(m_source, &MobileCameraController::frameChanged, this, [this] { update(); });
    Q_EMIT sourceChanged();
    update();
}

void CameraFrameView::paint(QPainter *painter)
{
    if (!m_source || m_source->lastFrame().isNull())
        return;
    const QImage &frame = m_source->lastFrame();
    // Cover the item: scale to the larger ratio and crop the rest.
    const QSizeF target = size();
    // A 1280x720 frame in a 400x800 item has ratios 0.31 and 1.11; the larger gives about
    // 1422x800, drawn from x = -511 so that both sides are cropped equally.
    const qreal scale = std::max(target.width() / frame.width(), target.height() / frame.height());
    const QSizeF drawn(frame.width() * scale, frame.height() * scale);
    painter->drawImage(QRectF(QPointF((target.width() - drawn.width()) / 2, (target.height() - drawn.height()) / 2), drawn),
                       frame);
}
