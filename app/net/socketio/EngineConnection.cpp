#include "net/socketio/EngineConnection.h"

#include "core/Async.h"
#include "core/Clock.h"

#include <QTimer>
#include <QWebSocket>

namespace socketio {

EngineConnection::EngineConnection(QObject *parent)
    : QObject(parent)
{
}

EngineConnection::~EngineConnection()
{
    dropSocket();
}

void EngineConnection::open(const QUrl &url)
{
    dropSocket();
    m_state = State::Opening;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, &EngineConnection::onFrame);
    connect(socket, &QWebSocket::disconnected, this, [this] { fail(QStringLiteral("transport close")); });
    // Qt 6.4 has no errorOccurred yet.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { fail(QStringLiteral("transport error: ") + socket->errorString()); });
    socket->open(url);
}

void EngineConnection::close()
{
    dropSocket();
    m_state = State::Closed;
    ++m_pingGeneration;
}

void EngineConnection::send(const QString &message)
{
    if (m_state == State::Open)
        m_socket->sendTextMessage(encode(EnginePacket{EnginePacket::Type::Message, message}));
}

void EngineConnection::onFrame(const QString &frame)
{
    const auto packet = decodeEnginePacket(frame);
    if (!packet) {
        fail(QStringLiteral("parse error"));
        return;
    }
    using Type = EnginePacket::Type;
    if (m_state == State::Opening) {
        const auto handshake = packet->type == Type::Open ? decodeOpenHandshake(packet->data) : std::nullopt;
        if (!handshake) {
            fail(QStringLiteral("parse error"));
            return;
        }
        m_handshake = *handshake;
        m_state = State::Open;
        armPingTimeout();
        emit opened();
        return;
    }
    switch (packet->type) {
    case Type::Ping:
        armPingTimeout();
        m_socket->sendTextMessage(encode(EnginePacket{Type::Pong, {}}));
        break;
    case Type::Message:
        emit messageReceived(packet->data);
        break;
    case Type::Close:
        fail(QStringLiteral("transport close"));
        break;
    case Type::Open:
    case Type::Pong:
    case Type::Upgrade:
    case Type::Noop:
        break;
    }
}

void EngineConnection::fail(const QString &reason)
{
    if (m_state == State::Closed)
        return;
    close();
    // Last: a receiver may open a new session from its slot.
    emit closed(reason);
}

void EngineConnection::dropSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // Only an open WebSocket has a closing handshake to make.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    // Kept until the closing handshake is done, so that what was sent just
    // before (a namespace disconnect) still reaches the server; never deleted
    // right here, as this may run inside one of the socket's own signals.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
    } else {
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(std::chrono::seconds(5), socket, &QObject::deleteLater);
    }
}

void EngineConnection::armPingTimeout()
{
    const auto limit = std::chrono::milliseconds(m_handshake.pingInterval + m_handshake.pingTimeout);
    runDetached(expireAfter(++m_pingGeneration, limit), QStringLiteral("Socket ping watch"));
}

QCoro::Task<> EngineConnection::expireAfter(quint64 generation, std::chrono::milliseconds limit)
{
    auto alive = guard(this);
    co_await Clock::instance().sleep(limit);
    if (!alive || generation != m_pingGeneration)
        co_return;
    fail(QStringLiteral("ping timeout"));
}

} // namespace socketio
