/*
 * Runs the chat detail and chat list controllers against a faked REST backend and a local
 * SocketIoPeer server. The server is created once for the whole run, while the environment,
 * session and socket service are set up again before every test, with the socket already
 * connected. Tests open a screen through the Navigator or build one directly, send through its
 * compose text, and read the message list back as "content|state" strings. Joins and leaves are
 * checked against the events the server recorded. Network traffic needs real waiting, but the echo
 * timeout and reconnection delays follow env->clock, which tests advance by hand.
 */
#include "AppFixtures.h"
#include "SocketIoPeer.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"
#include "orders/ChatDetailController.h"
#include "orders/ChatListController.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonObject>

#include <memory>

namespace {

// Sender u1 is the signed-in user of these tests and gets the type USER; other senders get
// BUSINESS, so a test that needs another buyer must overwrite sender_type. All messages carry the
// same created_at.
QJsonObject message(const QString &id, const QString &sender, const QString &content, const QString &conversation = "c1")
{
    return QJsonObject{{"id", id}, {"conversation_id", conversation}, {"sender_type", sender == "u1" ? "USER" : "BUSINESS"},
                       {"sender_id", sender}, {"content", content}, {"created_at", "2026-03-01T10:00:00Z"}};
}

// Flattens each row to "content|state" so that one comparison covers order, text and delivery
// state. A settled message has an empty state and reads "Hello|", while an unconfirmed one reads
// "Hello|pending".
QStringList contents(ChatDetailController *screen)
{
    QStringList out;
    for (int row = 0; row < screen->messages()->count(); ++row)
        out << screen->messages()->at(row).value("content").toString() + u'|' + screen->messages()->at(row).value("state").toString();
    return out;
}

// Lists the conversation ids of the recorded events of one type, keeping repeats, so its size
// counts joins from all connections and not just the screen's. Passing "leave" gives the
// departures in the same form.
QStringList joinsOf(const SocketIoPeer &peer, const QString &type = QStringLiteral("join"))
{
    QStringList rooms;
    for (const QJsonObject &event : peer.events(type))
        rooms << event.value("payload").toObject().value("conversation_id").toString();
    return rooms;
}

} // namespace

class TestChat : public QObject
{
    Q_OBJECT

    QString token;
    // Outlives the single test, so a test that stops it leaves a stopped server behind for init()
    // to start again.
    std::unique_ptr<SocketIoPeer> peer;
    std::unique_ptr<ScreenEnvironment> env;
    // Not owned here: init() hands the object to Services, and cleanup() just clears this pointer.
    SocketService *socket = nullptr;

    // Goes through the Navigator so that the screen gets its arguments and life cycle from the
    // route. The result is null if the current controller is of another type, and it is not the
    // caller's to delete.
    ChatDetailController *openChat(const QString &conversation, bool isBusiness = false)
    {
        Navigator::instance().push("/chat-detail", QVariantMap{{"conversation_id", conversation}, {"title", "Greenleaf"},
                                                               {"is_business", isBusiness}});
        return qobject_cast<ChatDetailController *>(Navigator::instance().currentController());
    }

    // Another party in the room, on its own connection.
    std::unique_ptr<SocketService> otherParty()
    {
        // The connection lasts as long as the returned pointer, so the caller must keep it. The
        // join may still be on its way to the server on return; a caller that depends on it waits
        // for the recorded event.
        auto other = std::make_unique<SocketService>();
        syncAwait(other->init());
        other->joinRoom("c1");
        return other;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The subject matches the sender id that message() treats as the user. The peer's options
        // and the session get the same token.
        token = makeLongLivedJwt({{"sub", "u1"}});
        peer = std::make_unique<SocketIoPeer>(SocketIoPeer::Options{{token}, {}, {}});
        QVERIFY2(peer->start(), qPrintable(peer->errorString()));
    }

    void init()
    {
        // Some tests end with the server stopped, and the next one must not depend on which test
        // ran before it.
        if (!peer->isRunning())
            QVERIFY2(peer->start(), qPrintable(peer->errorString()));
        peer->clearEvents();
        env = std::make_unique<ScreenEnvironment>();
        // The address is taken from the running server, and the variable is set before reload() so
        // that the configuration can pick it up before the socket service is created.
        qputenv("TRADVALE_SOCKET_URL", peer->url().toString().toUtf8());
        AppConfig::reload();
        syncAwait(SessionManager::initSharedPrefrence());
        SessionManager::startSession(token, token);
        socket = Services::put<SocketService>(new SocketService);
        syncAwait(socket->init());
        // Each test starts from a live connection; those that need it down stop the server and
        // wait for the drop themselves.
        QTRY_VERIFY(socket->isConnected());
    }

    void cleanup()
    {
        // Screens are closed first, while the session and the environment they work with still
        // exist.
        Navigator::instance().reset();
        SessionManager::clearSession();
        env.reset();
        socket = nullptr;
    }

    // Messages load first, then the room is joined and the listener added;
    // a screen closed before its messages came never joins.
    // The page binds the title before init() reads it from the arguments.
    void titleReachesThePageAfterInit()
    {
        ChatDetailController screen;
        // Watches from before setRoute(), so the single signal expected below covers setRoute()
        // and init() together.
        QSignalSpy titleChanged(&screen, &ChatDetailController::titleChanged);
        screen.setRoute(QVariantMap{{"conversation_id", "c1"}, {"title", "greenleaf"}}, QUrlQuery());
        screen.init();
        QCOMPARE(titleChanged.size(), 1);
        QCOMPARE(screen.title(), QStringLiteral("greenleaf"));
        // The title keeps its lower case "greenleaf", while the avatar letter is raised to "G".
        QCOMPARE(screen.avatarLetter(), QStringLiteral("G"));
        // This screen was built without the Navigator, so the test has to shut it down itself.
        screen.shutDown();
    }

    // The header tells the socket's real state. The page binds it before
    // init() finds the socket, and re-reads it only when told it changed:
    // an already connected socket must show as connected, and so must every
    // drop and return of the connection while messages come and go.
    void headerFollowsTheRealSocket()
    {
        env->backend.on("GET", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        ChatDetailController screen;
        screen.setRoute(QVariantMap{{"conversation_id", "c1"}, {"title", "Greenleaf"}}, QUrlQuery());
        QString header = screen.connectionText();
        // The text is refreshed by the signal alone, as a page binding would be. Comparing this
        // copy instead of calling connectionText() again makes a missing signal fail the test.
        connect(&screen, &ChatDetailController::isConnectedChanged, &screen, [&] { header = screen.connectionText(); });
        screen.init();
        QTRY_VERIFY(screen.hasJoined());
        QCOMPARE(header, QStringLiteral("Real-Time Connected"));

        auto other = otherParty();
        // One join is the screen's and one the other party's. Sending waits for both so that the
        // message finds the two of them in the room.
        QTRY_COMPARE(joinsOf(*peer).size(), 2);
        other->sendMessage("c1", "From the shop", "BUSINESS", "u2");
        QTRY_COMPARE(contents(&screen), QStringList{"From the shop|"});
        screen.setComposeText("Is it fresh?");
        screen.sendMessage();
        QTRY_COMPARE(contents(&screen), (QStringList{"From the shop|", "Is it fresh?|"}));
        QCOMPARE(header, QStringLiteral("Real-Time Connected"));

        // The other party leaves before the server stops, so that only the screen's connection
        // takes part in the reconnect.
        other.reset();
        peer->stop();
        QTRY_COMPARE(header, QStringLiteral("Connecting..."));
        QVERIFY2(peer->start(), qPrintable(peer->errorString()));
        // Each turn moves the process clock by one second, to let a reconnection delay run out,
        // and then gives the network 100 ms of real time. Forty turns cover 40 seconds of delays
        // in about 4 real seconds.
        for (int i = 0; i < 40 && !socket->isConnected(); ++i) {
            env->clock.advance(1000);
            QTest::qWait(100);
        }
        QTRY_COMPARE(header, QStringLiteral("Real-Time Connected"));
        screen.shutDown();
    }

    void joinsAfterLoadingAndNeverWhenClosedFirst()
    {
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{message("m1", "u2", "Hello")}}});
        slow.delayMs = 400;
        env->backend.on("GET", "/chat/conversations/c1/messages", slow);
        env->backend.on("GET", "/chat/conversations/c2/messages", slow);
        auto *screen = openChat("c1");
        QVERIFY(screen->isLoading());
        // Well inside the 400 ms the reply takes, so a join made before the messages arrive would
        // show here.
        QTest::qWait(150);
        QVERIFY(!socket->joinedRooms().contains("c1"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(contents(screen), QStringList{"Hello|"});
        QVERIFY(!screen->messages()->at(0).value("is_me").toBool());
        QTRY_COMPARE(joinsOf(*peer), QStringList{"c1"});

        openChat("c2");
        Navigator::instance().pop();
        // Runs past the 400 ms reply for c2, so a late answer has had time to cause a wrong join
        // before the checks below.
        QTest::qWait(700);
        QCOMPARE(joinsOf(*peer), QStringList{"c1"});
        QCOMPARE(socket->joinedRooms(), QStringList{"c1"});
    }

    // While connected a message goes over the socket; another party's
    // message leaves the temporary entry alone, its own echo replaces it.
    void socketSendAndEcho()
    {
        env->backend.on("GET", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        auto *screen = openChat("c1");
        QTRY_VERIFY(screen->hasJoined());
        auto other = otherParty();
        QTRY_COMPARE(joinsOf(*peer).size(), 2);

        // Blank text is not sent, and unlike a real send it leaves the compose field as it was.
        screen->setComposeText("   ");
        screen->sendMessage();
        QCOMPARE(screen->composeText(), QStringLiteral("   "));
        QCOMPARE(screen->messages()->count(), 0);

        other->sendMessage("c1", "From the shop", "BUSINESS", "u2");
        QTRY_COMPARE(screen->messages()->count(), 1);
        // The outer spaces are trimmed from the message, and the field is emptied at once, without
        // waiting for the echo.
        screen->setComposeText(" Is it fresh? ");
        screen->sendMessage();
        QCOMPARE(screen->composeText(), QString());
        // Checked without a wait after sending, so the entry is still the temporary one; the later
        // QTRY_COMPARE sees it settled by the echo.
        QCOMPARE(contents(screen).last(), QStringLiteral("Is it fresh?|pending"));
        QVERIFY(screen->messages()->at(1).value("id").toString().startsWith("temp-"));
        QVERIFY(screen->messages()->at(1).value("is_me").toBool());
        QTRY_COMPARE(contents(screen), (QStringList{"From the shop|", "Is it fresh?|"}));
        // The message went over the socket, so it must not be posted a second time over REST.
        QCOMPARE(env->backend.count("POST", "/chat/conversations/c1/messages"), 0);
        // The server records both connections, and the first send it saw was the other party's.
        QCOMPARE(peer->events("send_message").first().value("payload").toObject().value("sender_id").toString(), QStringLiteral("u2"));
    }

    // No echo within ten seconds marks the entry failed; its late echo still clears it.
    void socketSendWithoutEchoFails()
    {
        env->backend.on("GET", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        auto *screen = openChat("c1");
        QTRY_VERIFY(screen->hasJoined());
        screen->setComposeText("Anyone?");
        screen->sendMessage();
        // No wait stands between sending and this jump, so the real echo has not been handled when
        // the ten seconds run out. It arrives during the QTRY_COMPARE below and turns "failed"
        // into an empty state.
        env->clock.advance(10'000);
        QCOMPARE(contents(screen), QStringList{"Anyone?|failed"});
        QTRY_COMPARE(contents(screen), QStringList{"Anyone?|"});
    }

    // With the socket down the REST reply takes the entry's place; a refusal
    // marks it failed, and Retry sends it again.
    void restSendReplacesInPlaceAndRetries()
    {
        env->backend.on("GET", "/chat/conversations/c1/messages",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{message("m1", "u2", "Hi")}}}));
        // The drop has to be noticed before the message is sent, or it would go over the socket
        // instead of REST.
        peer->stop();
        QTRY_VERIFY(!socket->isConnected());
        auto *screen = openChat("c1");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->connectionText(), QStringLiteral("Connecting..."));

        env->backend.on("POST", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 400));
        screen->setComposeText("First");
        screen->sendMessage();
        QTRY_COMPARE(contents(screen), (QStringList{"Hi|", "First|failed"}));
        // Kept because retryMessage() finds the entry by this id. The same id is used for both
        // retries, so an entry that fails again must keep it.
        const QString tempId = screen->messages()->at(1).value("id").toString();

        // A dropped connection has to end in the same failed state as the refusal with status 400
        // above.
        env->backend.on("POST", "/chat/conversations/c1/messages", FakeReply::dropped());
        screen->retryMessage(tempId);
        QTRY_COMPARE(contents(screen), (QStringList{"Hi|", "First|failed"}));

        // The saved id depends on the text, "First" giving m2 and "Second" m3, so each reply can
        // be traced to its entry.
        env->backend.on("POST", "/chat/conversations/c1/messages", [](const RecordedRequest &request) {
            const QString content = request.json().toObject().value("content").toString();
            FakeReply saved = FakeReply::json(QJsonObject{
                {"status", "success"}, {"data", message(content == "First" ? "m2" : "m3", "u1", content)}});
            // The delay keeps the retry of "First" open while "Second" is sent, so two requests
            // are under way and each reply must replace its own row.
            saved.delayMs = 200;
            return saved;
        });
        screen->retryMessage(tempId);
        screen->setComposeText("Second");
        screen->sendMessage();
        QTRY_COMPARE(screen->messages()->at(1).value("id").toString(), QStringLiteral("m2"));
        QTRY_COMPARE(screen->messages()->at(2).value("id").toString(), QStringLiteral("m3"));
        QCOMPARE(contents(screen), (QStringList{"Hi|", "First|", "Second|"}));
        // The posted body holds the content and nothing else, with no temporary id and no sender.
        QCOMPARE(env->backend.requests("POST", "/chat/conversations/c1/messages").last().body, QByteArray("{\"content\":\"Second\"}"));
    }

    // A message sent while the history still loads stays, with its failure
    // mark, after the history.
    void sendDuringASlowLoadIsKept()
    {
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{message("m1", "u2", "Hi")}}});
        // The history takes 500 ms while the refusal has no delay, so the entry has already failed
        // when the history arrives.
        slow.delayMs = 500;
        env->backend.on("GET", "/chat/conversations/c1/messages", slow);
        env->backend.on("POST", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 400));
        peer->stop();
        QTRY_VERIFY(!socket->isConnected());
        auto *screen = openChat("c1");
        QVERIFY(screen->isLoading());
        screen->setComposeText("Early");
        screen->sendMessage();
        QTRY_COMPARE(contents(screen), QStringList{"Early|failed"});
        QTRY_VERIFY(!screen->isLoading());
        // The loaded history goes in front of the entry instead of replacing the list, and the
        // failure mark survives.
        QCOMPARE(contents(screen), (QStringList{"Hi|", "Early|failed"}));
    }

    // Two screens of one conversation: closing one keeps the other's room
    // and listener; after a server restart the room is joined again.
    void closingOneScreenAndServerRestart()
    {
        env->backend.on("GET", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        // Gives the chat screens a page to return to when the last of them is popped.
        Navigator::instance().push("/marketplace-cart");
        auto *first = openChat("c1");
        QTRY_VERIFY(first->hasJoined());
        auto *second = openChat("c1", true);
        QTRY_VERIFY(second->hasJoined());
        Navigator::instance().pop();
        QCOMPARE(socket->joinedRooms(), QStringList{"c1"});
        // Allows a wrongly sent leave to reach the server before its absence is checked.
        QTest::qWait(200);
        QCOMPARE(joinsOf(*peer, "leave"), QStringList{});

        // Drops the joins from before the restart, so the "c1" found afterwards can only be the
        // new one.
        peer->clearEvents();
        peer->stop();
        QTRY_VERIFY(!socket->isConnected());
        QVERIFY2(peer->start(), qPrintable(peer->errorString()));
        // The client's reconnection delays run on the process clock.
        for (int i = 0; i < 40 && !socket->isConnected(); ++i) {
            env->clock.advance(1000);
            QTest::qWait(100);
        }
        QTRY_VERIFY(socket->isConnected());
        QTRY_COMPARE(joinsOf(*peer), QStringList{"c1"});
        QCOMPARE(first->connectionText(), QStringLiteral("Real-Time Connected"));
        auto other = otherParty();
        other->sendMessage("c1", "After the restart", "BUSINESS", "u2");
        QTRY_COMPARE(contents(first), QStringList{"After the restart|"});

        Navigator::instance().pop();
        // With the last screen of the conversation gone, the room is left, and just once.
        QTRY_COMPARE(joinsOf(*peer, "leave"), QStringList{"c1"});
    }

    // The business side: a colleague's message is on the user's own side,
    // the buyer's on the other.
    void ownSide()
    {
        // u7 is not the signed-in u1, so on the business side ownership has to follow the sender
        // type and not the sender id.
        QJsonObject colleague = message("m1", "u7", "Colleague");
        QJsonObject buyer = message("m2", "u9", "Buyer");
        // message() would mark u9 as BUSINESS, which would put the buyer on the user's own side.
        buyer.insert("sender_type", "USER");
        env->backend.on("GET", "/chat/conversations/c1/messages",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{colleague, buyer}}}));
        auto *screen = openChat("c1", true);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->messages()->at(0).value("is_me").toBool());
        QVERIFY(!screen->messages()->at(1).value("is_me").toBool());
    }

    // The list: names and avatars by side, a reload when the conversation closes.
    void conversationList()
    {
        env->backend.on("GET", "/chat/user/conversations", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{
            QJsonObject{{"id", "c1"}, {"updated_at", "2026-03-01T11:00:00Z"}},
            QJsonObject{{"id", "c2"}, {"business_name", ""}, {"last_message", "Thanks"}}}}}));
        env->backend.on("GET", "/chat/conversations/c1/messages", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        Navigator::instance().push("/chat-list");
        auto *list = qobject_cast<ChatListController *>(Navigator::instance().currentController());
        QVERIFY(!list->isBusiness());
        QTRY_COMPARE(list->conversationCount(), 2);
        const QVariantMap store = list->rows().at(0).toMap();
        QCOMPARE(store.value("name").toString(), QStringLiteral("Store"));
        QCOMPARE(store.value("avatar").toString(), QStringLiteral("S"));
        QCOMPARE(store.value("preview").toString(), QStringLiteral("Tap to open chat"));
        const QVariantMap empty = list->rows().at(1).toMap();
        QCOMPARE(empty.value("name").toString(), QString());
        QCOMPARE(empty.value("avatar").toString(), QStringLiteral("C"));
        QCOMPARE(empty.value("time").toString(), QString());

        list->openConversation(0);
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/chat-detail"));
        QCOMPARE(Navigator::instance().argumentsStack().last().toMap().value("title").toString(), QStringLiteral("Store"));
        // Swapped while the conversation is on top, so the count can reach 0 only if closing it
        // makes the list fetch again.
        env->backend.on("GET", "/chat/user/conversations", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        Navigator::instance().pop();
        QTRY_COMPARE(list->conversationCount(), 0);

        // A valid reply with status 200 but a bare array instead of an object still counts as a
        // failed load and must raise the notice.
        env->backend.on("GET", "/chat/user/conversations", FakeReply::raw("[]", 200, "application/json"));
        syncAwait(list->fetchConversations());
        QVERIFY(env->notices.last().startsWith("Error / Failed to load conversations: "));
    }
};

TRADVALE_TEST_MAIN(TestChat)
#include "tst_chat.moc"
