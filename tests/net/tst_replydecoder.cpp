/*
 * Checks how a raw HTTP reply is turned into a decoded one under four different policies, and how
 * strictly single fields are then read from it. No network is involved: status and body are built
 * by hand and passed straight to ReplyDecoder::decode or, as a parsed map, to ReplyReader. Both
 * tests are driven by tables whose rows name a policy or a getter and state the expected value or
 * error text.
 */
#include "TestSupport.h"

#include "net/ReplyDecoder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The "own: " prefix proves that an error went through the policy's raise hook. It does not
// return, so decoding cannot carry on after a raise.
[[noreturn]] void raiseOwn(const QString &message)
{
    throw std::invalid_argument(("own: " + message).toStdString());
}

// The policies of the families as they are declared: the account family's
// error map, the sync family's wrapping, the business family's pass-through,
// and a family that raises.
ReplyPolicy policyNamed(const QString &name)
{
    // Fields that are not named keep the defaults of ReplyPolicy. Designated initialisers must
    // follow the order in which the struct declares its fields, so keep that order when adding
    // one.
    if (name == QLatin1String("error map"))
        return {.family = "test", .undecodableText = "Failed to parse response", .logsUndecodable = false};
    if (name == QLatin1String("wrap as data"))
        return {.family = "test",
                .undecodableText = "Invalid response format",
                .nonObject = ReplyPolicy::NonObject::WrapAsData,
                .success = ReplyPolicy::Success::Either,
                .logsUndecodable = false};
    if (name == QLatin1String("pass through"))
        return {.family = "test",
                .undecodableText = "Invalid response format",
                .nonObject = ReplyPolicy::NonObject::PassThrough,
                .addStatusCode = false,
                .success = ReplyPolicy::Success::SuccessFlag,
                .logsUndecodable = false};
    // Reached by any name not matched above; the rows use "raises". Status 400 is decoded along
    // with 200, so that the message of a refusal reaches the caller, while other statuses raise
    // with unexpectedStatusText.
    return {.family = "test",
            .decodedStatuses = {200, 400},
            .unexpectedStatusText = "Failed to load",
            .undecodable = ReplyPolicy::Undecodable::Raise,
            .undecodableText = "Invalid response format",
            .addStatusCode = false,
            .success = ReplyPolicy::Success::StatusText,
            .raise = raiseOwn,
            .logsUndecodable = false};
}

// Text that is not a JSON object gives an empty map without any error, so a typo in an expected
// value shows up as a failed comparison.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

} // namespace

class ReplyDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A warning fails the test. The policies above turn logsUndecodable off, so the undecodable
    // rows are expected to stay silent.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void decodesByPolicy_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariantMap>("map");   // expected map (ignored when raising)
        // An invalid QVariant here means that nothing is passed through and the reply is found in
        // the map.
        QTest::addColumn<QVariant>("value");    // expected pass-through value
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("raised");    // expected error text, empty: none

        // Shared by the four undecodable rows of the "error map" policy, which differ in the
        // status code added to it.
        const QVariantMap parseFailure = json(R"({"status":"error","message":"Failed to parse response"})");
        // Takes the map by value, so adding a code leaves the shared parseFailure as it was.
        auto withCode = [](QVariantMap map, int code) {
            map.insert("statusCode", code);
            return map;
        };
        // Success is expected to be true although the status is 404 and the body says "error".
        // This policy sets no success rule, so callers must look at the status themselves.
        QTest::newRow("object keeps its keys, status added")
            << "error map" << 404 << QByteArray(R"({"status":"error","message":"gone"})")
            << withCode(json(R"({"status":"error","message":"gone"})"), 404) << QVariant() << true << "";
        // Valid JSON is not enough: without a nonObject setting, a list is treated like a body
        // that cannot be parsed, even at status 200.
        QTest::newRow("array is undecodable") << "error map" << 200 << QByteArray("[1,2]") << withCode(parseFailure, 200)
                                              << QVariant() << false << "";
        QTest::newRow("bare number is undecodable") << "error map" << 200 << QByteArray("42")
                                                    << withCode(parseFailure, 200) << QVariant() << false << "";
        // The 502 must survive in the map, so that a caller can tell a gateway error from a bad
        // body at 200.
        QTest::newRow("HTML keeps the real status") << "error map" << 502 << QByteArray("<html>Bad gateway</html>")
                                                    << withCode(parseFailure, 502) << QVariant() << false << "";
        QTest::newRow("empty body") << "error map" << 204 << QByteArray() << withCode(parseFailure, 204) << QVariant()
                                    << false << "";

        // The list [1,2] moves under "data", and a "status" of "success" is added that the server
        // did not send. Callers can then read it like an ordinary object.
        QTest::newRow("array wrapped as data")
            << "wrap as data" << 200 << QByteArray("[1,2]")
            << QVariantMap{{"status", "success"}, {"data", QVariantList{1, 2}}, {"statusCode", 200}} << QVariant()
            << true << "";
        QTest::newRow("boolean success counts") << "wrap as data" << 200 << QByteArray(R"({"success":true})")
                                                << QVariantMap{{"success", true}, {"statusCode", 200}} << QVariant()
                                                << true << "";
        // The text "true" is not the boolean true, and there is no status text either, so neither
        // half of the Either rule is met.
        QTest::newRow("neither success") << "wrap as data" << 200 << QByteArray(R"({"success":"true"})")
                                         << QVariantMap{{"success", "true"}, {"statusCode", 200}} << QVariant()
                                         << false << "";

        // The list goes to value and the map stays empty. Success is false despite the 200, as a
        // list has no success flag.
        QTest::newRow("array passed through") << "pass through" << 200 << QByteArray(R"([{"id":"a"}])")
                                              << QVariantMap() << QVariant(QVariantList{QVariantMap{{"id", "a"}}})
                                              << false << "";
        QTest::newRow("text status is not a success flag")
            << "pass through" << 200 << QByteArray(R"({"status":"success"})") << json(R"({"status":"success"})")
            << QVariant() << false << "";

        // A refusal at 400 is returned, not raised, and its own status text makes success false.
        QTest::newRow("refusal decoded") << "raises" << 400 << QByteArray(R"({"status":"error","message":"no"})")
                                         << json(R"({"status":"error","message":"no"})") << QVariant() << false << "";
        // The body claims success, but 500 is not among the decoded statuses, so the status
        // decides and the body does not count.
        QTest::newRow("unexpected status") << "raises" << 500 << QByteArray(R"({"status":"success"})") << QVariantMap()
                                           << QVariant() << false << "own: Failed to load";
        QTest::newRow("undecodable raises") << "raises" << 200 << QByteArray("<html/>") << QVariantMap() << QVariant()
                                            << false << "own: Invalid response format";
    }

    void decodesByPolicy()
    {
        QFETCH(QString, policy);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QVariantMap, map);
        QFETCH(QVariant, value);
        QFETCH(bool, success);
        QFETCH(QString, raised);
        try {
            const DecodedReply decoded = ReplyDecoder::decode(policyNamed(policy), HttpReply{status, body, std::nullopt});
            // Reached when decode returned normally, so a row that expects an error has to fail
            // here.
            QVERIFY2(raised.isEmpty(), "expected an error");
            QCOMPARE(decoded.statusCode, status);
            // QVariant compares numbers by value, so the int 200 in an expected map may match a
            // number stored in another numeric type.
            QCOMPARE(decoded.map, map);
            QCOMPARE(decoded.value, value);
            QCOMPARE(decoded.success, success);
        } catch (const std::invalid_argument &e) {
            // Also catches an unexpected raise: raised is then empty and differs from the text. An
            // error of another type is not caught, which holds the policy to its own kind of
            // error.
            QCOMPARE(QString::fromUtf8(e.what()), raised);
        }
    }

    // A value of the wrong type raises, naming the field; absent and null
    // read as missing.
    void readerRaisesOnTheWrongType_data()
    {
        // Names the getter that the test calls on the key "k".
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // the value read as text, or the error
        QTest::newRow("text") << "text" << QByteArray(R"({"k":"v"})") << "v";
        QTest::newRow("text from a number") << "text" << QByteArray(R"({"k":5})") << R"(reply field "k" is not text)";
        QTest::newRow("text missing") << "text" << QByteArray(R"({"k":null})") << R"(reply field "k" is missing)";
        // The word "none" is put in by the test for an empty optional. It is not a value from the
        // reply.
        QTest::newRow("optional text absent") << "optionalText" << QByteArray("{}") << "none";
        // Optional covers absence alone. A list in place of text still raises.
        QTest::newRow("optional text of a list") << "optionalText" << QByteArray(R"({"k":[]})")
                                                 << R"(reply field "k" is not text)";
        QTest::newRow("boolean default") << "booleanOr" << QByteArray("{}") << "true";
        // The text "false" must raise and not be converted, nor replaced by the default of true.
        QTest::newRow("boolean from text") << "booleanOr" << QByteArray(R"({"k":"false"})")
                                           << R"(reply field "k" is not true or false)";
        QTest::newRow("whole number") << "integerOr" << QByteArray(R"({"k":150})") << "150";
        // 1.5 is a number but not a whole one, so it must raise rather than be rounded. It has its
        // own message, apart from the one for the text "150".
        QTest::newRow("whole number from a fraction") << "integerOr" << QByteArray(R"({"k":1.5})")
                                                      << R"(reply field "k" is not a whole number)";
        QTest::newRow("whole number from text") << "integerOr" << QByteArray(R"({"k":"150"})")
                                                << R"(reply field "k" is not a number)";
        // The reader for the inner object remembers where it came from, so the error names k.n and
        // not just n.
        QTest::newRow("nested field named in full") << "nested" << QByteArray(R"({"k":{"n":true}})")
                                                    << R"(reply field "k.n" is not text)";
        // One entry that is not an object spoils the whole list. It is not skipped to leave a list
        // of one.
        QTest::newRow("objects with a stray entry") << "objects" << QByteArray(R"({"k":[{"a":1},2]})")
                                                    << R"(reply field "k" is not a list of objects)";
        QTest::newRow("objects") << "objects" << QByteArray(R"({"k":[{"a":1},{"a":2}]})") << "2";
    }

    void readerRaisesOnTheWrongType()
    {
        QFETCH(QString, read);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        const ReplyReader reader(QJsonDocument::fromJson(body).object().toVariantMap());
        const QString key = QStringLiteral("k");
        // Takes either the value as text or the error message, so a single comparison covers both
        // outcomes. An unknown getter name leaves it empty and fails the row.
        QString got;
        try {
            if (read == "text")
                got = reader.text(key);
            else if (read == "optionalText")
                got = reader.optionalText(key).value_or("none");
            else if (read == "booleanOr")
                got = reader.booleanOr(key, true) ? "true" : "false";
            else if (read == "integerOr")
                got = QString::number(reader.integerOr(key, 0));
            else if (read == "nested")
                got = reader.object(key).text("n");
            else if (read == "objects")
                got = QString::number(reader.objects(key).size());
        } catch (const ReplyFormatError &e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, result);
    }
};

TRADVALE_TEST_MAIN(ReplyDecoderTest)
#include "tst_replydecoder.moc"
