#pragma once

#include "net/socketio/Packet.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

class QWebSocket;

namespace socketio {

// One Engine.IO v4 session over a WebSocket: waits for the server's open
// packet, answers its pings, and reports the session closed when the socket
// drops or the server stops pinging (it pings every pingInterval and a client
// that hears nothing for pingInterval + pingTimeout must assume it is gone).
class EngineConnection : public QObject
{
    Q_OBJECT
public:
    // The largest message taken from the server. Chat records are a few
    // kilobytes; anything far larger is refused as it arrives, before it is
    // buffered whole, and the session is closed.
    static constexpr qint64 maxIncomingMessageBytes = 1024 * 1024;

    explicit EngineConnection(QObject *parent = nullptr);
    ~EngineConnection() override;

    // Starts a new session at url (see engineUrl()), dropping any current one.
    void open(const QUrl &url);
    // Ends the session. The caller asked for it, so closed() is not emitted.
    void close();
    bool isOpen() const { return m_state == State::Open; }

    // Sends one message; only while open. A message larger than the server
    // takes (its maxPayload) is not sent, since the server would drop the
    // session for it: false then.
    bool send(const QString &message);

signals:
    void opened();
    void messageReceived(const QString &message);
    // The session ended without being asked to: "transport close",
    // "transport error: ...", "ping timeout", "parse error" or "message too large".
    void closed(const QString &reason);

private:
    enum class State { Closed, Opening, Open };

    void onFrame(const QString &frame);
    void fail(const QString &reason);
    void dropSocket();
    void armPingTimeout();
    QCoro::Task<> expireAfter(quint64 generation, std::chrono::milliseconds limit);

    State m_state = State::Closed;
    QPointer<QWebSocket> m_socket;
    OpenHandshake m_handshake;
    quint64 m_pingGeneration = 0;
};

} // namespace socketio
