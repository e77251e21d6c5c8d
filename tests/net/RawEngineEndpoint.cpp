/*
 * Plays the server side of a WebSocket by hand for tests of the client. Each accepted socket
 * becomes a Peer whose buffer collects bytes until the HTTP upgrade is complete; after the answer
 * and the open packet, the same buffer is read frame by frame. Text frames are kept for the test
 * to inspect. The port survives stopListening(), so a client can be made to reconnect to the
 * address it already knows.
 */
#include "RawEngineEndpoint.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>

RawEngineEndpoint::RawEngineEndpoint(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawEngineEndpoint::onNewConnection);
}

bool RawEngineEndpoint::listen()
{
    // Port 0 lets the system choose a free port. The chosen one is stored, so a later call asks
    // for that same port and can fail if something else has taken it.
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void RawEngineEndpoint::stopListening()
{
    m_server.close();
    dropConnections();
}

QUrl RawEngineEndpoint::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void RawEngineEndpoint::dropConnections()
{
    // The socket pointer turns null if the socket is already gone. Once the list is cleared, a
    // late readyRead finds no peer and is ignored.
    for (Peer &peer : m_peers) {
        if (peer.socket) {
            peer.socket->abort();
            peer.socket->deleteLater();
        }
    }
    m_peers.clear();
}

void RawEngineEndpoint::sendRaw(const QByteArray &bytes)
{
    // Searches from the newest connection back and skips sockets that are gone or not upgraded
    // yet; with none left the bytes are dropped.
    for (auto it = m_peers.rbegin(); it != m_peers.rend(); ++it) {
        if (it->socket && it->upgraded) {
            it->socket->write(bytes);
            return;
        }
    }
}

void RawEngineEndpoint::sendText(const QString &text)
{
    sendRaw(textFrame(text.toUtf8()));
}

QByteArray RawEngineEndpoint::frameHeader(quint8 opcode, bool fin, quint64 length)
{
    QByteArray header;
    header.append(char((fin ? 0x80 : 0x00) | opcode));
    // The length takes the shortest form: 125 fits in the second byte, 300 becomes 126 followed by
    // 0x01 0x2C, and anything above 65535 becomes 127 and eight bytes. No payload is needed, so a
    // header may announce more than is ever sent.
    if (length < 126) {
        header.append(char(length));
    } else if (length <= 0xFFFF) {
        header.append(char(126));
        char bytes[2];
        qToBigEndian(quint16(length), bytes);
        header.append(bytes, 2);
    } else {
        header.append(char(127));
        char bytes[8];
        qToBigEndian(length, bytes);
        header.append(bytes, 8);
    }
    return header;
}

QByteArray RawEngineEndpoint::textFrame(const QByteArray &payload)
{
    return frameHeader(0x1, true, quint64(payload.size())) + payload;
}

void RawEngineEndpoint::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_peers.append(Peer{socket, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

RawEngineEndpoint::Peer *RawEngineEndpoint::peerOf(QTcpSocket *socket)
{
    for (Peer &peer : m_peers) {
        if (peer.socket == socket)
            return &peer;
    }
    return nullptr;
}

void RawEngineEndpoint::onReadyRead(QTcpSocket *socket)
{
    Peer *peer = peerOf(socket);
    if (!peer)
        return;
    // TCP may split or join what the client wrote, so bytes are collected first and then judged.
    peer->buffer += socket->readAll();
    if (!peer->upgraded) {
        const qsizetype end = peer->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QString request = QString::fromLatin1(peer->buffer.left(end));
        // Whatever follows the blank line already belongs to the frames and stays in the buffer
        // for readFrames().
        peer->buffer.remove(0, end + 4);
        static const QRegularExpression keyLine(QStringLiteral("(?im)^Sec-WebSocket-Key:\\s*(\\S+)"));
        const QByteArray key = keyLine.match(request).captured(1).toLatin1();
        const QByteArray accept
                = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                          .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
                      + accept + "\r\n\r\n");
        peer->upgraded = true;
        ++m_connections;
        socket->write(textFrame(openPacket.toUtf8()));
    }
    readFrames(*peer);
}

// Client frames are masked; the client here never fragments its small
// messages, so each frame is taken on its own.
void RawEngineEndpoint::readFrames(Peer &peer)
{
    while (peer.buffer.size() >= 2) {
        const auto *bytes = reinterpret_cast<const uchar *>(peer.buffer.constData());
        const quint8 opcode = bytes[0] & 0x0F;
        const bool masked = bytes[1] & 0x80;
        quint64 length = bytes[1] & 0x7F;
        qsizetype offset = 2;
        if (length == 126) {
            if (peer.buffer.size() < 4)
                return;
            length = qFromBigEndian<quint16>(bytes + 2);
            offset = 4;
        } else if (length == 127) {
            if (peer.buffer.size() < 10)
                return;
            length = qFromBigEndian<quint64>(bytes + 2);
            offset = 10;
        }
        const qsizetype maskOffset = offset;
        if (masked)
            offset += 4;
        // An incomplete frame is left untouched and parsed again from its start when more bytes
        // arrive.
        if (quint64(peer.buffer.size()) < offset + length)
            return;
        // The payload is a copy, and it is unmasked before the remove below, because that call
        // changes the memory that bytes points into.
        QByteArray payload = peer.buffer.mid(offset, qsizetype(length));
        if (masked) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ bytes[maskOffset + (i % 4)]);
        }
        peer.buffer.remove(0, offset + qsizetype(length));

        if (opcode == 0x8) { // close: answer it and hang up
            peer.socket->write(frameHeader(0x8, true, 0));
            peer.socket->disconnectFromHost();
            return;
        }
        // Other opcodes, a pong for instance, are consumed without being recorded.
        if (opcode != 0x1)
            continue;
        const QString text = QString::fromUtf8(payload);
        m_received.append(text);
        if (acceptNamespace && text.startsWith(QLatin1String("40")))
            peer.socket->write(textFrame(R"(40{"sid":"ns"})"));
    }
}
