/*
 * Runs the connection as a state machine on top of EngineConnection. openEngine enters Opening,
 * the opened engine sends the Connect packet, and the server's Connect reply leads to Connected
 * and releases the held emits. Lost or expired attempts go through scheduleReconnect, deliberate
 * or final endings through stop. These two and openEngine each raise m_attempt, which makes timers
 * already running harmless. State is updated before the matching signal goes out, so receivers see
 * the new state and may call back in.
 */
#include "net/socketio/SocketIoClient.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "net/socketio/EngineConnection.h"
#include "net/socketio/Packet.h"

#include <QJsonObject>

namespace socketio {

// m_backoff reads m_options, not the moved-from parameter, so m_options must stay declared before
// it. The engine is a child object and is deleted with this one.
SocketIoClient::SocketIoClient(const QUrl &serverUrl, Options options, QObject *parent)
    : QObject(parent)
    , m_engineUrl(engineUrl(serverUrl))
    , m_options(std::move(options))
    , m_backoff(m_options.reconnectionDelay, m_options.random)
    , m_engine(new EngineConnection(this))
{
    connect(m_engine, &EngineConnection::opened, this, &SocketIoClient::onEngineOpened);
    connect(m_engine, &EngineConnection::messageReceived, this, &SocketIoClient::onEngineMessage);
    connect(m_engine, &EngineConnection::closed, this, &SocketIoClient::onEngineClosed);
}

SocketIoClient::SocketIoClient(const QUrl &serverUrl, QObject *parent)
    : SocketIoClient(serverUrl, Options{}, parent)
{
}

SocketIoClient::~SocketIoClient() = default;

void SocketIoClient::setAuth(const QByteArray &authJson)
{
    // Read when the engine opens, so a value set before that moment still applies to the attempt
    // in progress.
    m_auth = authJson;
}

void SocketIoClient::connectToServer()
{
    // While waiting to reconnect this does nothing, and the pending delay runs its course.
    if (m_state == State::Idle)
        openEngine();
}

void SocketIoClient::disconnectFromServer()
{
    // Read before stop() resets the state. The Disconnect packet must also go out before stop()
    // closes the engine.
    const bool wasConnected = isConnected();
    if (wasConnected)
        m_engine->send(encode(SocketPacket{SocketPacket::Type::Disconnect, QStringLiteral("/"), {}, {}}));
    stop();
    if (wasConnected)
        emit disconnected(QStringLiteral("io client disconnect"));
}

void SocketIoClient::discardHeldEmits()
{
    m_heldPackets.clear();
}

void SocketIoClient::emitEvent(const QString &event, const QList<QByteArray> &args)
{
    const QString packet = encode(SocketPacket::event(event, args));
    if (isConnected())
        m_engine->send(packet);
    else
        m_heldPackets.append(packet);
}

void SocketIoClient::openEngine()
{
    m_state = State::Opening;
    // Taken before open(): if a close is reported during that call, onEngineClosed raises
    // m_attempt and the timer started below is already outdated.
    const quint64 attempt = ++m_attempt;
    m_engine->open(m_engineUrl);
    // The limit covers the namespace handshake too, since the state stays Opening until the
    // server's Connect packet arrives.
    runDetached(expireAttempt(attempt), QStringLiteral("Socket connect timer"));
}

void SocketIoClient::onEngineOpened()
{
    m_engine->send(encode(SocketPacket{SocketPacket::Type::Connect, QStringLiteral("/"), {}, m_auth}));
}

void SocketIoClient::onEngineMessage(const QString &message)
{
    const auto packet = decodeSocketPacket(message);
    if (!packet) {
        // As for a dropped connection: the stream can no longer be trusted.
        const bool wasConnected = isConnected();
        // Calling the handler directly makes the reconnection independent of a closed signal. If
        // one arrives as well, the later call finds WaitingToReconnect and returns.
        m_engine->close();
        onEngineClosed(QStringLiteral("parse error"));
        // When not connected, onEngineClosed has already emitted this error; when connected, it
        // emitted disconnected instead.
        if (wasConnected)
            emit errorOccurred(QStringLiteral("parse error"));
        return;
    }
    onPacket(*packet);
}

void SocketIoClient::onPacket(const SocketPacket &packet)
{
    if (packet.nsp != u'/')
        return;
    switch (packet.type) {
    case SocketPacket::Type::Connect:
        if (m_state == State::Opening)
            onNamespaceConnected();
        break;
    case SocketPacket::Type::ConnectError: {
        if (m_state != State::Opening)
            break;
        // The server refused the handshake (a bad token, say). It keeps the
        // Engine.IO session open; retrying with the same auth is pointless.
        const QJsonValue payload = packet.payload();
        stop();
        // isValidPayload lets through only an object or a string here, so these two cases cover
        // every payload.
        emit errorOccurred(payload.isObject() ? payload[QLatin1String("message")].toString()
                                              : payload.toString());
        break;
    }
    case SocketPacket::Type::Disconnect:
        if (isConnected()) {
            stop();
            emit disconnected(QStringLiteral("io server disconnect"));
        }
        break;
    case SocketPacket::Type::Event:
        if (isConnected())
            emit eventReceived(packet.eventName(), packet.eventArgs());
        break;
    case SocketPacket::Type::Ack:
    case SocketPacket::Type::BinaryEvent:
    case SocketPacket::Type::BinaryAck:
        // This client never asks for acknowledgements.
        break;
    }
}

void SocketIoClient::onNamespaceConnected()
{
    // Set before the signal so that events emitted by its receivers are sent at once instead of
    // joining the held ones.
    m_state = State::Connected;
    // Reset only here, so attempts that open the WebSocket but drop or expire before the namespace
    // is up still advance the delays.
    m_backoff.reset();
    auto alive = guard(this);
    // Receivers restore what the server keeps per connection (rooms) before
    // the held emits that may depend on it go out.
    emit connected();
    if (!alive || !isConnected())
        return;
    // Emptied before the loop, so a call back into this class while sending cannot send a packet
    // twice.
    const QList<QString> held = std::exchange(m_heldPackets, {});
    for (const QString &packet : held)
        m_engine->send(packet);
}

void SocketIoClient::onEngineClosed(const QString &reason)
{
    const State was = m_state;
    // Idle means the end was intended, and WaitingToReconnect that a retry is already scheduled;
    // going on would draw a second delay.
    if (was == State::Idle || was == State::WaitingToReconnect)
        return;
    scheduleReconnect();
    if (was == State::Connected)
        emit disconnected(reason);
    else
        emit errorOccurred(reason);
}

void SocketIoClient::stop()
{
    ++m_attempt;
    // Must precede close(), so that a closed signal raised by it finds Idle and starts no
    // reconnection.
    m_state = State::Idle;
    m_engine->close();
    m_backoff.reset();
}

void SocketIoClient::scheduleReconnect()
{
    m_state = State::WaitingToReconnect;
    const quint64 attempt = ++m_attempt;
    runDetached(reconnectAfter(attempt, m_backoff.next()), QStringLiteral("Socket reconnection"));
}

QCoro::Task<> SocketIoClient::reconnectAfter(quint64 attempt, std::chrono::milliseconds delay)
{
    auto alive = guard(this);
    co_await Clock::instance().sleep(delay);
    // alive is tested first because the members must not be read once the object is gone.
    if (!alive || attempt != m_attempt || m_state != State::WaitingToReconnect)
        co_return;
    openEngine();
}

QCoro::Task<> SocketIoClient::expireAttempt(quint64 attempt)
{
    auto alive = guard(this);
    co_await Clock::instance().sleep(m_options.connectTimeout);
    // Connecting does not raise m_attempt, so the state test is what keeps this timer from closing
    // a connection that came up in time.
    if (!alive || attempt != m_attempt || m_state != State::Opening)
        co_return;
    m_engine->close();
    scheduleReconnect();
    emit errorOccurred(QStringLiteral("timeout"));
}

} // namespace socketio
