#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// The two framings of a socket.io connection over the WebSocket transport.
//
// Engine.IO v4 wraps every WebSocket text frame: one digit for the packet type,
// then its data ("2" is a ping, "4..." a message). A message carries one
// Socket.IO v5 packet: one digit for its type, an optional namespace ("/chat,"),
// an optional acknowledgement id, then its JSON data:
//
//     40{"token":"abc"}                 connect to "/" with the handshake auth
//     42["join",{"conversation_id":"c1"}]
//     421["ping"]                       the same as an event asking for ack 1
//
// Binary attachments are not supported: the backend never sends them, and a
// packet announcing them is refused like any other malformed frame.
namespace socketio {

struct EnginePacket
{
    enum class Type { Open = 0, Close, Ping, Pong, Message, Upgrade, Noop };

    Type type = Type::Noop;
    QString data;

    friend bool operator==(const EnginePacket &, const EnginePacket &) = default;
};

std::optional<EnginePacket> decodeEnginePacket(QStringView frame);
QString encode(const EnginePacket &packet);

// What the server announces in its open packet. The numbers are brought
// within sane bounds: they arm the ping watch and size the messages we send,
// and a server's extreme value must neither overflow that arithmetic nor
// leave the watch unarmed.
struct OpenHandshake
{
    static constexpr int maxPingMs = 5 * 60 * 1000;
    static constexpr qint64 minPayload = 4 * 1024;
    static constexpr qint64 maxPayloadCap = 16 * 1024 * 1024;

    QString sid;
    int pingInterval = 0;
    int pingTimeout = 0;
    // The largest message the server takes from us, in bytes (1 MB when it
    // does not say).
    qint64 maxPayload = 1000000;
};
std::optional<OpenHandshake> decodeOpenHandshake(QStringView data);

struct SocketPacket
{
    enum class Type { Connect = 0, Disconnect, Event, Ack, ConnectError, BinaryEvent, BinaryAck };

    Type type = Type::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> ackId;
    // The JSON data exactly as it travels (compact text), empty when the
    // packet carries none. Kept as text so that an emitted object keeps the
    // key order its sender chose.
    QByteArray data;

    // An event on the default namespace; args is the compact JSON text of
    // each argument.
    static SocketPacket event(const QString &name, const QList<QByteArray> &args = {});

    QJsonValue payload() const;
    // For an event: its name and its arguments.
    QString eventName() const;
    QJsonArray eventArgs() const;

    friend bool operator==(const SocketPacket &, const SocketPacket &) = default;
};

std::optional<SocketPacket> decodeSocketPacket(QStringView text);
QString encode(const SocketPacket &packet);

// ws://host:port/socket.io/?EIO=4&transport=websocket for an http(s) server
// URL; the trailing slash after "socket.io" is required by the server.
QUrl engineUrl(const QUrl &serverUrl);

} // namespace socketio
