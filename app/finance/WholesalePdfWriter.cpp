#include "finance/WholesalePdfWriter.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Decoding a camera-sized JPEG takes milliseconds even scaled: it runs on the
// thread pool, so the window keeps answering and several decode at once.
QCoro::Task<QImage> decodeAway(QByteArray encoded)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> decoded = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, encoded = std::move(encoded)] {
        promise->addResult(WholesalePdfService::decodePhoto(encoded));
        promise->finish();
    });
    co_return co_await decoded;
}

// The photos of a price list, fetched in row order a little ahead of the row
// being painted: never more than a few requests at once, a slow or dead
// address holding one of them (until its time-out) while the others go on,
// and nothing fetched beyond the rows the painter allows. A photo gives its
// request's place to the next one as soon as it has arrived, and is decoded
// while that one downloads. Shared with the fetches it starts, so a fetch
// that ends after the painter has stopped still finds it.
class PhotoStream : public std::enable_shared_from_this<PhotoStream>
{
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QString)>;

    PhotoStream(QStringList addresses, int atOnce, Fetch fetch)
        : m_addresses(std::move(addresses))
        , m_atOnce(atOnce)
        , m_fetch(std::move(fetch))
    {}

    // Lets the fetches run up to (not including) this row.
    void allowUpTo(qsizetype end)
    {
        m_allowed = std::max(m_allowed, std::min(end, m_addresses.size()));
        startMore();
    }

    // The photos held now: arrived and not taken, being decoded, or on
    // their way.
    int held() const { return int(m_ready.size()) + m_running + m_decoding; }

    // Awaits the photo of a row the painter has allowed, and takes it. A row
    // past the addresses gives a null photo.
    struct Take
    {
        PhotoStream &stream;
        qsizetype row;
        bool await_ready() const { return row >= stream.m_addresses.size() || stream.m_ready.contains(row); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            stream.m_waiting = waiting;
            stream.m_wanted = row;
        }
        QImage await_resume() { return stream.m_ready.take(row); }
    };
    static QCoro::Task<QImage> take(std::shared_ptr<PhotoStream> stream, qsizetype row)
    {
        co_return co_await Take{*stream, row};
    }

private:
    void startMore()
    {
        // A fetch that ends at once (no address) calls back in here: the
        // loop below goes on for it rather than the stack growing by a row.
        if (m_starting)
            return;
        m_starting = true;
        // As many photos again may wait for their decoding, no more: a
        // machine that decodes slower than the network brings them holds a
        // few encoded photos, not a page of them.
        while (m_running < m_atOnce && m_running + m_decoding < 2 * m_atOnce && m_next < m_allowed) {
            ++m_running;
            const qsizetype row = m_next++;
            // The address is not needed again.
            run(shared_from_this(), row, std::exchange(m_addresses[row], QString()));
        }
        m_starting = false;
    }

    static QCoro::Task<> run(std::shared_ptr<PhotoStream> self, qsizetype row, QString address)
    {
        QByteArray encoded = co_await self->m_fetch(std::move(address));
        --self->m_running;
        ++self->m_decoding;
        self->startMore();
        QImage image = encoded.isEmpty() ? QImage() : co_await decodeAway(std::move(encoded));
        --self->m_decoding;
        self->m_ready.insert(row, image);
        self->startMore();
        if (self->m_waiting && self->m_wanted == row)
            std::exchange(self->m_waiting, {}).resume();
    }

    QStringList m_addresses;
    int m_atOnce;
    Fetch m_fetch;
    QHash<qsizetype, QImage> m_ready;
    qsizetype m_next = 0;
    qsizetype m_allowed = 0;
    int m_running = 0;
    int m_decoding = 0;
    bool m_starting = false;
    std::coroutine_handle<> m_waiting;
    qsizetype m_wanted = -1;
};

// One list's pages on a thread of their own: laid out, painted a row at a
// time and ended there, one job at a time in the order given. The first
// failure is kept: the jobs after it do nothing, and the next step awaited
// raises it. Going away waits for the job at hand (the rows still queued are
// not painted), and lets the pages (and the PDF writer in them) go on their
// thread: nothing is left writing to a device its owner is about to close.
class PagePainter
{
public:
    PagePainter()
    {
        m_thread.setMaxThreadCount(1);
        m_thread.setExpiryTimeout(-1);
    }
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;
    ~PagePainter()
    {
        m_stopped.store(true);
        m_thread.start([this] { m_pages.reset(); });
        m_thread.waitForDone();
    }

    // Measures every row and lays the pages out.
    QCoro::Task<> open(WholesalePdfRequest request, QIODevice *out)
    {
        co_await run(
            [this, request = std::move(request), out] { m_pages = std::make_unique<WholesalePdfPages>(request, out); });
    }
    // The layout, once open() has ended (it does not change after).
    const WholesalePdfPages &pages() const { return *m_pages; }

    // Queues the next row with its photo.
    void paintRow(QImage photo)
    {
        m_queued.fetch_add(1);
        m_thread.start([this, photo = std::move(photo)] {
            if (!m_failure && !m_stopped.load()) {
                try {
                    m_pages->paintRow(photo);
                } catch (...) {
                    m_failure = std::current_exception();
                }
            }
            m_queued.fetch_sub(1);
        });
    }
    // Rows queued and not painted yet.
    int queued() const { return m_queued.load(); }

    // Ends when every row queued so far is painted.
    QCoro::Task<> painted()
    {
        co_await run([] {});
    }
    // Paints what is left and ends the document.
    QCoro::Task<> finish()
    {
        co_await run([this] { m_pages->finish(); });
    }

private:
    QCoro::Task<> run(std::function<void()> job)
    {
        auto promise = std::make_shared<QPromise<std::exception_ptr>>();
        QFuture<std::exception_ptr> done = promise->future();
        promise->start();
        m_thread.start([this, promise, job = std::move(job)] {
            if (!m_failure && !m_stopped.load()) {
                try {
                    job();
                } catch (...) {
                    m_failure = std::current_exception();
                }
            }
            promise->addResult(m_failure);
            promise->finish();
        });
        if (const std::exception_ptr failure = co_await done)
            std::rethrow_exception(failure);
    }

    QThreadPool m_thread;
    // Made, used and let go on m_thread only.
    std::unique_ptr<WholesalePdfPages> m_pages;
    std::exception_ptr m_failure;
    std::atomic<int> m_queued = 0;
    std::atomic<bool> m_stopped = false;
};

} // namespace

QCoro::Task<int> WholesalePdfWriter::write(WholesalePdfRequest request, WholesalePdfPhotos photos, QIODevice *out,
                                           std::function<bool()> wanted, std::function<void(int)> held)
{
    const auto goOn = [&wanted] {
        if (wanted && !wanted())
            throw std::runtime_error("the price list was stopped");
    };
    // Registered here, on the window's thread, before the painter's thread
    // lays out a line.
    WholesalePdfService::loadFaces();
    const int atOnce = std::max(1, photos.atOnce);
    if (!photos.fetch)
        photos.addresses.clear();
    auto stream = std::make_shared<PhotoStream>(std::move(photos.addresses), atOnce, std::move(photos.fetch));
    PagePainter painter;
    // The first photos are on their way while the rows are measured.
    stream->allowUpTo(2 * atOnce);
    co_await painter.open(std::move(request), out);
    goOn();
    const WholesalePdfPages &pages = painter.pages();
    const int pageCount = pages.pageCount();
    // Before a page's rows are handed over, the page before the last one is
    // on paper: the rows waiting for the painter are about a page's at most.
    std::optional<QCoro::Task<>> pageBefore;
    for (int page = 0; page < pageCount; ++page) {
        // The photos of the page after this one are on their way too.
        stream->allowUpTo(pages.endRow(std::min(page + 1, pageCount - 1)));
        if (pageBefore) {
            co_await std::move(*pageBefore);
            goOn();
        }
        for (int row = pages.firstRow(page); row < pages.endRow(page); ++row) {
            QImage photo = co_await PhotoStream::take(stream, row);
            goOn();
            painter.paintRow(std::move(photo));
            if (held)
                held(stream->held() + painter.queued());
        }
        pageBefore.emplace(painter.painted());
    }
    if (pageBefore)
        co_await std::move(*pageBefore);
    co_await painter.finish();
    goOn();
    co_return pageCount;
}
