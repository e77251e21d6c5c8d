#include "AppFixtures.h"
#include "TestSupport.h"

#include "inventory/InventoryRouteNames.h"
#include "pos/MobileCameraController.h"
#include "pos/PosRouteNames.h"
#include "ui/Navigator.h"

#include <QSignalSpy>
#include <QTest>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <memory>

// The camera page fed generated barcode pictures through a fake frame source:
// decoded off the UI thread, at most every 250 ms, and the first code read
// closes the page with it, once.
class TestCamera : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

    static QImage picture(ZXing::BarcodeFormat format, const std::string &text, int width, int height)
    {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(20).encode(text, width, height);
        const auto matrix = ZXing::ToMatrix<uint8_t>(bits);
        QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                image.scanLine(y)[x] = matrix.get(x, y);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    static QImage blank()
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    // Opens the camera page the way a caller would, awaiting its result.
    std::shared_ptr<std::optional<QVariant>> open()
    {
        // Some page under it, to come back to.
        Navigator::instance().push(QString::fromLatin1(InventoryRoutes::listingDetail),
                                   QVariantMap{{QStringLiteral("listing_id"), QStringLiteral("x")}});
        auto result = std::make_shared<std::optional<QVariant>>();
        [](std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await Navigator::instance().pushForResult(QString::fromLatin1(PosRoutes::cameraScanner));
        }(result);
        return result;
    }

    MobileCameraController *page() const
    {
        return qobject_cast<MobileCameraController *>(Navigator::instance().currentController());
    }

private slots:
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        env->platform.cameraScanner.available = true;
    }
    void cleanup() { env.reset(); }

    void decodesGeneratedCodes_data()
    {
        QTest::addColumn<QImage>("frame");
        QTest::addColumn<QString>("code");
        QTest::newRow("EAN-13") << picture(ZXing::BarcodeFormat::EAN13, "5012345678900", 400, 200) << "5012345678900";
        QTest::newRow("QR") << picture(ZXing::BarcodeFormat::QRCode, "TV-LISTING-42", 300, 300) << "TV-LISTING-42";
        QTest::newRow("nothing") << blank() << "";
    }
    void decodesGeneratedCodes()
    {
        QFETCH(QImage, frame);
        QFETCH(QString, code);
        QCOMPARE(MobileCameraController::decodeFirst(frame), code);
    }

    void theFirstCodeClosesThePageOnce()
    {
        const auto result = open();
        QTRY_VERIFY(page());
        MobileCameraController *camera = page();
        QVERIFY(env->platform.cameraScanner.running);
        QSignalSpy scanned(camera, &MobileCameraController::codeScanned);

        // A picture without a code is decoded and ignored.
        env->platform.cameraScanner.feed(blank());
        QVERIFY(camera->isDecoding());
        // One frame in flight: the next is only shown.
        env->platform.cameraScanner.feed(picture(ZXing::BarcodeFormat::QRCode, "TOO-SOON", 300, 300));
        QTRY_VERIFY(!camera->isDecoding());
        QCOMPARE(scanned.size(), 0);
        // Within 250 ms of the last decode a frame is not decoded.
        env->clock.advance(249);
        env->platform.cameraScanner.feed(picture(ZXing::BarcodeFormat::QRCode, "TOO-SOON", 300, 300));
        QVERIFY(!camera->isDecoding());

        env->clock.advance(1);
        env->platform.cameraScanner.feed(picture(ZXing::BarcodeFormat::EAN13, "5012345678900", 400, 200));
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value().toString(), QStringLiteral("5012345678900"));
        QCOMPARE(scanned.size(), 1);
        QVERIFY(!env->platform.cameraScanner.running);
    }

    void closingReturnsNothing()
    {
        const auto result = open();
        QTRY_VERIFY(page());
        page()->dismiss();
        QTRY_VERIFY(result->has_value());
        QVERIFY(!result->value().isValid());
    }
};

TRADVALE_TEST_MAIN(TestCamera)
#include "tst_camera.moc"
