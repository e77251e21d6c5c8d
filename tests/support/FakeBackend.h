#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

// One scripted reply of the fake backend.
struct FakeReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;   // answer this much later (the client must still be connected)
    bool drop = false; // close the connection without answering
    // The "Date" header, as every real server sends it: this machine's clock
    // unless a time is given; none at all with sendsDate false.
    std::optional<QDateTime> date;
    bool sendsDate = true;

    static FakeReply json(const QJsonValue &value, int status = 200);
    static FakeReply raw(const QByteArray &body, int status = 200, const QByteArray &contentType = "text/html");
    static FakeReply dropped();
};

// One request the fake backend received. The path is relative to the API root
// ("/auth/login" for "<origin>/api/auth/login").
struct RecordedRequest
{
    QString method;
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
};

// A real HTTP server on 127.0.0.1 with a free port: tests script replies by
// method and path and read back every request it received.
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    QUrl origin() const;   // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;  // origin + "/api"
    quint16 port() const;

    // Points the application's configuration (API and socket URLs) at this server.
    void useAsAppBackend() const;
    // Points only the app's generated avatars here: the screens draw them
    // without a test having to answer for them.
    void serveAvatarsToTheApp() const;
    // Points the application's API at a local port where nothing listens (one
    // that was free a moment ago). False when no port could be had.
    [[nodiscard]] static bool useClosedPortAsAppBackend();

    void on(const QString &method, const QString &path, const FakeReply &reply);
    void on(const QString &method, const QString &path, Handler handler);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &method, const QString &path) const;
    int count(const QString &method, const QString &path) const;
    void clear(); // forgets requests and routes

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);

private:
    class Server;
    std::unique_ptr<Server> m_server;
};
