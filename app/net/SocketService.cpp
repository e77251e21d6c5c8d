#include "net/SocketService.h"

#include "core/JsonWriter.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "net/socketio/SocketIoClient.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

SocketService::SocketService(QObject *parent)
    : QObject(parent)
{
}

SocketService::~SocketService() = default;

SocketService &SocketService::to()
{
    if (auto *service = Services::find<SocketService>())
        return *service;
    throw std::runtime_error("SocketService is not registered");
}

QCoro::Task<SocketService *> SocketService::init()
{
    if (m_socket)
        co_return this;
    m_socket = new socketio::SocketIoClient(QUrl(AppConfig::socketUrl()), this);
    connect(m_socket, &socketio::SocketIoClient::connected, this, &SocketService::onConnected);
    connect(m_socket, &socketio::SocketIoClient::disconnected, this, [this] {
        qDebug() << "Socket disconnected";
        setConnected(false);
    });
    connect(m_socket, &socketio::SocketIoClient::errorOccurred, this,
            [](const QString &error) { qDebug().noquote() << QStringLiteral("Socket error: ") + error; });
    connect(m_socket, &socketio::SocketIoClient::eventReceived, this, &SocketService::onEvent);

    SessionNotifier &session = SessionManager::notifier();
    // A new token (a renewal or a sign-in) is for the next handshake; a live
    // connection stays. A socket that is down for good (the server refused
    // the old token, or a sign-out) tries again with it: nothing else would
    // ever bring it back for the rest of the run.
    connect(&session, &SessionNotifier::accessTokenChanged, this, [this](const QString &token) {
        setToken(token);
        if (!token.isEmpty())
            m_socket->connectToServer();
    });
    // Whoever signed out must not stay connected, nor have their held
    // messages sent under the next sign-in.
    connect(&session, &SessionNotifier::sessionCleared, this, [this] {
        m_socket->disconnectFromServer();
        m_socket->discardHeldEmits();
        setToken(QString());
    });

    setToken(SessionManager::getAuth());
    m_socket->connectToServer();
    co_return this;
}

void SocketService::reconnectWithToken()
{
    if (!m_socket)
        return;
    const QString token = SessionManager::getAuth();
    // Storing the token has already started an attempt that carries it (see
    // init): starting over would only send the server a second handshake.
    if (m_socket->isConnecting() && m_socket->auth() == authFor(token))
        return;
    m_socket->disconnectFromServer();
    setToken(token);
    m_socket->connectToServer();
}

QByteArray SocketService::authFor(const QString &token)
{
    return OrderedJson().add(QStringLiteral("token"), token).toJson();
}

void SocketService::setToken(const QString &token)
{
    m_socket->setAuth(authFor(token));
}

void SocketService::onConnected()
{
    qDebug() << "Socket connected";
    // The server forgets the rooms of a dropped connection; they are joined
    // before anyone is told the socket is up and starts sending.
    for (const QString &room : joinedRooms())
        emitRoomEvent(QStringLiteral("join"), room);
    setConnected(true);
}

void SocketService::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    emit isConnectedChanged();
}

QStringList SocketService::joinedRooms() const
{
    QStringList rooms = m_rooms;
    rooms.removeDuplicates();
    return rooms;
}

void SocketService::joinRoom(const QString &conversationId)
{
    m_rooms.append(conversationId);
    // While down the room is only remembered: every connection joins them all.
    if (m_socket && m_socket->isConnected())
        emitRoomEvent(QStringLiteral("join"), conversationId);
}

void SocketService::leaveRoom(const QString &conversationId)
{
    if (!m_rooms.removeOne(conversationId) || m_rooms.contains(conversationId))
        return;
    if (m_socket && m_socket->isConnected())
        emitRoomEvent(QStringLiteral("leave"), conversationId);
}

void SocketService::emitRoomEvent(const QString &event, const QString &conversationId)
{
    m_socket->emitEvent(event, {OrderedJson().add(QStringLiteral("conversation_id"), conversationId).toJson()});
}

void SocketService::sendMessage(const QString &conversationId, const QString &content, const QString &senderType,
                                const QString &senderId)
{
    if (!m_socket)
        return;
    m_socket->emitEvent(QStringLiteral("send_message"), {OrderedJson()
                                                             .add(QStringLiteral("conversation_id"), conversationId)
                                                             .add(QStringLiteral("content"), content)
                                                             .add(QStringLiteral("sender_type"), senderType)
                                                             .add(QStringLiteral("sender_id"), senderId)
                                                             .toJson()});
}

SocketService::ListenerId SocketService::onMessageReceived(MessageHandler handler, QObject *context)
{
    const ListenerId id = m_nextListenerId++;
    m_listeners.append(Listener{id, std::move(handler), context, context != nullptr});
    if (context)
        connect(context, &QObject::destroyed, this, [this, id] { offMessageReceived(id); });
    return id;
}

void SocketService::offMessageReceived(ListenerId id)
{
    m_listeners.removeIf([id](const Listener &listener) { return listener.id == id; });
}

void SocketService::onEvent(const QString &event, const QJsonArray &args)
{
    if (event != u"receive_message" || args.isEmpty() || !args.first().isObject())
        return;
    const QVariantMap message = args.first().toObject().toVariantMap();
    // A handler may add or remove listeners: call the ones registered now,
    // skipping any removed on the way.
    const QList<ListenerId> ids = [this] {
        QList<ListenerId> result;
        for (const Listener &listener : std::as_const(m_listeners))
            result.append(listener.id);
        return result;
    }();
    for (const ListenerId id : ids) {
        const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                     [id](const Listener &listener) { return listener.id == id; });
        if (it == m_listeners.cend() || (it->hasContext && !it->context))
            continue;
        const MessageHandler handler = it->handler;
        handler(message);
    }
}
