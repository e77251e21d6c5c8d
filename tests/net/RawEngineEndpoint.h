#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// An Engine.IO endpoint written by hand on a plain TCP server: the WebSocket
// upgrade, the frames and the Engine.IO packets are all produced here, so a
// test can send what no real socket.io server would (extreme handshake
// numbers, a frame header announcing 100 MB, a namespace disconnect on cue).
//
// Each accepted connection gets `openPacket` as its first frame; a namespace
// connect ("40...") from the client is answered with "40{...}" while
// `acceptNamespace` is set. Sending goes to the newest connection.
class RawEngineEndpoint : public QObject
{
public:
    explicit RawEngineEndpoint(QObject *parent = nullptr);

    // On a free port the first time, on the same port afterwards.
    bool listen();
    // Stops accepting and drops every connection.
    void stopListening();
    QUrl url() const;

    QString openPacket = QStringLiteral("0{\"sid\":\"raw\",\"upgrades\":[],\"pingInterval\":25000,"
                                        "\"pingTimeout\":20000,\"maxPayload\":1000000}");
    bool acceptNamespace = true;

    // WebSocket upgrades accepted so far.
    int connections() const { return m_connections; }
    // Text frames received from clients, oldest first.
    QStringList received() const { return m_received; }

    void sendText(const QString &text);
    void sendRaw(const QByteArray &bytes);
    void dropConnections();

    // The header of an unmasked server frame.
    static QByteArray frameHeader(quint8 opcode, bool fin, quint64 length);
    static QByteArray textFrame(const QByteArray &payload);

private:
    struct Peer
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool upgraded = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void readFrames(Peer &peer);
    Peer *peerOf(QTcpSocket *socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Peer> m_peers;
    int m_connections = 0;
    QStringList m_received;
};
