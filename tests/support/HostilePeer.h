#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <limits>

// A raw HTTP server on 127.0.0.1 (free port) that misbehaves on purpose, for
// tests of what the client does with hostile networks and servers: it drips,
// stalls, resets or closes mid-body, redirects elsewhere and sends more than
// anyone should take. Paths are relative to the API root, as with FakeBackend
// ("/auth/login" answers "<origin>/api/auth/login"); unknown paths get a JSON 404.
class HostilePeer : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Reply, Drip, DripForever, Stall, ResetMidBody, EarlyClose, Redirect, Oversized, HangUp };

    struct Behaviour
    {
        Mode mode = Mode::Reply;
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int intervalMs = 20;   // Drip, DripForever: one body byte per interval
        QUrl location;         // Redirect
        qint64 totalBytes = 0; // Oversized: how much to stream
        bool announced = true; // Oversized: with a Content-Length, or until close
        int hangUps = 0; // HangUp: requests left unanswered before replying
    };

    // A well-formed reply.
    static Behaviour reply(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
    // The headers at once, then the body one byte per interval; it ends.
    static Behaviour drip(const QByteArray &body, int intervalMs);
    // The headers (announcing a body far longer than ever comes), then a byte
    // per interval for as long as the client listens.
    static Behaviour dripForever(int intervalMs);
    // The headers and the given first part of the body, then silence.
    static Behaviour stall(const QByteArray &body);
    // The headers and the first half of the body, then a TCP reset.
    static Behaviour resetMidBody(const QByteArray &body);
    // The headers and the first half of the body, then a clean close (FIN)
    // before the announced length.
    static Behaviour earlyClose(const QByteArray &body);
    static Behaviour redirect(const QUrl &location, int status = 302);
    // totalBytes of a JSON-looking body, streamed as fast as the client takes it.
    static Behaviour oversized(qint64 totalBytes, bool announced);
    // The whole request read, then the connection closed without a byte of
    // answer, as a server that dies while it works; the first `times`
    // requests to the path, then a well-formed reply.
    static Behaviour hangUp(int times = std::numeric_limits<int>::max(), int status = 200, const QByteArray &body = {});

    struct Request
    {
        QByteArray method;
        QByteArray path; // as sent, relative to the API root when under it
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    explicit HostilePeer(QObject *parent = nullptr);
    ~HostilePeer() override;

    QUrl origin() const;  // "http://127.0.0.1:<port>"
    QUrl baseUrl() const; // origin + "/api"
    QString url(const QString &path) const { return baseUrl().toString() + path; }
    // Points the application's API at this peer.
    void useAsAppBackend() const;

    void on(const QString &path, const Behaviour &behaviour);
    QList<Request> requests() const { return m_requests; }
    // Bytes of body written so far to all clients (for "never buffered whole").
    qint64 bodyBytesWritten() const { return m_bodyBytesWritten; }

private:
    struct Connection;
    void accept();
    void serve(Connection *connection, const Request &request);

    QTcpServer m_server;
    QHash<QByteArray, Behaviour> m_routes;
    QList<Request> m_requests;
    QHash<QByteArray, int> m_hungUp; // requests closed unanswered, by path
    qint64 m_bodyBytesWritten = 0;
};
