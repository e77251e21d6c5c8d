// The wholesale price list of 100 and of 1,000 listings, each with a large
// photo served by a local HTTP server after a fixed delay. Each size runs in
// its own process, so their peak memory is measured apart.
//
// Goals: never more than 6 photo requests at once; time(1,000) / time(100)
// at most 12; the 1,000-item run's peak memory growth at most 3 times the
// 100-item run's.
//
// Prints the figures and the ratios; exits non-zero when a goal is missed.

#include "BenchSupport.h"
#include "FakeBackend.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "finance/WholesalePdfService.h"
#include "finance/WholesalePortalController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int photoDelayMs = 25;
constexpr int atOnceGoal = 6;
constexpr double timeGoal = 12.0;
constexpr double memoryGoal = 3.0;

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int runOne(int count)
{
    FakePlatform platform;
    FakeClock clock;
    FakeBackend server;
    FakeReply photo = FakeReply::raw(bench::cameraPhoto(), 200, "image/jpeg");
    photo.delayMs = photoDelayMs;
    server.on("GET", "/photos/big.jpg", photo);
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "user-1"}}));
    QTemporaryDir dir;
    AppDatabase db(dir.path() + QStringLiteral("/bench.db"));
    Services::put(&db);
    const QDateTime now = QDateTime::currentDateTime();
    const QString origin = server.origin().toString();
    syncAwait(db.batch([&](storage::Batch &batch) {
        for (int i = 0; i < count; ++i) {
            LocalListing row;
            row.id = QStringLiteral("lst-%1").arg(i);
            row.businessId = QStringLiteral("biz-1");
            row.itemType = QStringLiteral("PRODUCT");
            row.pricingModel = QStringLiteral("FIXED");
            row.name = QStringLiteral("Wholesale item %1").arg(i);
            row.model = QStringLiteral("M-%1").arg(i);
            row.sellingPrice = 150000;
            row.wholesalePrice = 120000 + i;
            row.mediaUrls = QStringLiteral(R"(["%1/photos/big.jpg?n=%2"])").arg(origin).arg(i);
            row.createdAt = now;
            row.updatedAt = now;
            batch.insertOrReplace(db.listings(), row);
        }
    }));

    WholesalePortalController hub;
    // Warm the fonts and the image decoders outside the measurement.
    WholesalePdfService::generateWholesalePdfBytes(hub.pdfRequest({}));
    const qint64 before = bench::memoryKb("VmRSS");
    // Resets the peak ("VmHWM") to the present.
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    QElapsedTimer timer;
    timer.start();
    const QList<LocalListing> rows = syncAwait(hub.priceListRows());
    const QList<WholesalePdfItem> items = syncAwait(hub.buildItems(rows), 600000);
    const QByteArray pdf = WholesalePdfService::generateWholesalePdfBytes(hub.pdfRequest(items));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qint64 growth = std::max<qint64>(1, bench::memoryKb("VmHWM") - before);
    int photos = 0;
    for (const WholesalePdfItem &item : items)
        photos += item.image.isNull() ? 0 : 1;
    std::printf("items %d ms %.1f growth_kb %lld at_once %d photos %d pdf_kb %lld\n", count, ms, qlonglong(growth),
                hub.peakPhotoFetches(), photos, qlonglong(pdf.size() / 1024));
    Services::reset();
    return photos == count ? 0 : 1;
}

struct Figures
{
    double ms = 0;
    double growthKb = 0;
    int atOnce = 0;
    bool ok = false;
};

Figures measure(const QString &self, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--items"), QString::number(count)});
    child.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    std::printf("%s", qPrintable(out));
    const auto m = QRegularExpression(QStringLiteral("ms ([\\d.]+) growth_kb (\\d+) at_once (\\d+)")).match(out);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toInt(),
            child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0};
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 2 && arguments.at(1) == QLatin1String("--items"))
        return runOne(arguments.at(2).toInt());

    const Figures small = measure(app.applicationFilePath(), 100);
    const Figures large = measure(app.applicationFilePath(), 1000);
    if (!small.ok || !large.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double timeRatio = large.ms / small.ms;
    const double memoryRatio = large.growthKb / small.growthKb;
    const int atOnce = std::max(small.atOnce, large.atOnce);
    std::printf("photo requests at once: %d (goal at most %d)\n", atOnce, atOnceGoal);
    std::printf("time 1,000 / 100: %.2f (goal at most %.0f)\n", timeRatio, timeGoal);
    std::printf("peak memory growth 1,000 / 100: %.2f (goal at most %.0f)\n", memoryRatio, memoryGoal);
    return atOnce <= atOnceGoal && timeRatio <= timeGoal && memoryRatio <= memoryGoal ? 0 : 1;
}
