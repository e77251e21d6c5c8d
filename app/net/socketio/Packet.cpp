/*
 * Converts between WebSocket text and the packet structs, and derives the WebSocket address from
 * the server URL. Incoming text is peeled in two layers: decodeEnginePacket takes off the outer
 * digit, and decodeSocketPacket reads what a message then holds. The decoders return nullopt for
 * input they refuse, so a caller gets a whole packet or nothing. The encoders check nothing and
 * rely on the fields being valid. No state is kept between calls.
 */
#include "net/socketio/Packet.h"

#include "core/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

namespace socketio {

namespace {

// Parses one JSON value of any kind. QJsonDocument only reads arrays and
// objects, so the value is read as the single element of an array.
std::optional<QJsonValue> parseJsonValue(QStringView text)
{
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size check refuses text that is valid only because of the added brackets: "1,2" becomes
    // [1,2], two values, and empty text becomes [], none.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

// Event names that the client library itself uses; a peer may not send them.
bool isReservedEventName(const QString &name)
{
    static const QStringList reserved{QStringLiteral("connect"), QStringLiteral("connect_error"),
                                      QStringLiteral("disconnect"), QStringLiteral("disconnecting"),
                                      QStringLiteral("newListener"), QStringLiteral("removeListener")};
    return reserved.contains(name);
}

// An absent payload is nullopt, which differs from a JSON null: "1" is a valid Disconnect, "1null"
// is refused.
bool isValidPayload(SocketPacket::Type type, const std::optional<QJsonValue> &payload)
{
    using Type = SocketPacket::Type;
    switch (type) {
    case Type::Connect:
        return !payload || payload->isObject();
    case Type::Disconnect:
        return !payload;
    case Type::ConnectError:
        return payload && (payload->isObject() || payload->isString());
    case Type::Event: {
        if (!payload || !payload->isArray() || payload->toArray().isEmpty())
            return false;
        const QJsonValue name = payload->toArray().first();
        // A number may serve as the event name, so 2[7] passes, while 2["connect"] is refused.
        return name.isDouble() || (name.isString() && !isReservedEventName(name.toString()));
    }
    case Type::Ack:
        return payload && payload->isArray();
    case Type::BinaryEvent:
    case Type::BinaryAck:
        return false;
    }
    // Reached only by a value outside the enumerators, which the range check in decodeSocketPacket
    // rules out.
    return false;
}

// ASCII digits only; QChar::isDigit also accepts the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<EnginePacket> decodeEnginePacket(QStringView frame)
{
    // The emptiness test must come first because frame[0] needs a character. The range matches the
    // enumerators Open to Noop, so the cast below yields a named type.
    if (frame.isEmpty() || frame[0] < u'0' || frame[0] > u'6')
        return std::nullopt;
    return EnginePacket{static_cast<EnginePacket::Type>(frame[0].unicode() - u'0'), frame.mid(1).toString()};
}

QString encode(const EnginePacket &packet)
{
    return QString::number(static_cast<int>(packet.type)) + packet.data;
}

std::optional<OpenHandshake> decodeOpenHandshake(QStringView data)
{
    const auto value = parseJsonValue(data);
    if (!value || !value->isObject())
        return std::nullopt;
    const QJsonObject object = value->toObject();
    const QJsonValue sid = object.value(QLatin1String("sid"));
    const QJsonValue interval = object.value(QLatin1String("pingInterval"));
    const QJsonValue timeout = object.value(QLatin1String("pingTimeout"));
    const QJsonValue payload = object.value(QLatin1String("maxPayload"));
    // Compared as doubles: a huge number must not wrap into a small one.
    if (!sid.isString() || !interval.isDouble() || !timeout.isDouble() || !(interval.toDouble() >= 1)
        || !(timeout.toDouble() >= 1))
        return std::nullopt;
    // A missing maxPayload is Undefined and keeps the default of 1000000; any other non-number,
    // null included, refuses the handshake.
    if (!payload.isUndefined() && !payload.isDouble())
        return std::nullopt;
    OpenHandshake handshake;
    handshake.sid = sid.toString();
    // The cap is applied before the cast to int: 25000 stays as it is, 1e12 becomes 300000. Values
    // below 1 were refused above, so truncation cannot give 0.
    const auto pingMs = [](double ms) { return int(std::min(ms, double(OpenHandshake::maxPingMs))); };
    handshake.pingInterval = pingMs(interval.toDouble());
    handshake.pingTimeout = pingMs(timeout.toDouble());
    if (payload.isDouble()) {
        // An announced 100 is raised to 4096, and 1e12 is lowered to 16777216.
        handshake.maxPayload = qint64(std::clamp(payload.toDouble(), double(OpenHandshake::minPayload),
                                                 double(OpenHandshake::maxPayloadCap)));
    }
    return handshake;
}

SocketPacket SocketPacket::event(const QString &name, const QList<QByteArray> &args)
{
    // Arguments are joined verbatim, so each must be one complete JSON value: "join" with {"a":1}
    // gives ["join",{"a":1}].
    QByteArray data = '[' + OrderedJson::encode(name);
    for (const QByteArray &arg : args)
        data += ',' + arg;
    data += ']';
    return SocketPacket{Type::Event, QStringLiteral("/"), std::nullopt, data};
}

QJsonValue SocketPacket::payload() const
{
    // Undefined stands for both no data and unparsable data. Its toArray() is empty, so eventName
    // and eventArgs need no check of their own.
    if (data.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return parseJsonValue(QString::fromUtf8(data)).value_or(QJsonValue(QJsonValue::Undefined));
}

QString SocketPacket::eventName() const
{
    const QJsonArray array = payload().toArray();
    // Goes through QVariant because QJsonValue::toString() returns an empty string for a number;
    // the name 7 is read as "7".
    return array.isEmpty() ? QString() : array.first().toVariant().toString();
}

QJsonArray SocketPacket::eventArgs() const
{
    QJsonArray array = payload().toArray();
    if (!array.isEmpty())
        array.removeFirst();
    return array;
}

// Reads the parts in wire order, with i at the first unread character. For 2/chat,12["a"] it takes
// Event, then "/chat", skips the comma, takes id 12 and leaves ["a"] as the data.
std::optional<SocketPacket> decodeSocketPacket(QStringView text)
{
    if (text.isEmpty() || text[0] < u'0' || text[0] > u'6')
        return std::nullopt;
    SocketPacket packet;
    packet.type = static_cast<SocketPacket::Type>(text[0].unicode() - u'0');
    qsizetype i = 1;

    if (i < text.size() && text[i] == u'/') {
        const qsizetype comma = text.indexOf(u',', i);
        // Without a comma the namespace runs to the end, so "0/chat" is a connect with neither id
        // nor payload.
        const qsizetype end = comma < 0 ? text.size() : comma;
        packet.nsp = text.mid(i, end - i).toString();
        i = comma < 0 ? end : end + 1;
    }

    const qsizetype idStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i > idStart) {
        bool ok = false;
        packet.ackId = text.mid(idStart, i - idStart).toLongLong(&ok);
        // The text holds digits only, so the conversion fails just when the id exceeds qint64.
        if (!ok)
            return std::nullopt;
    }

    std::optional<QJsonValue> payload;
    if (i < text.size()) {
        payload = parseJsonValue(text.mid(i));
        if (!payload)
            return std::nullopt;
        // The parsed value serves only the check below; payload() parses this text again when
        // asked.
        packet.data = text.mid(i).toUtf8();
    }
    if (!isValidPayload(packet.type, payload))
        return std::nullopt;
    return packet;
}

// The default namespace is left out, while another one is followed by a comma even when nothing
// comes after it, as in "0/chat,".
QString encode(const SocketPacket &packet)
{
    QString text = QString::number(static_cast<int>(packet.type));
    if (packet.nsp != u'/')
        text += packet.nsp + u',';
    if (packet.ackId)
        text += QString::number(*packet.ackId);
    text += QString::fromUtf8(packet.data);
    return text;
}

QUrl engineUrl(const QUrl &serverUrl)
{
    QUrl url = serverUrl;
    // Anything other than https or wss becomes plain ws.
    url.setScheme(serverUrl.scheme() == u"https" || serverUrl.scheme() == u"wss" ? QStringLiteral("wss")
                                                                                 : QStringLiteral("ws"));
    // Replaces the path, so a prefix in the server URL is dropped; host and port are kept.
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QUrlQuery{{QStringLiteral("EIO"), QStringLiteral("4")},
                           {QStringLiteral("transport"), QStringLiteral("websocket")}});
    url.setFragment({});
    return url;
}

} // namespace socketio
