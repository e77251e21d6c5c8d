#include "net/Http.h"

#include "core/Clock.h"
#include "core/SignalWait.h"
#include "net/Network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <variant>

namespace {

// The body of a request that changes something, as Qt reads it to send.
//
// Qt's HTTP stack sends a request again by itself when the connection closes
// after the request went out and before any answer (it takes the close for a
// kept-alive connection the server had let go). It rewinds the body first;
// once the request has gone out this body refuses to rewind, so Qt gives up
// with ContentReSendError instead of sending it a second time: the server may
// have acted on the first one. Before that (a connection lost while the body
// was still being written) and for a redirect the server asked for, a rewind
// is allowed, since no server can have acted on the request.
class OnceBody : public QIODevice
{
public:
    // Read in this order: bytes, or a device's bytes from its start.
    using Segment = std::variant<QByteArray, QIODevice *>;

    explicit OnceBody(QList<Segment> segments)
        : m_segments(std::move(segments))
    {
        for (const Segment &segment : std::as_const(m_segments))
            m_size += length(segment);
        // Qt says nothing when a request without a body has gone out, and
        // asks to rewind an empty body only to send the request again.
        m_sealed = m_size == 0;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // The request has gone out whole: no rewind from here on.
    void seal() { m_sealed = true; }
    // A redirect the server asked for sends it anew, elsewhere.
    void unseal() { m_sealed = false; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override
    {
        if (m_sealed && position != pos())
            return false;
        return QIODevice::seek(position);
    }
    bool reset() override { return !m_sealed && QIODevice::reset(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 skip = pos();
        qint64 done = 0;
        for (const Segment &segment : std::as_const(m_segments)) {
            const qint64 size = length(segment);
            if (skip >= size) {
                skip -= size;
                continue;
            }
            const qint64 want = std::min(size - skip, maxSize - done);
            if (const auto *bytes = std::get_if<QByteArray>(&segment)) {
                std::memcpy(data + done, bytes->constData() + skip, size_t(want));
                done += want;
            } else {
                QIODevice *device = std::get<QIODevice *>(segment);
                if (!device->seek(skip))
                    return done > 0 ? done : -1;
                const qint64 read = device->read(data + done, want);
                if (read < 0)
                    return done > 0 ? done : -1;
                done += read;
                if (read < want)
                    return done; // the file shrank: Qt fails the request short of its length
            }
            skip = 0;
            if (done == maxSize)
                break;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static qint64 length(const Segment &segment)
    {
        if (const auto *bytes = std::get_if<QByteArray>(&segment))
            return bytes->size();
        return std::get<QIODevice *>(segment)->size();
    }

    QList<Segment> m_segments;
    qint64 m_size = 0;
    bool m_sealed = false;
};

// Verbs that only read: Qt may send them again on a fresh connection.
bool onlyReads(const QByteArray &verb) { return verb == "GET" || verb == "HEAD" || verb == "OPTIONS"; }

const char *const kMayHaveGoneThrough =
    "the connection closed before an answer came; the request may have gone through";

// A reply is deleted at the next turn of the event loop once its request is
// over, unless its manager took it along first (at exit): never twice.
struct LaterDeleted
{
    QPointer<QNetworkReply> reply;
    ~LaterDeleted()
    {
        if (reply)
            reply->deleteLater();
    }
};

// Why a reply was cut off by us rather than by the network.
enum class Cut { None, Idle, Total, Redirect, Oversized };

struct Watch
{
    QPointer<QNetworkReply> reply;
    HttpOptions options;
    qint64 startedMs = 0;
    qint64 lastProgressMs = 0;
    bool finished = false;
    Cut cut = Cut::None;
    QUrl refusedRedirect;

    qint64 idleDeadline() const { return lastProgressMs + options.idleTimeout.count(); }
    qint64 totalDeadline() const
    {
        return options.totalTimeout ? startedMs + options.totalTimeout->count() : idleDeadline();
    }
    qint64 deadline() const { return std::min(idleDeadline(), totalDeadline()); }
};

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// The time limits of every request in flight, on one alarm of the Clock set
// for the nearest deadline: a request that ends within milliseconds, as
// nearly all do, neither starts nor stops a timer of its own. Progress moves
// a request's idle deadline on; the alarm, ringing at the old one, finds it
// moved and is set again. Once no request is left the alarm goes, at the next
// turn of the event loop (a push sends its next request as the last one
// ends), so nothing is left waiting on the clock.
class Deadlines : public QObject
{
public:
    static Deadlines &instance()
    {
        // Made again should the application object be.
        static QPointer<Deadlines> deadlines;
        if (!deadlines)
            deadlines = new Deadlines(QCoreApplication::instance());
        return *deadlines;
    }

    void add(std::shared_ptr<Watch> watch)
    {
        m_watches.append(std::move(watch));
        arm();
    }

    void remove(const Watch *watch)
    {
        m_watches.removeIf([watch](const std::shared_ptr<Watch> &w) { return w.get() == watch; });
        if (!m_watches.isEmpty() || m_dropPosted)
            return;
        m_dropPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dropPosted = false;
                if (m_watches.isEmpty())
                    delete m_alarm.data();
            },
            Qt::QueuedConnection);
    }

private:
    using QObject::QObject;

    void ring()
    {
        if (m_alarm)
            m_alarm->deleteLater();
        m_alarm = nullptr;
        const qint64 now = Clock::instance().nowMs();
        // A copy: cutting a reply off ends its request, which may start another.
        const QList<std::shared_ptr<Watch>> watches = m_watches;
        for (const std::shared_ptr<Watch> &watch : watches) {
            if (!watch->reply || watch->finished) {
                remove(watch.get());
                continue;
            }
            if (now < watch->deadline() || watch->cut != Cut::None)
                continue;
            if (watch->reply->isRunning()) {
                watch->cut = watch->totalDeadline() <= watch->idleDeadline() && watch->options.totalTimeout ? Cut::Total
                                                                                                            : Cut::Idle;
                watch->reply->abort();
            }
        }
        arm();
    }

    // Sets the alarm for the nearest deadline, unless one rings by then on
    // the clock of the moment (tests change clocks).
    void arm()
    {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const std::shared_ptr<Watch> &watch : std::as_const(m_watches)) {
            if (watch->reply && !watch->finished && watch->cut == Cut::None)
                nearest = std::min(nearest, watch->deadline());
        }
        if (nearest == std::numeric_limits<qint64>::max())
            return;
        Clock &clock = Clock::instance();
        if (m_alarm && m_clock == &clock && m_alarmAt <= nearest)
            return;
        delete m_alarm.data();
        m_clock = &clock;
        m_alarmAt = nearest;
        m_alarm = clock.startAlarm(std::chrono::milliseconds(std::max<qint64>(0, nearest - clock.nowMs())), this);
        connect(m_alarm, &ClockAlarm::rang, this, &Deadlines::ring);
    }

    QList<std::shared_ptr<Watch>> m_watches;
    QPointer<ClockAlarm> m_alarm;
    QPointer<Clock> m_clock;
    qint64 m_alarmAt = 0;
    bool m_dropPosted = false;
};

// A reply's place among the deadlines, for as long as its request waits:
// given up when the request ends, however it ends.
class Watched
{
public:
    explicit Watched(std::shared_ptr<Watch> watch)
        : m_watch(std::move(watch))
    {}
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;
    ~Watched()
    {
        if (m_watch)
            Deadlines::instance().remove(m_watch.get());
    }
    Watch &operator*() const { return *m_watch; }

private:
    std::shared_ptr<Watch> m_watch;
};

// Errors of the connection itself, as opposed to an HTTP status that Qt also
// reports as an error (404, 500, ...): those replies are complete and passed on.
bool isTransportError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    const int code = int(error);
    return code < 200 || error == QNetworkReply::ProtocolFailure;
}

QString seconds(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0, 'g', 6);
}

// Watches a reply from its start: the time limits, the size cap, redirects
// (judged one by one), and once sent, no rewind of a body that goes out once.
Watched watchReply(QNetworkReply *sent, const QUrl &origin, const HttpOptions &options, OnceBody *once)
{
    auto watch = std::make_shared<Watch>();
    watch->reply = sent;
    watch->options = options;
    watch->startedMs = watch->lastProgressMs = Clock::instance().nowMs();

    const auto progressed = [watch] { watch->lastProgressMs = Clock::instance().nowMs(); };
    const auto refuse = [watch, sent](Cut why) {
        if (watch->cut == Cut::None)
            watch->cut = why;
        sent->abort();
    };
    QObject::connect(sent, &QNetworkReply::uploadProgress, sent, progressed);
    QObject::connect(sent, &QNetworkReply::downloadProgress, sent,
                     [progressed, refuse, max = options.maxBodyBytes](qint64 received, qint64) {
                         progressed();
                         if (received > max)
                             refuse(Cut::Oversized);
                     });
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent,
                     [sent, progressed, refuse, max = options.maxBodyBytes] {
                         progressed();
                         // Refused before the body comes when the server announces its size.
                         const QVariant length = sent->header(QNetworkRequest::ContentLengthHeader);
                         if (length.isValid() && length.toLongLong() > max)
                             refuse(Cut::Oversized);
                     });
    if (once)
        QObject::connect(sent, &QNetworkReply::requestSent, once, &OnceBody::seal);
    QObject::connect(sent, &QNetworkReply::redirected, sent, [sent, watch, origin, refuse, once](const QUrl &target) {
        const QUrl resolved = sent->url().resolved(target);
        if (Http::sameOrigin(resolved, origin)) {
            if (once)
                once->unseal();
            Q_EMIT sent->redirectAllowed();
            return;
        }
        watch->refusedRedirect = resolved;
        refuse(Cut::Redirect);
    });
    Deadlines::instance().add(watch);
    return Watched(std::move(watch));
}

// The reply once it has finished: whole, or a NetworkError saying why not.
HttpReply takeReply(QNetworkReply &reply, Watch &watch, const HttpOptions &options)
{
    watch.finished = true;
    switch (watch.cut) {
    case Cut::Idle:
        throw NetworkError(QStringLiteral("the server sent nothing for %1 s").arg(seconds(options.idleTimeout)));
    case Cut::Total:
        throw NetworkError(QStringLiteral("no complete reply within %1 s").arg(seconds(*options.totalTimeout)));
    case Cut::Redirect:
        throw NetworkError(
            QStringLiteral("redirect to another server refused (%1)")
                .arg(watch.refusedRedirect
                         .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                         .toString()));
    case Cut::Oversized:
        throw NetworkError(QStringLiteral("reply larger than %1 bytes refused").arg(options.maxBodyBytes));
    case Cut::None:
        break;
    }

    if (reply.error() == QNetworkReply::ContentReSendError)
        throw NetworkError(QString::fromLatin1(kMayHaveGoneThrough));
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply.error()))
        throw NetworkError(reply.errorString());
    QByteArray body = reply.readAll();
    if (body.size() > options.maxBodyBytes)
        throw NetworkError(QStringLiteral("reply larger than %1 bytes refused").arg(options.maxBodyBytes));
    // A connection closed cleanly before the announced length is not always
    // reported as an error; a decoded (compressed) body has another length.
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !reply.hasRawHeader("Content-Encoding") && length.toLongLong() != body.size())
        throw NetworkError(QStringLiteral("reply cut short: %1 of %2 bytes").arg(body.size()).arg(length.toLongLong()));
    return HttpReply{status.toInt(), std::move(body), Http::parseHttpDate(reply.rawHeader("Date"))};
}

// The one coroutine of an exchange (the push sends a thousand of them): the
// reply watched, awaited and taken. A reply whose manager goes first never
// finishes: the wait then ends with SenderGone.
QCoro::Task<HttpReply> exchange(QNetworkReply *sent, QUrl origin, HttpOptions options, OnceBody *once)
{
    const LaterDeleted reply{sent};
    const Watched watch = watchReply(sent, origin, options, once);
    if (sent->isRunning())
        co_await awaitSignal(sent, &QNetworkReply::finished);
    co_return takeReply(*sent, *watch, options);
}

// A request that could not be sent fails where a sent one would: when awaited.
QCoro::Task<HttpReply> unsent(NetworkError error)
{
    throw error;
    co_return HttpReply{};
}

QNetworkRequest prepared(QNetworkRequest request)
{
    // Redirects are judged one by one in watchReply().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

void checkUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw NetworkError(QStringLiteral("Invalid URL: %1").arg(url.toString()));
}

} // namespace

std::optional<QDateTime> Http::parseHttpDate(const QByteArray &text)
{
    // Read by hand: every reply carries the header, and a locale's date
    // parser costs more than the rest of taking a small reply.
    const QByteArray date = text.trimmed();
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    if (date.size() != 29 || date.mid(3, 2) != ", " || date[7] != ' ' || date[11] != ' ' || date[16] != ' '
        || date[19] != ':' || date[22] != ':' || !date.endsWith(" GMT"))
        return std::nullopt;
    const auto number = [&date](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            if (date[i] < '0' || date[i] > '9')
                return -1;
            value = value * 10 + (date[i] - '0');
        }
        return value;
    };
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QByteArrayView monthName = QByteArrayView(date).sliced(8, 3);
    const auto month =
        std::find_if(std::begin(months), std::end(months), [monthName](const char *name) { return monthName == name; });
    const QDate day(number(12, 4), int(month - std::begin(months)) + 1, number(5, 2));
    const QTime time(number(17, 2), number(20, 2), number(23, 2));
    if (month == std::end(months) || !day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

bool Http::sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower()
        && a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

QCoro::Task<HttpReply> Http::send(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> body,
                                  HttpOptions options)
{
    try {
        checkUrl(request.url());
    } catch (const NetworkError &error) {
        return unsent(error);
    }
    const QNetworkRequest ready = prepared(request);
    if (onlyReads(verb)) {
        QNetworkReply *sent = body ? network().sendCustomRequest(ready, verb, *body)
            : verb == "GET"        ? network().get(ready)
                                   : network().sendCustomRequest(ready, verb);
        return exchange(sent, request.url(), options, nullptr);
    }
    // A body even when there is none to send, so that Qt asks before sending
    // the request again; it says "Content-Length: 0" as before.
    auto *once = new OnceBody({body.value_or(QByteArray())});
    QNetworkReply *sent = network().sendCustomRequest(ready, verb, once);
    once->setParent(sent);
    return exchange(sent, request.url(), options, once);
}

QCoro::Task<HttpReply> Http::sendFormPart(QNetworkRequest request, QByteArray partHeaders,
                                          std::unique_ptr<QIODevice> content, HttpOptions options)
{
    try {
        checkUrl(request.url());
    } catch (const NetworkError &error) {
        return unsent(error);
    }
    QByteArray boundary = "tradvale-";
    for (int i = 0; i < 4; ++i)
        boundary += QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
    auto *once =
        new OnceBody({"--" + boundary + "\r\n" + partHeaders + "\r\n", content.get(), "\r\n--" + boundary + "--\r\n"});
    content.release()->setParent(once);
    QNetworkReply *sent = network().sendCustomRequest(prepared(request), "POST", once);
    once->setParent(sent);
    return exchange(sent, request.url(), options, once);
}

QCoro::Task<HttpReply> Http::get(QUrl url, HttpOptions options)
{
    co_return co_await send(QNetworkRequest(url), QByteArrayLiteral("GET"), std::nullopt, options);
}
