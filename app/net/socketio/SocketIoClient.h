#pragma once

#include "net/socketio/Backoff.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

namespace socketio {

class EngineConnection;
struct SocketPacket;

// A socket.io client for the default namespace "/" over the WebSocket
// transport only (no long-polling, no binary attachments).
//
// Like the JavaScript client it connects only when asked, sends the handshake
// auth with every connection, holds emits made while down and sends them once
// connected, and reconnects by itself after a drop or a failed attempt:
// unlimited attempts, delays from Backoff, 20 s allowed for each attempt to
// come up. A disconnect asked for by the application, by the server, or a
// handshake the server refuses (connect_error) is final until connectToServer()
// is called again. All waits go through Clock.
class SocketIoClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        std::chrono::milliseconds connectTimeout{20000};
        Backoff::Options reconnectionDelay{};
        Backoff::RandomSource random{};
    };

    explicit SocketIoClient(const QUrl &serverUrl, Options options, QObject *parent = nullptr);
    explicit SocketIoClient(const QUrl &serverUrl, QObject *parent = nullptr);
    ~SocketIoClient() override;

    // The handshake payload (compact JSON object text, none by default) of
    // every later connection, automatic reconnections included.
    void setAuth(const QByteArray &authJson);
    QByteArray auth() const { return m_auth; }

    // Starts connecting unless already connected or on the way.
    void connectToServer();
    // Leaves the namespace (when connected), closes the connection and stops
    // reconnecting. Held emits stay held for the next connection.
    void disconnectFromServer();
    // Forgets the emits held while down.
    void discardHeldEmits();

    bool isConnected() const { return m_state == State::Connected; }
    // An attempt is on its way up (not waiting between attempts).
    bool isConnecting() const { return m_state == State::Opening; }

    // Emits an event with the given arguments (compact JSON texts, see
    // OrderedJson). Held until connected when the connection is down.
    void emitEvent(const QString &event, const QList<QByteArray> &args = {});

signals:
    void connected();
    void disconnected(const QString &reason);
    // A failed attempt, a refused handshake or a malformed packet.
    void errorOccurred(const QString &error);
    void eventReceived(const QString &event, const QJsonArray &args);

private:
    enum class State { Idle, Opening, Connected, WaitingToReconnect };

    void openEngine();
    void onEngineOpened();
    void onEngineMessage(const QString &message);
    void onEngineClosed(const QString &reason);
    void onPacket(const SocketPacket &packet);
    void onNamespaceConnected();
    void stop();
    void scheduleReconnect();
    QCoro::Task<> reconnectAfter(quint64 attempt, std::chrono::milliseconds delay);
    QCoro::Task<> expireAttempt(quint64 attempt);

    QUrl m_engineUrl;
    Options m_options;
    Backoff m_backoff;
    EngineConnection *m_engine;
    QByteArray m_auth;
    QList<QString> m_heldPackets;
    State m_state = State::Idle;
    // Counts connection attempts; a timer started for an earlier attempt sees
    // a different number and does nothing.
    quint64 m_attempt = 0;
};

} // namespace socketio
