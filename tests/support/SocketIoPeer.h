#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <optional>

// The real socket.io 4 server of tests/peers/socketio, run with node on a
// loopback port for one test. It accepts the empty token and the tokens given
// here, relays "send_message" to the room as "receive_message", and reports
// every step it sees (handshake, join, send_message, heartbeat, disconnect...)
// as a JSON object that tests read back with events().
class SocketIoPeer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList acceptedTokens;
        std::optional<int> pingIntervalMs;
        std::optional<int> pingTimeoutMs;
    };

    explicit SocketIoPeer(Options options = {}, QObject *parent = nullptr);
    ~SocketIoPeer() override;

    // Starts the server and waits until it listens: on a free port the first
    // time, on the same port after stop(), so that clients can come back.
    // False on failure, with errorString() saying why.
    bool start(int timeoutMs = 20000);
    // Stops the server (its connections close) and waits until it has exited.
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    QUrl url() const; // "http://127.0.0.1:<port>", what the app's socket URL holds

    // What the server reported, oldest first; with a type, only those events
    // ("handshake", "connect", "join", "leave", "send_message", "heartbeat",
    // "disconnect", "engine_open", "engine_close").
    QList<QJsonObject> events(const QString &type = {}) const;
    void clearEvents() { m_events.clear(); }

Q_SIGNALS:
    void reported(const QJsonObject &event);

private:
    void readOutput();

    Options m_options;
    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
    QString m_error;
};
