#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QIODevice;
class QNetworkReply;

// One complete HTTP reply: its status and the whole body as the server sent it.
struct HttpReply
{
    int statusCode = 0;
    QByteArray body;
    // The server's clock when it answered (its "Date" header), if it said.
    std::optional<QDateTime> date;
};

// A request that did not end in a complete reply: no connection, a name that
// does not resolve, a malformed URL, an unreadable file to upload, a reply cut
// short or stalled, one too large to take, a redirect to another origin. The
// controller that started the request catches it and shows its own text.
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit NetworkError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// How long a request may go on and how much it may bring back.
struct HttpOptions
{
    // The reply fails when nothing moves (no byte sent or received) for this long.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    // The reply fails when it has not ended this long after it was sent, moving
    // or not: a server that drips a byte now and then must not hold a screen
    // for ever. None: only the idle limit applies (uploads of any length).
    std::optional<std::chrono::milliseconds> totalTimeout = std::chrono::seconds(120);
    // Bodies above this are refused while they arrive, never buffered whole.
    qint64 maxBodyBytes = 4 * 1024 * 1024;
};

// The one way this application sends HTTP. Every request:
// - follows redirects only within its own origin (scheme, host and port): a
//   redirect elsewhere is refused, so headers such as the bearer token never
//   reach another server;
// - fails with NetworkError after the options' time limits, counted on the
//   process Clock so that tests drive virtual time;
// - hands back only complete replies: a reset, an early close or a body short
//   of its Content-Length is a NetworkError, never a body;
// - refuses bodies above the options' size cap.
// An HTTP error status (404, 500, ...) is a reply, not an error: callers judge it.
namespace Http {

inline constexpr qint64 jsonBodyLimit = 4 * 1024 * 1024;
inline constexpr qint64 fileBodyLimit = 32 * 1024 * 1024;

// The verb is sent as is, with the body when one is given (nothing after
// the headers otherwise).
//
// A request that changes something (any verb but GET, HEAD and OPTIONS) goes
// out once. When its connection closes after it went out and before an
// answer, it is not sent again: it fails with a NetworkError saying it may
// have gone through, since the server may have acted on it. A read whose
// connection closes that way is sent again on a fresh connection.
QCoro::Task<HttpReply> send(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> body,
                            HttpOptions options = {});
// A multipart/form-data POST of one part: its header lines as given (each
// ending in CRLF), then the content's bytes, read from its start while the
// request is sent. Goes out once, as send() says.
QCoro::Task<HttpReply> sendFormPart(QNetworkRequest request, QByteArray partHeaders, std::unique_ptr<QIODevice> content,
                                    HttpOptions options = {});
// A plain GET: no headers of ours, no token.
QCoro::Task<HttpReply> get(QUrl url, HttpOptions options = {});

// An HTTP-date as the "Date" header carries it ("Sun, 06 Nov 1994 08:49:37 GMT").
std::optional<QDateTime> parseHttpDate(const QByteArray &text);

// The origin of an address as redirects are judged: scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);

} // namespace Http
