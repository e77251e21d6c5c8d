/*
 * Answers HTTP requests on the loopback interface from a table of scripted handlers. A request is
 * turned into a RecordedRequest, stored, announced through requestReceived and then matched
 * against the routes; the reply is written at once or after a delay, or the connection is aborted
 * instead. Routes, request log and sockets live in the nested server, so the public methods edit
 * and read the same lists its request handler uses. The application is pointed here through
 * environment variables, which are set before AppConfig::reload() is called.
 */
#include "FakeBackend.h"

#include "net/AppConfig.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    FakeReply reply;
    reply.status = status;
    // A QJsonDocument is built from an array or an object, so a bare value is wrapped in an array
    // and the brackets are cut off again: true is written as [true], mid(1) leaves true] and
    // chopped(1) leaves true.
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
               : value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return reply;
}

FakeReply FakeReply::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// Status and body keep their defaults and are not sent, because handleRequest() looks at drop
// before it makes a responder.
FakeReply FakeReply::dropped()
{
    FakeReply reply;
    reply.drop = true;
    return reply;
}

// An empty body, one that does not parse or a top-level scalar gives a null value instead of an
// error.
QJsonValue RecordedRequest::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? QJsonValue(doc.object()) : doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
}

namespace {

// Where the app is told to ask for generated avatars.
constexpr char kAvatarService[] = "/avatar-service";

// The names are upper case to match what on() stores. A method without a case of its own becomes
// OTHER, and a route can be registered under that name.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

} // namespace

class FakeBackend::Server : public QAbstractHttpServer
{
public:
    struct Route
    {
        QString method;
        QString path;
        Handler handler;
    };

    explicit Server(FakeBackend *owner) : m_owner(owner) {}

    // In order of registration; the lookup runs from the end.
    QList<Route> routes;
    QList<RecordedRequest> received;

    // An answer is written to the connection's buffer and goes out on the
    // next pass of the event loop. A test that ends as soon as its request
    // arrived would close the connection with the answer still unsent; the
    // client would see the connection drop, send the request again to a
    // closed port and fail in the next test. Stopping sends what was answered.
    ~Server() override
    {
        // This body runs before the base class is torn down. A guarded pointer reads as null once
        // its socket is deleted, so closed connections are skipped.
        for (const QPointer<QTcpSocket> &socket : std::as_const(connections)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->flush();
        }
    }

    // One entry for each connection, even when it carries several requests. Connections used only
    // for avatars are not entered.
    QList<QPointer<QTcpSocket>> connections;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // The generated avatars of the screens: a picture, and no record,
        // so no test's count of requests depends on which screens drew one.
        if (request.url().path().startsWith(QLatin1String(kAvatarService))) {
            auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
            responder->write(QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                                               "<rect width=\"64\" height=\"64\" fill=\"#1f7a6f\"/></svg>"),
                             "image/svg+xml", QHttpServerResponder::StatusCode::Ok);
            return true;
        }
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        QString path = request.url().path();
        // "/api/auth/login" is recorded as "/auth/login", while a path without the prefix stays as
        // it is. Routes are compared with this shortened form.
        if (path.startsWith(QLatin1String("/api")))
            path = path.mid(4);
        recorded.path = path;
        recorded.query = QUrlQuery(request.url());
        // Lower-case keys let header() find a name in any spelling. When a name is repeated, the
        // last value stays.
        for (const auto &[name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        received.append(recorded);
        if (!connections.contains(socket))
            connections.append(socket);
        // The request is already in the log and no route has been looked up yet, so a directly
        // connected slot can count it and even register the route that answers it.
        Q_EMIT m_owner->requestReceived(recorded);

        FakeReply reply = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "not found"}}, 404);
        // Searching backwards lets the newest registration win: a test can override a reply set up
        // in init() by calling on() again with the same method and path.
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (it->method == recorded.method && it->path == recorded.path) {
                reply = it->handler(recorded);
                break;
            }
        }

        // True means the request was dealt with; false would make the base class call
        // missingHandler().
        if (reply.drop) {
            socket->abort();
            return true;
        }
        // A responder can be moved but not copied. Sharing it keeps the lambda copyable and the
        // responder alive until a delayed answer is written.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        auto answer = [responder, reply, socket = QPointer<QTcpSocket>(socket)] {
            // Writing to a connection the client already closed crashes the server.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
            if (!reply.sendsDate) {
                responder->write(reply.body, reply.contentType, status);
                return;
            }
            // The C locale keeps day and month names English on every machine, and toUTC() makes
            // the fixed GMT suffix true: 14:05 at UTC+2 is sent as 12:05 GMT. Without a given date
            // the time is read when the answer is written, after any delay.
            const QByteArray date = QLocale::c()
                                            .toString(reply.date.value_or(QDateTime::currentDateTimeUtc()).toUTC(),
                                                      QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                                            .toLatin1()
                + " GMT";
            responder->write(reply.body, {{"Content-Type", reply.contentType}, {"Date", date}}, status);
        };
        // With the server as context object, a pending answer is cancelled when the server is
        // destroyed. A delay of zero or less answers before this function returns.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, answer);
        else
            answer();
        return true;
    }

    // The base class requires it, but handleRequest() returns true on every path.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    FakeBackend *m_owner;
};

FakeBackend::FakeBackend(QObject *parent) : QObject(parent), m_server(std::make_unique<Server>(this))
{
    // Port 0 lets the system pick a free port; port() reads back which one it was.
    m_server->listen(QHostAddress::LocalHost, 0);
}

// Defined here because the unique_ptr needs the complete Server type to delete it.
FakeBackend::~FakeBackend() = default;

// Zero means that listening failed, and the URLs built from it then end in port 0.
quint16 FakeBackend::port() const
{
    const auto servers = m_server->servers();
    return servers.isEmpty() ? 0 : servers.first()->serverPort();
}

QUrl FakeBackend::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeBackend::baseUrl() const
{
    return QUrl(origin().toString() + QStringLiteral("/api"));
}

// The reply is copied into the handler and repeated for each matching request.
void FakeBackend::on(const QString &method, const QString &path, const FakeReply &reply)
{
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

// The path is stored as given and must match exactly, without "/api" and without a query string.
void FakeBackend::on(const QString &method, const QString &path, Handler handler)
{
    m_server->routes.append({method.toUpper(), path, std::move(handler)});
}

QList<RecordedRequest> FakeBackend::requests() const
{
    return m_server->received;
}

// The method may be given in any case; the query string plays no part in the match. The order of
// arrival is kept.
QList<RecordedRequest> FakeBackend::requests(const QString &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &r : m_server->received) {
        if (r.method == method.toUpper() && r.path == path)
            matching.append(r);
    }
    return matching;
}

int FakeBackend::count(const QString &method, const QString &path) const
{
    return int(requests(method, path).size());
}

// The connections stay listed, so answers already written are still flushed at destruction. Until
// new routes are added, requests other than avatars get the 404 reply.
void FakeBackend::clear()
{
    m_server->routes.clear();
    m_server->received.clear();
}

// Both variables must be set before the last call, which reloads the configuration. The socket URL
// is the bare origin, without "/api".
void FakeBackend::useAsAppBackend() const
{
    qputenv("TRADVALE_API_URL", baseUrl().toString().toUtf8());
    qputenv("TRADVALE_SOCKET_URL", origin().toString().toUtf8());
    serveAvatarsToTheApp();
}

void FakeBackend::serveAvatarsToTheApp() const
{
    qputenv("TRADVALE_AVATAR_URL", (origin().toString() + QLatin1String(kAvatarService)).toUtf8());
    AppConfig::reload();
}

// The port is read while the probe still listens, since a closed server reports 0. On failure the
// environment and configuration stay untouched; on success only the API address changes.
bool FakeBackend::useClosedPortAsAppBackend()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return false;
    qputenv("TRADVALE_API_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(probe.serverPort()).toUtf8());
    probe.close();
    AppConfig::reload();
    return true;
}
