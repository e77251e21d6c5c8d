#include "FakeClock.h"
#include "RawEngineEndpoint.h"
#include "SocketIoPeer.h"
#include "TestSupport.h"

#include "net/socketio/SocketIoClient.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

using socketio::SocketIoClient;

namespace {

// Delays without randomness: 1 s, 2 s, 4 s, then 5 s.
SocketIoClient::Options steadyDelays()
{
    SocketIoClient::Options options;
    options.random = [] { return 0.0; };
    return options;
}

// A client signed in as a guest, as the peer expects.
std::unique_ptr<SocketIoClient> guestClient(const QUrl &server)
{
    auto client = std::make_unique<SocketIoClient>(server, steadyDelays());
    client->setAuth("{\"token\":\"\"}");
    return client;
}

QString openPacket(const QString &pingInterval, const QString &pingTimeout)
{
    return QStringLiteral("0{\"sid\":\"raw\",\"upgrades\":[],\"pingInterval\":%1,\"pingTimeout\":%2,"
                          "\"maxPayload\":1000000}")
            .arg(pingInterval, pingTimeout);
}

} // namespace

// The connection itself, below the service: heartbeats, a server gone silent,
// an attempt that never comes up.
class SocketIoClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void answersTheServersPings()
    {
        FakeClock clock;
        SocketIoPeer peer({{}, 50, 100});
        QVERIFY2(peer.start(), qPrintable(peer.errorString()));
        auto client = guestClient(peer.url());
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        // Without answers the server would drop us after 150 ms.
        QTRY_VERIFY(peer.events(QStringLiteral("heartbeat")).size() >= 5);
        QVERIFY(client->isConnected());
        QVERIFY(peer.events(QStringLiteral("disconnect")).isEmpty());
    }

    void aSilentServerCountsAsGoneAndIsReconnected()
    {
        FakeClock clock;
        SocketIoPeer peer; // pings every 25 s: none arrives during the test
        QVERIFY2(peer.start(), qPrintable(peer.errorString()));
        auto client = guestClient(peer.url());
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        clock.advance(25'000 + 20'000 - 1);
        QVERIFY(client->isConnected());
        clock.advance(1);
        QVERIFY(!client->isConnected());
        QCOMPARE(disconnected.first().first(), QStringLiteral("ping timeout"));

        clock.advance(1000);
        QTRY_VERIFY(client->isConnected());
        QTRY_COMPARE(peer.events(QStringLiteral("engine_open")).size(), 2);
    }

    void anAttemptThatNeverComesUpIsRetried()
    {
        FakeClock clock;
        QTcpServer silent; // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        int attempts = 0;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (silent.hasPendingConnections())
                silent.nextPendingConnection()->setParent(&silent);
            ++attempts;
        });
        SocketIoClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), steadyDelays());
        QSignalSpy errors(&client, &SocketIoClient::errorOccurred);
        client.connectToServer();
        QTRY_COMPARE(attempts, 1);

        clock.advance(20'000);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first(), QStringLiteral("timeout"));
        clock.advance(999);
        QCOMPARE(attempts, 1);
        clock.advance(1);
        QTRY_COMPARE(attempts, 2);

        // Asked to stop, it stops retrying.
        client.disconnectFromServer();
        clock.advance(60'000);
        QCOMPARE(attempts, 2);
    }

    // The ping watch is armed from the server's numbers; extreme ones are
    // bounded (5 min each) rather than overflowing or leaving it unarmed.
    void thePingWatchFollowsBoundedHandshakeNumbers_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<int>("watchMs");
        QTest::newRow("ordinary") << "1000" << "500" << 1500;
        QTest::newRow("largest 32-bit numbers") << "2147483647" << "2147483647" << 600'000;
        QTest::newRow("beyond 64 bits") << "1e300" << "1e300" << 600'000;
    }
    void thePingWatchFollowsBoundedHandshakeNumbers()
    {
        QFETCH(QString, interval);
        QFETCH(QString, timeout);
        QFETCH(int, watchMs);
        FakeClock clock;
        RawEngineEndpoint endpoint; // never pings
        endpoint.openPacket = openPacket(interval, timeout);
        QVERIFY(endpoint.listen());
        auto client = guestClient(endpoint.url());
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        clock.advance(watchMs - 1);
        QVERIFY(client->isConnected());
        clock.advance(1);
        QVERIFY(!client->isConnected());
        QCOMPARE(disconnected.size(), 1);
        QCOMPARE(disconnected.first().first(), QStringLiteral("ping timeout"));
    }

    // Messages are capped at 1 MB as they arrive: a frame announcing 100 MB is
    // refused from its header, a message split into small frames once its
    // parts pass the cap. The connection then closes with a log line and comes
    // back after the usual delay.
    void oversizedMessagesCloseTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");

        QTest::newRow("frame announcing 100 MB")
            << RawEngineEndpoint::frameHeader(0x1, true, 100'000'000) + QByteArray(64 * 1024, 'a') << true;

        QByteArray fragmented;
        const QByteArray part(64 * 1024, 'a');
        for (int i = 0; i < 32; ++i) // 2 MB in all
            fragmented += RawEngineEndpoint::frameHeader(i == 0 ? 0x1 : 0x0, i == 31, part.size()) + part;
        QTest::newRow("2 MB in 64 KB fragments") << fragmented << true;

        const QByteArray justUnder = "42[\"big\",\"" + QByteArray(1024 * 1024 - 16, 'a') + "\"]";
        QTest::newRow("just under 1 MB") << RawEngineEndpoint::textFrame(justUnder) << false;
    }
    void oversizedMessagesCloseTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        FakeClock clock;
        RawEngineEndpoint endpoint;
        QVERIFY(endpoint.listen());
        auto client = guestClient(endpoint.url());
        QSignalSpy disconnected(client.get(), &SocketIoClient::disconnected);
        QSignalSpy events(client.get(), &SocketIoClient::eventReceived);
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        if (refused)
            QTest::ignoreMessage(QtDebugMsg, "Socket message above 1048576 bytes refused; connection closed");
        endpoint.sendRaw(bytes);
        if (!refused) {
            QTRY_COMPARE(events.size(), 1);
            QCOMPARE(events.first().first(), QStringLiteral("big"));
            QVERIFY(client->isConnected());
            return;
        }
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(disconnected.first().first(), QStringLiteral("message too large"));
        QVERIFY(events.isEmpty());

        clock.advance(999);
        QCOMPARE(endpoint.connections(), 1);
        clock.advance(1);
        QTRY_COMPARE(endpoint.connections(), 2);
        QTRY_VERIFY(client->isConnected());
    }

    // The server drops a session that sends more than its maxPayload; such
    // a message is kept back (with a log line) and the session goes on.
    void messagesAboveTheServersLimitAreNotSent()
    {
        FakeClock clock;
        RawEngineEndpoint endpoint;
        endpoint.openPacket = QStringLiteral(
                "0{\"sid\":\"raw\",\"pingInterval\":25000,\"pingTimeout\":20000,\"maxPayload\":4096}");
        QVERIFY(endpoint.listen());
        auto client = guestClient(endpoint.url());
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        QTest::ignoreMessage(QtDebugMsg, "Socket message above the server's 4096 bytes not sent");
        client->emitEvent(QStringLiteral("send_message"), {"\"" + QByteArray(5000, 'a') + "\""});
        client->emitEvent(QStringLiteral("send_message"), {"\"short\""});
        QTRY_COMPARE(endpoint.received().size(), 2);
        QCOMPARE(endpoint.received().last(), QStringLiteral("42[\"send_message\",\"short\"]"));
        QVERIFY(client->isConnected());
    }

    // A connection that came up forgets the outage before it: the next drop
    // waits the shortest delay again, not the 5 s reached while the server
    // was away.
    void theDelayStartsOverAfterASuccessfulConnection()
    {
        FakeClock clock;
        RawEngineEndpoint endpoint;
        QVERIFY(endpoint.listen());
        auto client = guestClient(endpoint.url());
        QSignalSpy errors(client.get(), &SocketIoClient::errorOccurred);
        client->connectToServer();
        QTRY_VERIFY(client->isConnected());

        endpoint.stopListening();
        QTRY_VERIFY(!client->isConnected());
        // Refused attempts after 1, 2, 4 and 5 s.
        for (const int delay : {1000, 2000, 4000, 5000}) {
            const qsizetype before = errors.size();
            clock.advance(delay - 1);
            QCOMPARE(errors.size(), before);
            clock.advance(1);
            QTRY_COMPARE(errors.size(), before + 1);
        }
        QVERIFY(endpoint.listen());
        clock.advance(5000);
        QTRY_VERIFY(client->isConnected());
        QCOMPARE(endpoint.connections(), 2);

        endpoint.dropConnections();
        QTRY_VERIFY(!client->isConnected());
        clock.advance(999);
        QCOMPARE(endpoint.connections(), 2);
        clock.advance(1);
        QTRY_COMPARE(endpoint.connections(), 3);
        QTRY_VERIFY(client->isConnected());
    }
};

TRADVALE_TEST_MAIN(SocketIoClientTest)
#include "tst_socketio_client.moc"
