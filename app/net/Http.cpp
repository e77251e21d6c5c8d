#include "net/Http.h"

#include "core/Clock.h"
#include "net/Network.h"

#include <QHttpMultiPart>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <algorithm>
#include <memory>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Why a reply was cut off by us rather than by the network.
enum class Cut { None, Idle, Total, Redirect, Oversized };

struct Watch
{
    qint64 startedMs = 0;
    qint64 lastProgressMs = 0;
    bool finished = false;
    Cut cut = Cut::None;
    QUrl refusedRedirect;
};

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// Arms an alarm on the Clock for the reply's nearest deadline; when it rings,
// the reply is cut off, or the alarm set again because progress has moved the
// idle deadline on. The alarm belongs to the reply: once the reply is done
// with, nothing of its watch is left waiting.
void watchTime(QNetworkReply *reply, const std::shared_ptr<Watch> &watch, const HttpOptions &options)
{
    if (watch->finished)
        return;
    Clock &clock = Clock::instance();
    const qint64 now = clock.nowMs();
    const qint64 idleDeadline = watch->lastProgressMs + options.idleTimeout.count();
    const qint64 totalDeadline = options.totalTimeout ? watch->startedMs + options.totalTimeout->count() : idleDeadline;
    const qint64 deadline = std::min(idleDeadline, totalDeadline);
    if (now >= deadline) {
        if (reply->isRunning()) {
            watch->cut = totalDeadline <= idleDeadline && options.totalTimeout ? Cut::Total : Cut::Idle;
            reply->abort();
        }
        return;
    }
    ClockAlarm *alarm = clock.startAlarm(std::chrono::milliseconds(deadline - now), reply);
    QObject::connect(alarm, &ClockAlarm::rang, reply, [reply, alarm, watch, options] {
        alarm->deleteLater();
        watchTime(reply, watch, options);
    });
}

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

QCoro::Task<HttpReply> awaitComplete(QNetworkReply *sent, QUrl origin, HttpOptions options)
{
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);
    auto watch = std::make_shared<Watch>();
    watch->startedMs = watch->lastProgressMs = Clock::instance().nowMs();

    const auto progressed = [watch] { watch->lastProgressMs = Clock::instance().nowMs(); };
    const auto refuse = [watch, sent](Cut why) {
        if (watch->cut == Cut::None)
            watch->cut = why;
        sent->abort();
    };
    QObject::connect(sent, &QNetworkReply::uploadProgress, sent, progressed);
    QObject::connect(sent, &QNetworkReply::downloadProgress, sent,
                     [progressed, refuse, options](qint64 received, qint64) {
                         progressed();
                         if (received > options.maxBodyBytes)
                             refuse(Cut::Oversized);
                     });
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, [sent, progressed, refuse, options] {
        progressed();
        // Refused before the body comes when the server announces its size.
        const QVariant length = sent->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > options.maxBodyBytes)
            refuse(Cut::Oversized);
    });
    QObject::connect(sent, &QNetworkReply::redirected, sent, [sent, watch, origin, refuse](const QUrl &target) {
        const QUrl resolved = sent->url().resolved(target);
        if (Http::sameOrigin(resolved, origin)) {
            Q_EMIT sent->redirectAllowed();
            return;
        }
        watch->refusedRedirect = resolved;
        refuse(Cut::Redirect);
    });
    watchTime(sent, watch, options);

    if (sent->isRunning())
        co_await sent;
    watch->finished = true;

    switch (watch->cut) {
    case Cut::Idle:
        throw NetworkError(QStringLiteral("the server sent nothing for %1 s").arg(seconds(options.idleTimeout)));
    case Cut::Total:
        throw NetworkError(QStringLiteral("no complete reply within %1 s").arg(seconds(*options.totalTimeout)));
    case Cut::Redirect:
        throw NetworkError(QStringLiteral("redirect to another server refused (%1)")
                               .arg(watch->refusedRedirect.adjusted(QUrl::RemovePath | QUrl::RemoveQuery
                                                                    | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                        .toString()));
    case Cut::Oversized:
        throw NetworkError(QStringLiteral("reply larger than %1 bytes refused").arg(options.maxBodyBytes));
    case Cut::None:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw NetworkError(reply->errorString());
    QByteArray body = reply->readAll();
    if (body.size() > options.maxBodyBytes)
        throw NetworkError(QStringLiteral("reply larger than %1 bytes refused").arg(options.maxBodyBytes));
    // A connection closed cleanly before the announced length is not always
    // reported as an error; a decoded (compressed) body has another length.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && length.toLongLong() != body.size())
        throw NetworkError(QStringLiteral("reply cut short: %1 of %2 bytes").arg(body.size()).arg(length.toLongLong()));
    co_return HttpReply{status.toInt(), std::move(body), Http::parseHttpDate(reply->rawHeader("Date"))};
}

QNetworkRequest prepared(QNetworkRequest request)
{
    // Redirects are judged one by one in awaitComplete().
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
    QString date = QString::fromLatin1(text).trimmed();
    if (!date.endsWith(QLatin1String(" GMT")))
        return std::nullopt;
    date.chop(4);
    QDateTime parsed = QLocale::c().toDateTime(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeSpec(Qt::UTC);
    return parsed;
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
    checkUrl(request.url());
    const QNetworkRequest ready = prepared(request);
    QNetworkReply *reply = verb == "GET" && !body ? network().get(ready)
                                                  : network().sendCustomRequest(ready, verb, body.value_or(QByteArray()));
    co_return co_await awaitComplete(reply, request.url(), options);
}

QCoro::Task<HttpReply> Http::sendForm(QNetworkRequest request, QHttpMultiPart *form, HttpOptions options)
{
    std::unique_ptr<QHttpMultiPart> owned(form);
    checkUrl(request.url());
    QNetworkReply *reply = network().post(prepared(request), owned.get());
    owned.release()->setParent(reply);
    co_return co_await awaitComplete(reply, request.url(), options);
}

QCoro::Task<HttpReply> Http::get(QUrl url, HttpOptions options)
{
    co_return co_await send(QNetworkRequest(url), QByteArrayLiteral("GET"), std::nullopt, options);
}
