// The wholesale price list of 100, 1,000 and 5,000 listings, each with a
// camera-sized photo (3000 x 2000 JPEG) served by a local HTTP server, on a
// thread of its own, after a fixed delay, written the way the hub writes it:
// the rows read from the local store, the list written into a file. Each size runs in its own process,
// so their memory is measured apart.
//
// Goals:
// - memory: the heap's growth over the run (its peak in use, sampled every
//   few milliseconds, less what it held before) for 5,000 rows at most 1.5
//   times that for 100; the peak resident set's growth is printed beside it;
// - time: at most 1.2 times the network floor of each size, the time the
//   photos take to arrive when never more than 6 are asked for at once and
//   each takes the server's delay (rows / 6 x delay);
// - the window answers: the longest gap between two turns of the UI thread's
//   event loop while the 1,000-row list is made under 50 ms;
// - never more than 6 photo requests at once.
//
// Prints the figures and the ratios; exits non-zero when a goal is missed.
// `--items N` runs one size alone; `--items N --save PATH` also keeps its PDF.

#include "BenchSupport.h"
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Services.h"
#include "finance/WholesalePortalController.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QtHttpServer/QAbstractHttpServer>

#include <malloc.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int photoDelayMs = 25;
constexpr int atOnceGoal = 6;
constexpr double timeGoal = 1.2;
constexpr double memoryGoal = 1.5;
constexpr double gapGoalMs = 50;

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Answers every request with the camera photo after the delay, and keeps no
// record of what it was asked: a server in the same process that logged each
// request would grow with the rows, and its log would count as the list's.
class PhotoServer : public QAbstractHttpServer
{
public:
    explicit PhotoServer(QByteArray photo)
        : m_photo(std::move(photo))
    {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        QTimer::singleShot(photoDelayMs, this, [this, responder, socket = QPointer<QTcpSocket>(socket)] {
            // A connection the client closed meanwhile gets nothing.
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                responder->write(m_photo, "image/jpeg", QHttpServerResponder::StatusCode::Ok);
        });
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    QByteArray m_photo;
};

// The photo server on a thread of its own: its work is not the UI thread's.
class PhotoThread
{
public:
    PhotoThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new PhotoServer(bench::cameraPhoto());
                m_server->listen(QHostAddress::LocalHost, 0);
                m_origin = QStringLiteral("http://127.0.0.1:%1").arg(m_server->servers().first()->serverPort());
            },
            Qt::BlockingQueuedConnection);
    }
    ~PhotoThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString origin() const { return m_origin; }

private:
    QThread m_thread;
    QObject m_context;
    PhotoServer *m_server = nullptr;
    QString m_origin;
};

// savedAs: where to keep a copy of the list written (none: not kept).
int runOne(int count, const QString &savedAs)
{
    FakePlatform platform;
    FakeClock clock;
    PhotoThread server;
    syncAwait(SessionManager::initSharedPrefrence());
    SessionManager::startSession(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-1"}}),
                                 makeLongLivedJwt({{"sub", "user-1"}}));
    QTemporaryDir dir;
    AppDatabase db(dir.path() + QStringLiteral("/bench.db"));
    Services::put(&db);
    const QDateTime now = QDateTime::currentDateTime();
    const QString origin = server.origin();
    syncAwait(db.batch([&](storage::Batch &batch) {
        for (int i = 0; i < count; ++i) {
            LocalListing row;
            row.id = QStringLiteral("lst-%1").arg(i);
            row.businessId = QStringLiteral("biz-1");
            row.itemType = QStringLiteral("PRODUCT");
            row.pricingModel = QStringLiteral("FIXED");
            row.isPublic = true;
            row.approvalStatus = QStringLiteral("APPROVED");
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
    // Warm the fonts, the image decoders and the thread pool outside the
    // measurement.
    {
        WholesalePdfRows some = syncAwait(hub.priceListItems());
        some.items = some.items.mid(0, 12);
        some.photos = some.photos.mid(0, 12);
        QBuffer warm;
        warm.open(QIODevice::ReadWrite);
        syncAwait(hub.writePriceList(some, &warm), 600000);
    }
    malloc_trim(0);
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = bench::memoryKb("VmRSS");
    // Resets the peak ("VmHWM") to the present.
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    // One timer samples the heap and the UI thread's turns together.
    qint64 heapPeak = heapBefore;
    qint64 longestGapNs = 0;
    QElapsedTimer turns;
    turns.start();
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        heapPeak = std::max(heapPeak, heapInUse());
        longestGapNs = std::max(longestGapNs, turns.nsecsElapsed());
        turns.restart();
    });
    sampler.start(4);

    QTemporaryFile file;
    file.open();
    QElapsedTimer timer;
    timer.start();
    turns.restart();
    int pages = syncAwait(hub.writePriceList(syncAwait(hub.priceListItems()), &file), 600000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sampler.stop();
    heapPeak = std::max(heapPeak, heapInUse());
    const qint64 heapGrowth = std::max<qint64>(1, (heapPeak - heapBefore) / 1024);
    const qint64 residentGrowth = std::max<qint64>(1, bench::memoryKb("VmHWM") - residentBefore);
    const double floorMs = std::ceil(count / double(WholesalePortalController::photoFetchesAtOnce)) * photoDelayMs;
    // Longest gap less the sampling interval: the time the loop did not turn.
    const double gapMs = std::max(0.0, double(longestGapNs) / 1e6 - 4);
    std::printf("items %d ms %.1f floor_ms %.1f heap_growth_kb %lld rss_growth_kb %lld gap_ms %.1f at_once %d "
                "held %d pages %d pdf_kb %lld\n",
                count, ms, floorMs, qlonglong(heapGrowth), qlonglong(residentGrowth), gapMs, hub.peakPhotoFetches(),
                hub.peakPhotosHeld(), pages, qlonglong(file.size() / 1024));
    if (!savedAs.isEmpty()) {
        QFile::remove(savedAs);
        file.copy(savedAs);
    }
    Services::reset();
    return pages > 0 ? 0 : 1;
}

struct Figures
{
    double ms = 0;
    double floorMs = 1;
    double heapKb = 1;
    double gapMs = 0;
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
    const auto m = QRegularExpression(QStringLiteral("ms ([\\d.]+) floor_ms ([\\d.]+) heap_growth_kb (\\d+) "
                                                     "rss_growth_kb \\d+ gap_ms ([\\d.]+) at_once (\\d+)"))
                       .match(out);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble(),
            m.captured(5).toInt(),    child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0};
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 2 && arguments.at(1) == QLatin1String("--items"))
        return runOne(arguments.at(2).toInt(), arguments.value(4));

    const Figures small = measure(app.applicationFilePath(), 100);
    const Figures middle = measure(app.applicationFilePath(), 1000);
    const Figures large = measure(app.applicationFilePath(), 5000);
    if (!small.ok || !middle.ok || !large.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double memoryRatio = large.heapKb / small.heapKb;
    const double worstTime = std::max({small.ms / small.floorMs, middle.ms / middle.floorMs, large.ms / large.floorMs});
    const int atOnce = std::max({small.atOnce, middle.atOnce, large.atOnce});
    std::printf("photo requests at once: %d (goal at most %d)\n", atOnce, atOnceGoal);
    std::printf("time / network floor: 100 %.2f, 1,000 %.2f, 5,000 %.2f (goal at most %.1f)\n",
                small.ms / small.floorMs, middle.ms / middle.floorMs, large.ms / large.floorMs, timeGoal);
    std::printf("heap growth 5,000 / 100: %.2f (goal at most %.1f)\n", memoryRatio, memoryGoal);
    std::printf("longest UI-thread gap, 1,000 rows: %.1f ms (goal under %.0f)\n", middle.gapMs, gapGoalMs);
    return atOnce <= atOnceGoal && worstTime <= timeGoal && memoryRatio <= memoryGoal && middle.gapMs < gapGoalMs ? 0
                                                                                                                  : 1;
}
