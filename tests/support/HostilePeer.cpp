/*
 * Acts out scripted faults over raw loopback sockets, one request to a connection. The static
 * builders fill in a Behaviour, on() files it under a path, and accept() gathers bytes until a
 * request is whole, records it and hands it to serve(), which looks the path up and plays the
 * mode. The slower modes go on after serve() has returned, driven by timers and socket signals, so
 * they need a running event loop and must cope with a socket that has gone in the meantime.
 */
#include "HostilePeer.h"

#include "net/AppConfig.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

// What the readyRead handler keeps between calls. The handler holds it by shared_ptr, so it lives
// as long as that signal connection does.
struct HostilePeer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    // Set once a whole request has been taken; whatever the client sends after that is ignored.
    bool served = false;
};

namespace {

// Ends with the blank line that closes the header block, so callers write the body straight after
// it.
QByteArray head(int status, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Hostile\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text + "Connection: close\r\n\r\n";
}

// A close that the client sees as a reset (RST), not as an end (FIN).
void resetConnection(QTcpSocket *socket)
{
    // Linger switched on with a time of zero makes the close drop unsent data and send RST. It has
    // to be set while the descriptor is still open, hence before abort().
    const linger hard{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // Closes at once; disconnectFromHost() would first wait for pending writes.
    socket->abort();
}

} // namespace

HostilePeer::Behaviour HostilePeer::reply(int status, const QByteArray &body, const QByteArray &contentType)
{
    Behaviour b;
    b.status = status;
    b.body = body;
    b.contentType = contentType;
    return b;
}

HostilePeer::Behaviour HostilePeer::drip(const QByteArray &body, int intervalMs)
{
    Behaviour b = reply(200, body);
    b.mode = Mode::Drip;
    b.intervalMs = intervalMs;
    return b;
}

HostilePeer::Behaviour HostilePeer::dripForever(int intervalMs)
{
    Behaviour b;
    b.mode = Mode::DripForever;
    b.intervalMs = intervalMs;
    return b;
}

HostilePeer::Behaviour HostilePeer::stall(const QByteArray &body)
{
    Behaviour b = reply(200, body);
    b.mode = Mode::Stall;
    return b;
}

HostilePeer::Behaviour HostilePeer::resetMidBody(const QByteArray &body)
{
    Behaviour b = reply(200, body);
    b.mode = Mode::ResetMidBody;
    return b;
}

HostilePeer::Behaviour HostilePeer::earlyClose(const QByteArray &body)
{
    Behaviour b = reply(200, body);
    b.mode = Mode::EarlyClose;
    return b;
}

HostilePeer::Behaviour HostilePeer::redirect(const QUrl &location, int status)
{
    Behaviour b;
    b.mode = Mode::Redirect;
    b.status = status;
    b.location = location;
    return b;
}

HostilePeer::Behaviour HostilePeer::oversized(qint64 totalBytes, bool announced)
{
    Behaviour b;
    b.mode = Mode::Oversized;
    b.totalBytes = totalBytes;
    b.announced = announced;
    return b;
}

HostilePeer::Behaviour HostilePeer::hangUp(int times, int status, const QByteArray &body)
{
    Behaviour b = reply(status, body);
    b.mode = Mode::HangUp;
    b.hangUps = times;
    return b;
}

HostilePeer::HostilePeer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port, which origin() reads back from the server.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &HostilePeer::accept);
}

HostilePeer::~HostilePeer() = default;

QUrl HostilePeer::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QUrl HostilePeer::baseUrl() const
{
    return QUrl(origin().toString() + QStringLiteral("/api"));
}

void HostilePeer::useAsAppBackend() const
{
    qputenv("TRADVALE_API_URL", baseUrl().toString().toUtf8());
    AppConfig::reload();
}

void HostilePeer::on(const QString &path, const Behaviour &behaviour)
{
    // Replaces an earlier behaviour for the same path. The key has neither "/api" nor a query,
    // because serve() looks up the path in that form.
    m_routes.insert(path.toUtf8(), behaviour);
}

void HostilePeer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Moves ownership from the server to the peer, which deletes the sockets still open when
        // it goes.
        socket->setParent(this);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            QTcpSocket *socket = connection->socket;
            if (!socket || connection->served)
                return;
            // A request may arrive in several pieces, so nothing is parsed before the blank line
            // that ends the headers is in the buffer.
            connection->buffer += socket->readAll();
            const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            // Splitting at the line feed leaves a carriage return on the lines; the trimmed()
            // calls below take it off.
            const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
            // "GET /api/items?page=2 HTTP/1.1" gives the method "GET" and, once the prefix is cut,
            // the path "/items?page=2". value() yields an empty string where a part is absent.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            if (request.path.startsWith("/api"))
                request.path = request.path.mid(4);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // An absent Content-Length counts as 0 and the request is complete at the blank line.
            // With end at 120, a buffer of 150 bytes holds 26 of the body; a length of 40 waits
            // for 14 more.
            const qint64 length = request.header("content-length").toLongLong();
            if (connection->buffer.size() - (end + 4) < length)
                return; // the body is still on its way
            connection->served = true;
            // Recorded before the answer, so requests() also shows those that are hung up on. The
            // body is waited for but not kept.
            m_requests.append(request);
            serve(connection.get(), request);
        });
    }
}

void HostilePeer::serve(Connection *connection, const Request &request)
{
    QTcpSocket *socket = connection->socket;
    // Drops the query for the lookup only; the recorded request keeps it.
    const QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
    // A copy, so a later on() for the path does not alter an answer already under way.
    const Behaviour b = m_routes.value(path, reply(404, R"({"status":"error","message":"not found"})"));
    const QByteArray type = b.contentType;
    QPointer<QTcpSocket> guarded(socket);

    switch (b.mode) {
    case Mode::HangUp:
        // With hangUps at 2, the first two requests see 0 and 1 and are closed; the third sees 2
        // and gets the reply. The count belongs to the path and is not reset by on().
        if (m_hungUp[path]++ < b.hangUps) {
            socket->disconnectFromHost();
            return;
        }
        [[fallthrough]];
    case Mode::Reply:
        socket->write(head(b.status, {{"Content-Type", type}, {"Content-Length", QByteArray::number(b.body.size())}}));
        socket->write(b.body);
        m_bodyBytesWritten += b.body.size();
        // Closes only after the pending bytes have been sent.
        socket->disconnectFromHost();
        return;
    case Mode::Redirect:
        socket->write(head(b.status, {{"Location", b.location.toEncoded()}, {"Content-Length", "0"}}));
        socket->disconnectFromHost();
        return;
    case Mode::Stall:
        // Announces 100 bytes more than will come: a body of 20 is declared as 120, so the client
        // goes on waiting on an open connection.
        socket->write(head(b.status, {{"Content-Type", type}, {"Content-Length", QByteArray::number(b.body.size() + 100)}}));
        socket->write(b.body);
        m_bodyBytesWritten += b.body.size();
        return; // and never another byte
    case Mode::ResetMidBody:
    case Mode::EarlyClose: {
        // Announces the full size though only half follows; that gap is what makes the body
        // incomplete. A body of 5 bytes declares 5 and sends 2.
        socket->write(head(b.status, {{"Content-Type", type}, {"Content-Length", QByteArray::number(b.body.size())}}));
        const QByteArray half = b.body.left(b.body.size() / 2);
        socket->write(half);
        m_bodyBytesWritten += half.size();
        // Pushes the first half out of Qt's buffer now, since the abort() of a reset would discard
        // it there.
        socket->flush();
        // A moment for the client to read the first half before the cut.
        const bool reset = b.mode == Mode::ResetMidBody;
        QTimer::singleShot(50, this, [guarded, reset] {
            if (!guarded)
                return;
            if (reset)
                resetConnection(guarded);
            else
                guarded->disconnectFromHost();
        });
        return;
    }
    case Mode::Drip:
    case Mode::DripForever: {
        const bool endless = b.mode == Mode::DripForever;
        // At the default 20 ms a byte, a million bytes would take 20,000 seconds, over five hours.
        const qint64 announced = endless ? 1'000'000 : b.body.size();
        socket->write(head(b.status, {{"Content-Type", type}, {"Content-Length", QByteArray::number(announced)}}));
        // Owned by the socket, so the dripping ends when the socket is deleted.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, socket, [this, guarded, timer, sent, body = b.body, endless] {
            if (!guarded)
                return;
            // The close comes one tick after the last byte: a body of 3 is written on ticks 1 to 3
            // and closed on tick 4.
            if (!endless && *sent >= body.size()) {
                timer->stop();
                guarded->disconnectFromHost();
                return;
            }
            guarded->write(endless ? QByteArray(" ") : body.mid(*sent, 1));
            ++*sent;
            ++m_bodyBytesWritten;
        });
        timer->start(b.intervalMs);
        return;
    }
    case Mode::Oversized: {
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", type}};
        // Without the length, the close alone tells the client where the body ends.
        if (b.announced)
            headers.append({"Content-Length", QByteArray::number(b.totalBytes)});
        socket->write(head(b.status, headers));
        auto left = std::make_shared<qint64>(b.totalBytes);
        // Written as the client takes it, never queued whole here either.
        auto pump = [this, guarded, left] {
            static const QByteArray chunk(64 * 1024, '1');
            // Tops the queue up to about 256 KiB, then leaves the rest to the next bytesWritten,
            // so memory stays bounded whatever the total. A total of 100,000 goes out as 65,536
            // and then 34,464 bytes.
            while (guarded && *left > 0 && guarded->bytesToWrite() < 256 * 1024) {
                const QByteArray part = chunk.left(qMin<qint64>(chunk.size(), *left));
                guarded->write(part);
                *left -= part.size();
                // Counts what was handed to the socket, which can run ahead of what the client has
                // received.
                m_bodyBytesWritten += part.size();
            }
            if (guarded && *left == 0)
                guarded->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, this, pump);
        pump();
        return;
    }
    }
}
