#include "net/socketio/EngineConnection.h"

#include "core/Async.h"
#include "core/Clock.h"

#include <QDebug>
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
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
    connect(socket, &QWebSocket::textMessageReceived, this, &EngineConnection::onFrame);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
            qDebug().noquote() << QStringLiteral("Socket message above %1 bytes refused; connection closed")
                                          .arg(maxIncomingMessageBytes);
            fail(QStringLiteral("message too large"));
            return;
        }
        fail(QStringLiteral("transport close"));
    });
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

bool EngineConnection::send(const QString &message)
{
    if (m_state != State::Open)
        return false;
    const QString frame = encode(EnginePacket{EnginePacket::Type::Message, message});
    // UTF-8 takes at most three bytes per UTF-16 unit: only a long frame needs counting.
    if (frame.size() * 3 > m_handshake.maxPayload && frame.toUtf8().size() > m_handshake.maxPayload) {
        qDebug().noquote() << QStringLiteral("Socket message above the server's %1 bytes not sent")
                                      .arg(m_handshake.maxPayload);
        return false;
    }
    m_socket->sendTextMessage(frame);
    return true;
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
    // Only an open WebSocket has a closing handshake to make; one whose
    // connection has failed (the server hung up) has nowhere to send it.
    if (socket->state() == QAbstractSocket::ConnectedState && socket->error() == QAbstractSocket::UnknownSocketError)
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
