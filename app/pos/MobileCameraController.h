#pragma once

#include "ui/Controller.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class CameraScanner;

// The camera page: frames from the camera facility are decoded off the UI
// thread, one at a time and at most every 250 ms; the first frame whose first
// barcode has text closes the page with that text, once.
class MobileCameraController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through its route")
    Q_PROPERTY(bool available READ isAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY stateChanged)
    Q_PROPERTY(bool facesUser READ facesUser NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit MobileCameraController(QObject *parent = nullptr);
    ~MobileCameraController() override;

    void init() override;
    void close() override;

    // The first barcode's text in the picture, empty when there is none.
    static QString decodeFirst(const QImage &frame);

    // The smallest time between two decodes.
    static constexpr qint64 decodeGapMs = 250;

    bool isAvailable() const;
    bool torchOn() const;
    bool facesUser() const;
    QString errorText() const { return m_error; }
    const QImage &lastFrame() const { return m_lastFrame; }
    bool isDecoding() const { return m_inFlight; }

    Q_INVOKABLE void toggleTorch();
    Q_INVOKABLE void switchCamera();
    // The close button: the page leaves without a code.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void stateChanged();
    void frameChanged();
    // The page's result; the navigator pops with it.
    void codeScanned(const QString &code);

private:
    void onFrame(const QImage &frame);
    void onDecoded(const QString &code);

    QPointer<CameraScanner> m_camera;
    QImage m_lastFrame;
    QString m_error;
    bool m_inFlight = false;
    bool m_done = false;
    qint64 m_lastDecodeMs = -1;
};

// Draws the controller's last frame, cropped to cover the item.
class CameraFrameView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MobileCameraController *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit CameraFrameView(QQuickItem *parent = nullptr);

    MobileCameraController *source() const { return m_source; }
    void setSource(MobileCameraController *source);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    QPointer<MobileCameraController> m_source;
    QMetaObject::Connection m_frames;
};
