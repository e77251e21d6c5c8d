/*
 * Checks the socket.io text formats and the reconnection delays as plain function calls, with no
 * socket or clock involved. Most tests come in pairs: a slot ending in _data fills a table, and
 * QtTest runs the slot of the same name once per row. In the decoding tables an empty optional
 * means the input must be refused. Packets that are accepted get encoded again and must give the
 * very text they came from, so a change to one direction has to be matched in the other.
 */
#include "TestSupport.h"

#include "net/socketio/Backoff.h"
#include "net/socketio/Packet.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace socketio;
using namespace std::chrono_literals;

// Table columns hold their values as QVariant, so QtTest wants these types declared before
// addColumn names them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<SocketPacket>)
Q_DECLARE_METATYPE(std::optional<EnginePacket>)

namespace {

// Builds an expected packet. The defaults are the root namespace, no ack id and no data, so a row
// names only what differs.
SocketPacket packet(SocketPacket::Type type, QByteArray data = {}, QString nsp = QStringLiteral("/"),
                    std::optional<qint64> ackId = std::nullopt)
{
    // The fields are filled by position, and their order is not that of the parameters: data comes
    // last here.
    return SocketPacket{type, nsp, ackId, data};
}

} // namespace

class SocketIoPacketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, so refusing malformed input must not print a warning either.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void decodesEngineFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<std::optional<EnginePacket>>("expected");
        using T = EnginePacket::Type;
        QTest::newRow("open") << "0{\"sid\":\"abc\"}" << std::optional(EnginePacket{T::Open, "{\"sid\":\"abc\"}"});
        QTest::newRow("close") << "1" << std::optional(EnginePacket{T::Close, {}});
        QTest::newRow("ping") << "2" << std::optional(EnginePacket{T::Ping, {}});
        QTest::newRow("pong") << "3" << std::optional(EnginePacket{T::Pong, {}});
        // Two layers in one frame: the 4 marks an engine message, and the rest, 2["a"], is a
        // socket packet that this decoder passes on unparsed.
        QTest::newRow("message") << "42[\"a\"]" << std::optional(EnginePacket{T::Message, "2[\"a\"]"});
        QTest::newRow("noop") << "6" << std::optional(EnginePacket{T::Noop, {}});
        QTest::newRow("empty frame") << "" << std::optional<EnginePacket>();
        QTest::newRow("unknown type") << "7" << std::optional<EnginePacket>();
        QTest::newRow("not a digit") << "x2" << std::optional<EnginePacket>();
    }
    void decodesEngineFrames()
    {
        QFETCH(QString, frame);
        QFETCH(std::optional<EnginePacket>, expected);
        QCOMPARE(decodeEnginePacket(frame), expected);
        // Refused frames have nothing to encode, and an empty optional must not be dereferenced.
        if (expected)
            QCOMPARE(encode(*expected), frame);
    }

    // The numbers of the open packet arm the ping watch and size what we
    // send: out-of-range values are brought within bounds, never wrapped.
    void readsTheOpenHandshake_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("pingInterval");
        QTest::addColumn<int>("pingTimeout");
        QTest::addColumn<qint64>("maxPayload");
        // 300,000 ms, applied to interval and timeout separately. Both at the limit add up to
        // 600,000 ms, which fits an int; two unbounded 32-bit maxima would not.
        const int maxPing = 5 * 60 * 1000;
        QTest::newRow("socket.io 4.8")
            << "{\"sid\":\"s1\",\"upgrades\":[],\"pingInterval\":25000,\"pingTimeout\":20000,\"maxPayload\":1000000}"
            << true << 25000 << 20000 << qint64(1000000);
        // A missing maxPayload is no error and reads as 1,000,000. One of the wrong type, as in
        // the text row below, refuses the whole handshake.
        QTest::newRow("no maxPayload") << "{\"sid\":\"s1\",\"pingInterval\":50,\"pingTimeout\":100}" << true << 50
                                       << 100 << qint64(1000000);
        QTest::newRow("largest 32-bit numbers")
            << "{\"sid\":\"s1\",\"pingInterval\":2147483647,\"pingTimeout\":2147483647,\"maxPayload\":2147483647}"
            << true << maxPing << maxPing << qint64(16 * 1024 * 1024);
        // 1e300 fits no integer type, so the bound has to be applied while the number is still a
        // double; converting first would be undefined behaviour.
        QTest::newRow("beyond 64 bits")
            << "{\"sid\":\"s1\",\"pingInterval\":1e300,\"pingTimeout\":1e20,\"maxPayload\":1e300}" << true
            << maxPing << maxPing << qint64(16 * 1024 * 1024);
        // The lower bound applies to maxPayload alone: 0 becomes 4096, while ping values of 1 ms
        // stay as they are.
        QTest::newRow("tiny maxPayload") << "{\"sid\":\"s1\",\"pingInterval\":1,\"pingTimeout\":1,\"maxPayload\":0}"
                                         << true << 1 << 1 << qint64(4096);
        // The zeros in refused rows are fillers; the test compares numbers only when the handshake
        // is valid.
        QTest::newRow("no sid") << "{\"pingInterval\":25000,\"pingTimeout\":20000}" << false << 0 << 0 << qint64(0);
        QTest::newRow("no ping timing") << "{\"sid\":\"s1\"}" << false << 0 << 0 << qint64(0);
        // Too large is brought down to the limit, but zero or negative timing is refused rather
        // than raised.
        QTest::newRow("zero interval") << "{\"sid\":\"s1\",\"pingInterval\":0,\"pingTimeout\":1}" << false << 0 << 0
                                       << qint64(0);
        QTest::newRow("negative timeout") << "{\"sid\":\"s1\",\"pingInterval\":10,\"pingTimeout\":-1e300}" << false
                                          << 0 << 0 << qint64(0);
        QTest::newRow("maxPayload as text")
            << "{\"sid\":\"s1\",\"pingInterval\":10,\"pingTimeout\":10,\"maxPayload\":\"1e6\"}" << false << 0 << 0
            << qint64(0);
        QTest::newRow("not JSON") << "sid=s1" << false << 0 << 0 << qint64(0);
    }
    void readsTheOpenHandshake()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        const auto handshake = decodeOpenHandshake(data);
        // A mismatch leaves the function here, so the handshake below is dereferenced only when it
        // holds a value.
        QCOMPARE(handshake.has_value(), valid);
        if (valid) {
            QCOMPARE(handshake->sid, QStringLiteral("s1"));
            QTEST(handshake->pingInterval, "pingInterval");
            QTEST(handshake->pingTimeout, "pingTimeout");
            QTEST(handshake->maxPayload, "maxPayload");
        }
    }

    // The text is a type digit, then optionally a namespace from "/" to a comma, an ack id in
    // digits, and JSON.
    void decodesSocketPackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<SocketPacket>>("expected");
        using T = SocketPacket::Type;
        QTest::newRow("connected") << "0{\"sid\":\"x\"}" << std::optional(packet(T::Connect, "{\"sid\":\"x\"}"));
        QTest::newRow("connect without auth") << "0" << std::optional(packet(T::Connect));
        QTest::newRow("connect to a namespace")
            << "0/admin,{\"token\":\"t\"}" << std::optional(packet(T::Connect, "{\"token\":\"t\"}", "/admin"));
        QTest::newRow("disconnect") << "1" << std::optional(packet(T::Disconnect));
        // The comma ends the namespace even when nothing follows it, and encoding has to write it
        // back.
        QTest::newRow("disconnect from a namespace")
            << "1/admin," << std::optional(packet(T::Disconnect, {}, "/admin"));
        QTest::newRow("event") << "2[\"receive_message\",{\"id\":\"m1\",\"content\":\"hi\"}]"
                               << std::optional(packet(T::Event, "[\"receive_message\",{\"id\":\"m1\",\"content\":\"hi\"}]"));
        // Only the first digit is the type: 213 reads as type 2 with ack id 13.
        QTest::newRow("event asking for an ack")
            << "213[\"ping\"]" << std::optional(packet(T::Event, "[\"ping\"]", "/", 13));
        QTest::newRow("event with namespace and ack")
            << "2/chat,7[\"a\",1]" << std::optional(packet(T::Event, "[\"a\",1]", "/chat", 7));
        QTest::newRow("ack") << "31[true]" << std::optional(packet(T::Ack, "[true]", "/", 1));
        QTest::newRow("connect_error object") << "4{\"message\":\"invalid token\",\"data\":{\"code\":1}}"
                                              << std::optional(packet(T::ConnectError,
                                                                      "{\"message\":\"invalid token\",\"data\":{\"code\":1}}"));
        QTest::newRow("connect_error text") << "4\"refused\"" << std::optional(packet(T::ConnectError, "\"refused\""));
        // The payload keeps its escapes as received; unescaping them would break the comparison
        // with the original text.
        QTest::newRow("unicode and escapes") << "2[\"m\",{\"c\":\"\\\"é\\\\\\n\"}]"
                                             << std::optional(packet(T::Event, "[\"m\",{\"c\":\"\\\"é\\\\\\n\"}]"));

        QTest::newRow("empty") << "" << std::optional<SocketPacket>();
        QTest::newRow("unknown type") << "9" << std::optional<SocketPacket>();
        QTest::newRow("binary event") << "51-[\"up\",{\"_placeholder\":true,\"num\":0}]" << std::optional<SocketPacket>();
        QTest::newRow("event without data") << "2" << std::optional<SocketPacket>();
        QTest::newRow("event that is not a list") << "2{\"a\":1}" << std::optional<SocketPacket>();
        // An event's first element is its name, so an empty list has none to offer.
        QTest::newRow("event with an empty list") << "2[]" << std::optional<SocketPacket>();
        // The names the client library uses for its own events: a peer
        // sending one must not pass for the library itself.
        for (const char *name : {"connect", "connect_error", "disconnect", "disconnecting", "newListener",
                                 "removeListener"}) {
            // Apart from the name these rows have the shape of an accepted event, so the name
            // alone must cause the refusal.
            QTest::addRow("reserved event name %s", name)
                << QStringLiteral("2[\"%1\",{}]").arg(QLatin1String(name)) << std::optional<SocketPacket>();
        }
        QTest::newRow("broken JSON") << "2[\"a\"," << std::optional<SocketPacket>();
        QTest::newRow("disconnect with data") << "1{\"a\":1}" << std::optional<SocketPacket>();
        // A connect packet may carry an object or nothing, but not a list.
        QTest::newRow("connect with a list") << "0[1]" << std::optional<SocketPacket>();
        QTest::newRow("connect_error without data") << "4" << std::optional<SocketPacket>();
    }
    void decodesSocketPackets()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<SocketPacket>, expected);
        QCOMPARE(decodeSocketPacket(text), expected);
        if (expected)
            QCOMPARE(encode(*expected), text);
    }

    void readsEventNamesAndArguments()
    {
        const auto event = decodeSocketPacket(QStringLiteral("2[\"receive_message\",{\"id\":\"m1\"},2]"));
        QVERIFY(event);
        QCOMPARE(event->eventName(), QStringLiteral("receive_message"));
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(event->eventArgs(), (QJsonArray{QJsonObject{{"id", "m1"}}, 2}));
    }

    void encodesEventsWithTheirKeyOrder()
    {
        // The payload is sent as written: the keys keep the order chosen.
        const SocketPacket event = SocketPacket::event(QStringLiteral("send_message"),
                                                       {"{\"conversation_id\":\"c1\",\"content\":\"a \\\"b\\\"\"}"});
        // Passing the payload through QJsonObject would sort its keys and put content before
        // conversation_id.
        QCOMPARE(encode(event), QStringLiteral("2[\"send_message\",{\"conversation_id\":\"c1\",\"content\":\"a \\\"b\\\"\"}]"));
        QCOMPARE(encode(SocketPacket::event(QStringLiteral("ping"))), QStringLiteral("2[\"ping\"]"));
    }

    void buildsTheWebSocketAddress_data()
    {
        QTest::addColumn<QUrl>("server");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("http") << QUrl("http://127.0.0.1:3000")
                              << QUrl("ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket");
        // The scheme turns from https to wss, and the server's own path is replaced, not extended.
        QTest::newRow("https with a path") << QUrl("https://chat.example.com/ignored")
                                           << QUrl("wss://chat.example.com/socket.io/?EIO=4&transport=websocket");
    }
    void buildsTheWebSocketAddress()
    {
        QFETCH(QUrl, server);
        QFETCH(QUrl, expected);
        QCOMPARE(engineUrl(server), expected);
    }

    void reconnectionDelaysGrowToTheLimit_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QList<qint64>>("delays");
        // random 0.0 and 0.25: floor(r * 10) is even, so the delay moves down
        // by floor(r * 0.5 * d); 0.15 and 0.99: odd, so it moves up.
        QTest::newRow("no deviation") << 0.0 << QList<qint64>{1000, 2000, 4000, 5000, 5000};
        // First delay: floor(0.25 * 10) is 2, even, so 1000 - 125 = 875. Fourth: 8000 - 1000 =
        // 7000, cut to 5000. The limit thus comes after the deviation; cutting 8000 to 5000 first
        // would give 4375.
        QTest::newRow("shortened") << 0.25 << QList<qint64>{875, 1750, 3500, 5000, 5000};
        QTest::newRow("lengthened") << 0.15 << QList<qint64>{1075, 2150, 4300, 5000, 5000};
        // Third delay: 4000 + 1980 = 5980, so the limit is reached one step earlier than in the
        // other rows.
        QTest::newRow("largest") << 0.99 << QList<qint64>{1495, 2990, 5000, 5000, 5000};
    }
    void reconnectionDelaysGrowToTheLimit()
    {
        QFETCH(double, random);
        QFETCH(QList<qint64>, delays);
        // A fixed number in place of the random source makes each delay exact.
        Backoff backoff({}, [random] { return random; });
        QList<qint64> actual;
        for (int i = 0; i < delays.size(); ++i)
            actual << backoff.next().count();
        QCOMPARE(actual, delays);

        // After a reset the sequence starts again from its first delay, not from the limit.
        backoff.reset();
        QCOMPARE(backoff.next().count(), delays.first());
    }

    void reconnectionDelaysStayBoundedForever()
    {
        Backoff backoff;
        // Doubling 1000 ms without a bound would overflow 64 bits by the 55th call, so 2000 calls
        // go far beyond that point. The random source is the default one here, hence a range
        // instead of exact values.
        for (int i = 0; i < 2000; ++i) {
            const auto delay = backoff.next();
            QVERIFY2(delay >= 500ms && delay <= 5000ms, qPrintable(QString::number(delay.count())));
        }
    }
};

// The class is defined in a .cpp file, so the moc output is included below it, where the class is
// already visible.
TRADVALE_TEST_MAIN(SocketIoPacketsTest)
#include "tst_socketio_packets.moc"
