#include "FakeClock.h"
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
};

TRADVALE_TEST_MAIN(SocketIoClientTest)
#include "tst_socketio_client.moc"
