#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>

namespace socketio {
class SocketIoClient;
}

// The one live-chat connection of the application, made at start-up with the
// access token stored then and kept for the life of the process.
//
// Conversation screens join their room while open, send messages while the
// socket is connected, and listen for "receive_message". The service keeps
// the rooms currently joined and joins them again whenever a connection comes
// up, since the server forgets them when a connection drops.
//
// It follows the session: a renewed access token is used by the next
// handshake (and brings back a socket that the server had refused), and a
// sign-out disconnects the socket and empties its token.
//
// Listeners: std::function has no equality, so onMessageReceived() gives back
// a ListenerId that offMessageReceived() takes. A listener may also be tied to
// a context object and is then removed when that object is destroyed.
class SocketService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    using MessageHandler = std::function<void(const QVariantMap &message)>;
    using ListenerId = quint64;

    explicit SocketService(QObject *parent = nullptr);
    ~SocketService() override;

    // The service registered at start-up; throws std::runtime_error when none is.
    static SocketService &to();

    // Creates the socket for the configured socket URL and starts connecting;
    // completes once started, not once connected.
    QCoro::Task<SocketService *> init();

    // Restarts the connection with the access token stored now (after a
    // sign-in), so that the next handshake carries it.
    void reconnectWithToken();

    // Rooms are counted: when two open screens show one conversation, the
    // first to close does not take the room from the other.
    void joinRoom(const QString &conversationId);
    void leaveRoom(const QString &conversationId);
    void sendMessage(const QString &conversationId, const QString &content, const QString &senderType,
                     const QString &senderId);

    ListenerId onMessageReceived(MessageHandler handler, QObject *context = nullptr);
    void offMessageReceived(ListenerId id);

    bool isConnected() const { return m_isConnected; }
    // The rooms joined now, in the order they were first joined.
    QStringList joinedRooms() const;

Q_SIGNALS:
    void isConnectedChanged();

private:
    struct Listener
    {
        ListenerId id;
        MessageHandler handler;
        QPointer<QObject> context;
        bool hasContext;
    };

    void setConnected(bool connected);
    static QByteArray authFor(const QString &token);
    void setToken(const QString &token);
    void onConnected();
    void onEvent(const QString &event, const QJsonArray &args);
    void emitRoomEvent(const QString &event, const QString &conversationId);

    socketio::SocketIoClient *m_socket = nullptr;
    bool m_isConnected = false;
    QStringList m_rooms;
    QList<Listener> m_listeners;
    ListenerId m_nextListenerId = 1;
};
