/*
 * Checks SocketService over real connections to a local Socket.IO peer, with faked stores and a
 * fake clock. The peer runs for the whole class and records what it receives as events; each test
 * starts its own service and compares those events with what the service reports. Network traffic
 * takes real time, so results are polled with QTRY macros, while reconnection delays follow the
 * fake clock and pass only when a test advances it. The service takes its token from
 * SessionManager, so a test normally stores one before startService().
 */
#include "FakeClock.h"
#include "FakePlatform.h"
#include "RawEngineEndpoint.h"
#include "SocketIoPeer.h"
#include "TestSupport.h"

#include "core/Services.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

namespace {

// Gives one text per event, in the order recorded. A missing key or a value that is not text
// becomes an empty string, so the list is as long as the event list.
QStringList values(const QList<QJsonObject> &events, const QString &key)
{
    QStringList result;
    for (const QJsonObject &event : events)
        result << event.value(key).toString();
    return result;
}

// One token for each handshake, oldest first, so the list also shows how many connection attempts
// got that far.
QStringList handshakeTokens(const SocketIoPeer &peer)
{
    QStringList tokens;
    for (const QJsonObject &event : peer.events(QStringLiteral("handshake")))
        tokens << event.value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString();
    return tokens;
}

// The rooms joined on the server by the connection of the latest handshake.
QStringList roomsOfLatestConnection(const SocketIoPeer &peer)
{
    const QList<QJsonObject> handshakes = peer.events(QStringLiteral("handshake"));
    // QTRY macros call this before the first handshake has arrived, and last() must not be called
    // on an empty list.
    if (handshakes.isEmpty())
        return {};
    const QString sid = handshakes.last().value(QLatin1String("sid")).toString();
    QStringList rooms;
    for (const QJsonObject &join : peer.events(QStringLiteral("join"))) {
        // Joins of earlier connections stay in the record, so they are filtered out by sid.
        // Without this a room joined before a restart would pass for one that was joined again.
        if (join.value(QLatin1String("sid")) == sid)
            rooms << join.value(QLatin1String("payload")).toObject().value(QLatin1String("conversation_id")).toString();
    }
    return rooms;
}

} // namespace

// Only the peer is shared between tests. The service is declared last and so destroyed first,
// before the clock, the platform and the peer.
class SocketServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SocketIoPeer> m_peer;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<SocketService> m_service;

    // Returns once init() has completed, which does not yet mean connected: tests that need the
    // connection poll isConnected() afterwards. The reference is valid until cleanup() destroys
    // the service.
    SocketService &startService()
    {
        m_service = std::make_unique<SocketService>();
        syncAwait(m_service->init());
        return *m_service;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests connect with these two tokens and also with the empty one of a signed-out
        // user, while "mallory" is refused.
        m_peer = std::make_unique<SocketIoPeer>(SocketIoPeer::Options{{"alice", "alice-renewed"}, {}, {}});
        QVERIFY2(m_peer->start(), qPrintable(m_peer->errorString()));
        // The peer knows its address only after starting, and the configuration has to be reloaded
        // for the changed variable to take effect.
        qputenv("TRADVALE_SOCKET_URL", m_peer->url().toString().toUtf8());
        AppConfig::reload();
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The restart test stops the peer. Should it fail before starting it again, the following
        // tests would have no server without this check.
        if (!m_peer->isRunning())
            QVERIFY2(m_peer->start(), qPrintable(m_peer->errorString()));
        // The tests compare exact event counts, so each has to begin with an empty record.
        m_peer->clearEvents();
        m_platform = std::make_unique<FakePlatform>();
        m_clock = std::make_unique<FakeClock>();
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        // The registry and the service go first, while the clock and the stores they were created
        // with still exist.
        Services::reset();
        m_service.reset();
        // Every connection of this test is gone before the next one starts.
        QTRY_COMPARE(m_peer->events(QStringLiteral("engine_close")).size(),
                     m_peer->events(QStringLiteral("engine_open")).size());
        m_clock.reset();
        m_platform.reset();
    }

    void handshakeCarriesTheTokenStoredAtConnectionTime()
    {
        SocketService &service = startService();
        QSignalSpy connectedChanges(&service, &SocketService::isConnectedChanged);
        QTRY_VERIFY(service.isConnected());
        // Polls although the client already reports a connection: the peer's record of the
        // handshake may arrive a little later.
        QTRY_COMPARE(m_peer->events(QStringLiteral("handshake")).size(), 1);
        // Without a sign-in the token is sent as an empty string; the field is not left out.
        QCOMPARE(m_peer->events(QStringLiteral("handshake")).first().value(QLatin1String("auth")).toObject(),
                 (QJsonObject{{"token", ""}}));

        // A token stored later is for the next handshake; it does not reconnect.
        SessionManager::setAuth(QStringLiteral("alice"));
        QVERIFY(service.isConnected());

        service.reconnectWithToken();
        // The old connection is given up before reconnectWithToken() returns, so the drop can be
        // checked without polling.
        QVERIFY(!service.isConnected());
        QTRY_VERIFY(service.isConnected());
        QTRY_COMPARE(handshakeTokens(*m_peer), (QStringList{"", "alice"}));
        // The first connection left its namespace before closing.
        QTRY_COMPARE(values(m_peer->events(QStringLiteral("disconnect")), QStringLiteral("reason")),
                 QStringList{"client namespace disconnect"});
        QCOMPARE(connectedChanges.count(), 3); // up, down, up
    }

    void signingOutDisconnectsAndForgetsTheToken()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        SocketService &service = startService();
        QTRY_VERIFY(service.isConnected());

        SessionManager::clearSession();
        // The sign-out takes effect inside clearSession(), again with no polling.
        QVERIFY(!service.isConnected());
        QTRY_COMPARE(values(m_peer->events(QStringLiteral("disconnect")), QStringLiteral("reason")),
                     QStringList{"client namespace disconnect"});
        // No automatic reconnection after a sign-out.
        m_clock->advance(60'000);
        // The first automatic attempt would come within 1.5 s of clock time, so after a full
        // minute a second handshake would show if one were scheduled.
        QCOMPARE(m_peer->events(QStringLiteral("handshake")).size(), 1);

        service.reconnectWithToken();
        QTRY_VERIFY(service.isConnected());
        QTRY_COMPARE(handshakeTokens(*m_peer), (QStringList{"alice", ""}));
    }

    void signingOutDropsMessagesHeldForTheOldSession()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        SocketService &service = startService();
        // Still connecting, so the message is held.
        service.sendMessage(QStringLiteral("c1"), QStringLiteral("typed before signing out"),
                            QStringLiteral("USER"), QStringLiteral("u1"));
        SessionManager::clearSession();

        service.reconnectWithToken();
        service.joinRoom(QStringLiteral("c9"));
        // Waits for the join on the new connection, so that the check for held messages below is
        // made only after the service has sent what it had queued.
        QTRY_COMPARE(roomsOfLatestConnection(*m_peer), QStringList{"c9"});
        QCOMPARE(handshakeTokens(*m_peer).last(), QString());
        // Frames arrive in order: a held message would have come before the join.
        QCOMPARE(m_peer->events(QStringLiteral("send_message")).size(), 0);
    }

    void roomsJoinedWhileDownAreJoinedOnConnecting()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        m_service = std::make_unique<SocketService>();
        // One room is requested before init() and one while the connection is being made. Both
        // have to be remembered and joined, in that order, once the connection stands.
        m_service->joinRoom(QStringLiteral("c1"));
        syncAwait(m_service->init());
        m_service->joinRoom(QStringLiteral("c2"));
        m_service->sendMessage(QStringLiteral("c1"), QStringLiteral("hello"), QStringLiteral("USER"),
                               QStringLiteral("u1"));
        QVariantList received;
        m_service->onMessageReceived([&](const QVariantMap &message) { received << message; });

        QTRY_COMPARE(received.size(), 1);
        QTRY_COMPARE(roomsOfLatestConnection(*m_peer), (QStringList{"c1", "c2"}));
        const QVariantMap message = received.first().toMap();
        QCOMPARE(message.value("conversation_id"), QVariant("c1"));
        QCOMPARE(message.value("content"), QVariant("hello"));
        QCOMPARE(message.value("sender_type"), QVariant("USER"));
        QCOMPARE(message.value("sender_id"), QVariant("u1"));
    }

    void removedListenersStopReceiving()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        SocketService &service = startService();
        service.joinRoom(QStringLiteral("c1"));
        QStringList first, second, tied;
        // The three listeners differ in how they end: the first is removed by its id, the second
        // stays, and the third lasts as long as its context object.
        const auto firstId = service.onMessageReceived(
            [&](const QVariantMap &m) { first << m.value("content").toString(); });
        service.onMessageReceived([&](const QVariantMap &m) { second << m.value("content").toString(); });
        auto context = std::make_unique<QObject>();
        service.onMessageReceived([&](const QVariantMap &m) { tied << m.value("content").toString(); },
                                  context.get());
        QTRY_VERIFY(service.isConnected());

        service.sendMessage(QStringLiteral("c1"), QStringLiteral("one"), QStringLiteral("USER"), QStringLiteral("u1"));
        QTRY_COMPARE(second.size(), 1);

        service.offMessageReceived(firstId);
        context.reset();
        service.sendMessage(QStringLiteral("c1"), QStringLiteral("two"), QStringLiteral("USER"), QStringLiteral("u1"));
        // The second listener is the control: once it has "two", the message was delivered, and
        // the other two lists can be compared without polling.
        QTRY_COMPARE(second, (QStringList{"one", "two"}));
        QCOMPARE(first, QStringList{"one"});
        QCOMPARE(tied, QStringList{"one"});
    }

    void leavingTheLastHolderLeavesTheRoom()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        SocketService &service = startService();
        QTRY_VERIFY(service.isConnected());
        // Joins are counted per room. Two joins need two leaves, and the first leave only lowers
        // the count, so c1 is still listed after it.
        service.joinRoom(QStringLiteral("c1"));
        service.joinRoom(QStringLiteral("c1"));
        service.leaveRoom(QStringLiteral("c1"));
        QCOMPARE(service.joinedRooms(), QStringList{"c1"});
        service.leaveRoom(QStringLiteral("c1"));
        QVERIFY(service.joinedRooms().isEmpty());
        QTRY_COMPARE(m_peer->events(QStringLiteral("leave")).size(), 1);
        // Each joinRoom() call on a live connection sends its own join, but only the last
        // leaveRoom() sends a leave: two joins against one leave.
        QCOMPARE(m_peer->events(QStringLiteral("join")).size(), 2);
    }

    // A refused token is not retried; the next token stored (a renewal, or
    // another user signing in) brings the socket back.
    void aRefusedTokenWaitsForTheNextToken_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("renewal") << false;
        QTest::newRow("another sign-in") << true;
    }
    void aRefusedTokenWaitsForTheNextToken()
    {
        QFETCH(bool, signIn);
        // Has to come before the connection is made. It announces the expected message, and Qt
        // Test fails the test if that message never appears.
        QTest::ignoreMessage(QtDebugMsg, "Socket error: invalid token");
        SessionManager::setAuth(QStringLiteral("mallory"));
        SocketService &service = startService();

        QTRY_COMPARE(m_peer->events(QStringLiteral("engine_close")).size(), 1);
        QCOMPARE(m_peer->events(QStringLiteral("handshake")).first().value(QLatin1String("accepted")), false);
        QVERIFY(!service.isConnected());
        // Retrying with the same token is pointless: it waits for a new one.
        m_clock->advance(60'000);
        // Counts opened connections, not handshakes, so an attempt that broke off early would be
        // noticed too.
        QCOMPARE(m_peer->events(QStringLiteral("engine_open")).size(), 1);

        if (signIn) {
            SessionManager::startSession(QStringLiteral("alice"), QStringLiteral("refresh"));
            // As the sign-in does right after storing the tokens.
            service.reconnectWithToken();
        } else {
            // Storing a token is enough to reconnect here because the socket is waiting after a
            // refusal. On a live connection the same call changes nothing until the next
            // handshake.
            SessionManager::setAuth(QStringLiteral("alice"));
        }
        QTRY_VERIFY(service.isConnected());
        // The sign-in row stores a token and also asks for a reconnection; the list allows only
        // one handshake with "alice" for both.
        QTRY_COMPARE(handshakeTokens(*m_peer), (QStringList{"mallory", "alice"}));
    }

    // The server ending the connection is final (as a refused token is):
    // no automatic attempt however long we wait, yet a restart by the
    // application still connects.
    void aDisconnectByTheServerIsFinal()
    {
        RawEngineEndpoint endpoint;
        QVERIFY(endpoint.listen());
        qputenv("TRADVALE_SOCKET_URL", endpoint.url().toString().toUtf8());
        AppConfig::reload();
        // Runs on every way out, including the early return of a failed QVERIFY. Otherwise the
        // later tests would try to connect to an endpoint that no longer exists.
        auto restoreUrl = qScopeGuard([this] {
            qputenv("TRADVALE_SOCKET_URL", m_peer->url().toString().toUtf8());
            AppConfig::reload();
        });
        SocketService &service = startService();
        QTRY_VERIFY(service.isConnected());

        // An Engine.IO message (4) holding a Socket.IO disconnect packet (1): the server ends the
        // session at protocol level while the transport itself is still open.
        endpoint.sendText(QStringLiteral("41"));
        QTRY_VERIFY(!service.isConnected());
        m_clock->advance(3600'000);
        // Advancing the clock only fires timers. This short real wait gives a connection started
        // by one of them time to reach the endpoint and be counted.
        QTest::qWait(50);
        QCOMPARE(endpoint.connections(), 1);

        service.reconnectWithToken();
        QTRY_VERIFY(service.isConnected());
        QCOMPARE(endpoint.connections(), 2);
    }

    void survivesAServerRestartWithRoomsAndRenewedToken()
    {
        SessionManager::setAuth(QStringLiteral("alice"));
        SocketService &service = startService();
        service.joinRoom(QStringLiteral("c1"));
        QStringList received;
        service.onMessageReceived([&](const QVariantMap &m) { received << m.value("content").toString(); });
        QTRY_VERIFY(service.isConnected());
        // Stored while connected, so it does not reconnect; it must be used by the handshake that
        // follows the restart.
        SessionManager::setAuth(QStringLiteral("alice-renewed")); // a token renewal meanwhile

        m_peer->stop();
        QTRY_VERIFY(!service.isConnected());
        QVERIFY2(m_peer->start(), qPrintable(m_peer->errorString()));
        // The delay lies between 0.5 and 1.5 s, so 1500 ms covers the longest case. The peer has
        // to be running again before this, or the first attempt would fail.
        m_clock->advance(1500); // the first delay is 1 s, give or take half
        QTRY_VERIFY(service.isConnected());

        QTRY_COMPARE(handshakeTokens(*m_peer), (QStringList{"alice", "alice-renewed"}));
        // The test does not join again: the service itself has to restore c1 on the new
        // connection.
        QTRY_COMPARE(roomsOfLatestConnection(*m_peer), QStringList{"c1"});
        service.sendMessage(QStringLiteral("c1"), QStringLiteral("still here"), QStringLiteral("USER"),
                            QStringLiteral("u1"));
        QTRY_COMPARE(received, QStringList{"still here"});
    }

    void theRegisteredServiceIsFoundByType()
    {
        // Asking for a service before one is registered throws; it does not return a null
        // reference or create an instance.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SocketService::to());
        auto *service = new SocketService;
        Services::put<SocketService>(service);
        // Compares addresses, so it has to be the registered object itself.
        QCOMPARE(&SocketService::to(), service);
        delete service;
    }
};

TRADVALE_TEST_MAIN(SocketServiceTest)
#include "tst_socket_service.moc"
