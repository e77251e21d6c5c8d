/*
 * Checks the payments, quotes, chat and disputes clients against a fake backend, down to the exact
 * query and body bytes. allOperations holds one entry per call variant; data methods hand its
 * index to the tests, which look up the expected request there and start the call through run().
 * Each test row gets a new environment and a signed-in session from init, so recorded requests
 * belong to that row alone. The same table serves refusals, dropped connections and undecodable
 * bodies, so an operation added to it is tested for all three.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/ChatApi.h"
#include "api/DisputesApi.h"
#include "api/PaymentsApi.h"
#include "api/QuotesApi.h"
#include "net/Http.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace {

// One operation of the four families: its request and how its replies come back.
struct Operation
{
    QString family;
    QString method;
    QString path;   // relative to the API root
    QString query;  // exactly as sent, "" when none
    QByteArray body; // exactly as sent; empty for GETs
    // Starts a fresh request each time it is called; building the table sends nothing.
    std::function<QCoro::Task<QVariant>()> call;
};

// Gives operations of different result types one common type for the table. T is named at the call
// because it can't be deduced from a lambda, and a T of QVariant is passed through, not nested in
// another QVariant.
template<class T>
std::function<QCoro::Task<QVariant>()> wrap(std::function<QCoro::Task<T>()> call)
{
    // The coroutine reads the captured call through the closure instead of owning a copy, so the
    // std::function holding it has to outlive the awaited task.
    return [call]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(co_await call()); };
}

// Rows are identified by position alone. The list is built anew on every use, so its order must
// not depend on anything that changes between calls.
QList<Operation> allOperations()
{
    using M = QCoro::Task<QVariantMap>;
    using V = QCoro::Task<QVariant>;
    // OrderedJson keeps keys in the order they are added, which the byte-for-byte body comparison
    // relies on; a QJsonObject would sort them and put "content" before "type".
    const QList<OrderedJson> evidence{OrderedJson().add("type", "text").add("content", "Broken"),
                                      OrderedJson().add("type", "pdf").add("url", "http://h/m/a.pdf")};
    // Empty arguments are treated per operation: an empty currency drops out of the
    // supported-countries query, while supported-list still sends "country=". Values are
    // percent-encoded, so "b 1" becomes b%201, and a bank account id keeps its JSON type, 42 as a
    // number and "k1" as a string. Posts without fields, such as rejecting a quote, still send an
    // empty object.
    return {
        {"payments", "GET", "/payments/wallet/list", "type=user", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWalletList("user"); })},
        {"payments", "GET", "/payments/wallet/list", "business_id=b%201&type=business", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWalletList("business", QString("b 1")); })},
        {"payments", "GET", "/payments/wallet/list", "", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWalletList("", QString()); })},
        {"payments", "GET", "/payments/wallet/transactions", "type=user", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWalletTransactions("", "user"); })},
        {"payments", "GET", "/payments/wallet/transactions", "currency=NGN&business_id=b1&type=business", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWalletTransactions("NGN", "business", QString("b1")); })},
        {"payments", "GET", "/payments/withdrawals", "business_id=b1&currency=USD", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWithdrawals("b1", "USD"); })},
        {"payments", "GET", "/payments/banks", "business_id=b1", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getBanks("b1", std::nullopt); })},
        {"payments", "GET", "/payments/banks", "currency=NGN&business_id=b1", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getBanks("b1", QString("NGN")); })},
        {"payments", "GET", "/payments/banks/supported-countries", "", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getSupportedTransferCountries(""); })},
        {"payments", "GET", "/payments/banks/supported-countries", "currency=GHS", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getSupportedTransferCountries("GHS"); })},
        {"payments", "GET", "/payments/banks/supported-list", "country=", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getSupportedBanks(""); })},
        {"payments", "GET", "/payments/withdrawals/fee", "amount_cents=150000&currency=NGN", {}, wrap<QVariant>([]() -> V { return PaymentsApi::getWithdrawalFee(150000, "NGN"); })},
        {"payments", "POST", "/payments/banks/add", "", "{\"bank_code\":\"058\"}", wrap<QVariantMap>([]() -> M { return PaymentsApi::addBank({{"bank_code", "058"}}); })},
        {"payments", "POST", "/payments/banks/modify", "", "{\"id\":\"k1\"}", wrap<QVariantMap>([]() -> M { return PaymentsApi::modifyBank({{"id", "k1"}}); })},
        {"payments", "POST", "/payments/banks/verify", "", "{\"bank_account_id\":42,\"otp\":\"123456\"}", wrap<QVariantMap>([]() -> M { return PaymentsApi::verifyBank(42, "123456"); })},
        {"payments", "POST", "/payments/banks/resolve", "", "{\"account_number\":\"0123\",\"bank_code\":\"058\"}", wrap<QVariantMap>([]() -> M { return PaymentsApi::resolveBank("0123", "058"); })},
        {"payments", "POST", "/payments/withdrawals", "", "{\"bank_account_id\":\"k1\",\"amount_cents\":5000}", wrap<QVariantMap>([]() -> M { return PaymentsApi::requestWithdrawal("k1", 5000); })},
        {"payments", "POST", "/payments/orders/7/pay", "", "{\"payment_gateway\":\"flutterwave\"}", wrap<QVariant>([]() -> V { return PaymentsApi::payExistingOrder(7); })},
        {"quotes", "GET", "/quotes/my", "", {}, wrap<QVariant>([]() -> V { return QuotesApi::getMyQuotes(); })},
        {"quotes", "GET", "/quotes/business", "", {}, wrap<QVariant>([]() -> V { return QuotesApi::getBusinessQuotes(); })},
        {"quotes", "POST", "/quotes", "", "{\"listing_id\":\"L1\",\"customer_notes\":\"Two rooms\"}", wrap<QVariantMap>([]() -> M { return QuotesApi::submitQuote("L1", "Two rooms"); })},
        {"quotes", "PATCH", "/quotes/q1/reply", "", "{\"quoted_price\":9900,\"seller_reply\":\"ok\"}", wrap<QVariantMap>([]() -> M { return QuotesApi::replyToQuote("q1", {{"quoted_price", 9900}, {"seller_reply", "ok"}}); })},
        {"quotes", "POST", "/quotes/q1/reject", "", "{}", wrap<QVariantMap>([]() -> M { return QuotesApi::rejectQuote("q1"); })},
        {"chat", "POST", "/chat/initiate", "", "{\"business_id\":\"b1\"}", wrap<QVariantMap>([]() -> M { return ChatApi::initiateConversation(QString("b1")); })},
        {"chat", "POST", "/chat/initiate", "", "{\"user_id\":\"u9\"}", wrap<QVariantMap>([]() -> M { return ChatApi::initiateConversation(std::nullopt, QString("u9")); })},
        {"chat", "POST", "/chat/initiate", "", "{}", wrap<QVariantMap>([]() -> M { return ChatApi::initiateConversation(); })},
        {"chat", "GET", "/chat/user/conversations", "", {}, wrap<QVariantMap>([]() -> M { return ChatApi::getUserConversations(); })},
        {"chat", "GET", "/chat/business/conversations", "", {}, wrap<QVariantMap>([]() -> M { return ChatApi::getBusinessConversations(); })},
        {"chat", "GET", "/chat/conversations/c1/messages", "", {}, wrap<QVariantMap>([]() -> M { return ChatApi::getConversationMessages("c1"); })},
        {"chat", "POST", "/chat/conversations/c1/messages", "", "{\"content\":\"Hi\"}", wrap<QVariantMap>([]() -> M { return ChatApi::sendMessage("c1", "Hi"); })},
        {"disputes", "POST", "/disputes/initiate", "", "{\"sub_order_id\":\"s1\",\"evidence\":[{\"type\":\"text\",\"content\":\"Broken\"},{\"type\":\"pdf\",\"url\":\"http://h/m/a.pdf\"}]}", wrap<QVariantMap>([evidence]() -> M { return DisputesApi::initiateDispute(evidence, "s1"); })},
        {"disputes", "POST", "/disputes/d1/evidence", "", "{\"evidence\":[{\"type\":\"text\",\"content\":\"Broken\"},{\"type\":\"pdf\",\"url\":\"http://h/m/a.pdf\"}]}", wrap<QVariantMap>([evidence]() -> M { return DisputesApi::submitEvidence("d1", evidence); })},
        {"disputes", "POST", "/disputes/d1/escalate", "", "{}", wrap<QVariantMap>([]() -> M { return DisputesApi::escalateDispute("d1"); })},
    };
}

} // namespace

// Lets QTest carry such a function as a data column, which emptyIdsSendNothing uses.
Q_DECLARE_METATYPE(std::function<QCoro::Task<QVariantMap>()>)

class TestOrdersApis : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

    QVariant run(int row)
    {
        // The temporary list, and with it the closure the coroutine reads from, lives until the
        // full expression ends, that is after syncAwait has finished. Splitting the line so that
        // just the task is kept would leave the coroutine with a destroyed closure.
        return syncAwait(allOperations().at(row).call());
    }

private Q_SLOTS:
    void init()
    {
        // Made anew for each data row, so the check for exactly one request can't count another
        // row's traffic. It stands before the sign-in, and cleanup undoes the two in reverse
        // order.
        env = std::make_unique<FakeAppEnvironment>();
        signInTestUser();
    }

    void cleanup()
    {
        SessionManager::clearSession();
        env.reset();
    }

    void operations_data()
    {
        QTest::addColumn<int>("row");
        const auto ops = allOperations();
        for (int i = 0; i < ops.size(); ++i)
            QTest::addRow("%s %s %s %s", qPrintable(ops[i].family), qPrintable(ops[i].method), qPrintable(ops[i].path),
                          qPrintable(ops[i].query)) << i;
    }

    // Per operation: method, path, query in order, exact body and token;
    // a refusal with a message handed on; an unsent request raises.
    void operations()
    {
        QFETCH(int, row);
        const Operation op = allOperations().at(row);
        const QString path = op.path;
        // The reply is registered for method and path alone; the query is compared later from the
        // recorded request. A 400 with a JSON object is an ordinary result here, not an exception.
        env->backend.on(op.method, path, FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Refused"}}, 400));
        const QVariant reply = run(row);
        QCOMPARE(reply.toMap().value("status").toString(), QStringLiteral("error"));
        QCOMPARE(reply.toMap().value("message").toString(), QStringLiteral("Refused"));
        const QList<RecordedRequest> sent = env->backend.requests(op.method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.toString(QUrl::FullyEncoded), op.query);
        QCOMPARE(sent[0].body, op.body);
        QVERIFY(sent[0].header("authorization").startsWith("Bearer "));
        if (!op.body.isEmpty())
            QCOMPARE(sent[0].header("content-type"), QByteArray("application/json"));

        // From here the same address drops the connection, so the second run of the operation has
        // to raise instead of returning a status map.
        env->backend.on(op.method, path, FakeReply::dropped());
        QVERIFY_THROWS_EXCEPTION(NetworkError, run(row));
    }

    // An empty id names nothing: the operation answers with its refusal and
    // sends no request (which would go to the collection's own path).
    void emptyIdsSendNothing_data()
    {
        QTest::addColumn<std::function<QCoro::Task<QVariantMap>()>>("call");
        QTest::addColumn<QString>("message");
        using M = QCoro::Task<QVariantMap>;
        QTest::newRow("messages") << std::function<M()>([] { return ChatApi::getConversationMessages(""); }) << "Conversation not found";
        // A lone space is treated as an empty id too.
        QTest::newRow("send") << std::function<M()>([] { return ChatApi::sendMessage(" ", "Hi"); }) << "Conversation not found";
        QTest::newRow("quote reply") << std::function<M()>([] { return QuotesApi::replyToQuote("", {{"quoted_price", 1}}); }) << "Quote not found";
        QTest::newRow("quote reject") << std::function<M()>([] { return QuotesApi::rejectQuote(""); }) << "Quote not found";
        QTest::newRow("evidence") << std::function<M()>([] { return DisputesApi::submitEvidence("", {}); }) << "Dispute not found";
        QTest::newRow("escalate") << std::function<M()>([] { return DisputesApi::escalateDispute(""); }) << "Dispute not found";
    }

    void emptyIdsSendNothing()
    {
        QFETCH(std::function<QCoro::Task<QVariantMap>()>, call);
        QFETCH(QString, message);
        const QVariantMap reply = syncAwait(call());
        QCOMPARE(reply.value("status").toString(), QStringLiteral("error"));
        QCOMPARE(reply.value("message").toString(), message);
        // Looks at all recorded requests, not one path, since a call with an empty id would have
        // gone to some other address.
        QVERIFY(env->backend.requests().isEmpty());
    }

    // Undecodable and non-object bodies, per family policy.
    void undecodable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "parse", "invalid", "raise", "list"
        const auto ops = allOperations();
        for (int i = 0; i < ops.size(); ++i) {
            // Writing calls return a map and so cannot carry a list, except paying an order, which
            // returns a plain QVariant. This has to match the types given to wrap() in
            // allOperations. The value is used for payments and quotes alone; chat reads return
            // maps too, but that family is handled in its own branch.
            const bool mapTyped = ops[i].method != QLatin1String("GET") && ops[i].path != QLatin1String("/payments/orders/7/pay");
            const QString name = ops[i].family + u' ' + ops[i].path + u' ' + ops[i].query;
            if (ops[i].family == QLatin1String("payments") || ops[i].family == QLatin1String("quotes")) {
                // For payments and quotes, text that isn't JSON, even an empty body, becomes an
                // error map. A list is valid JSON: it is handed on where the result is a QVariant
                // and raises where it must be a map.
                QTest::addRow("%s empty", qPrintable(name)) << i << QByteArray() << "parse";
                QTest::addRow("%s html", qPrintable(name)) << i << QByteArray("<html>") << "parse";
                QTest::addRow("%s list", qPrintable(name)) << i << QByteArray("[]") << (mapTyped ? "raise" : "list");
            } else if (ops[i].family == QLatin1String("chat")) {
                // Chat raises for both bodies, while disputes answer both with the same fixed
                // error map, so callers of the two families need different handling.
                QTest::addRow("%s html", qPrintable(name)) << i << QByteArray("<html>") << "raise";
                QTest::addRow("%s list", qPrintable(name)) << i << QByteArray("[]") << "raise";
            } else {
                QTest::addRow("%s html", qPrintable(name)) << i << QByteArray("<html>") << "invalid";
                QTest::addRow("%s list", qPrintable(name)) << i << QByteArray("[]") << "invalid";
            }
        }
    }

    void undecodable()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        const Operation op = allOperations().at(row);
        // The body is labelled as JSON whatever it holds, so the outcome depends on its content
        // and not on the content type.
        env->backend.on(op.method, op.path, FakeReply::raw(body, 500, "application/json"));
        if (outcome == QLatin1String("raise")) {
            QVERIFY_THROWS_EXCEPTION(ReplyFormatError, run(row));
            return;
        }
        const QVariant reply = run(row);
        if (outcome == QLatin1String("list")) {
            // The type is checked first because toList() gives an empty list for a value it can't
            // convert, which would let an error map pass.
            QCOMPARE(reply.typeId(), QMetaType::QVariantList);
            QVERIFY(reply.toList().isEmpty());
            return;
        }
        QCOMPARE(reply.toMap().value("status").toString(), QStringLiteral("error"));
        const QString message = reply.toMap().value("message").toString();
        if (outcome == QLatin1String("parse")) {
            // The prefix is 26 characters long, so a longer message means that a reason follows
            // it.
            QVERIFY2(message.startsWith("Failed to parse response: ") && message.size() > 26, qPrintable(message));
        } else {
            QCOMPARE(message, QStringLiteral("Invalid response format"));
        }
        QCOMPARE(reply.toMap().size(), 2);
    }

    // Pass-through reads hand on what the backend sent, whatever its status.
    void readsPassAnyJson()
    {
        // A bare number is neither an object nor a list, and still reaches the caller as it is.
        env->backend.on("GET", "/quotes/my", FakeReply::raw("42", 200, "application/json"));
        QCOMPARE(syncAwait(QuotesApi::getMyQuotes()).toInt(), 42);
        env->backend.on("GET", "/payments/wallet/list", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Down"}}, 500));
        QCOMPARE(syncAwait(PaymentsApi::getWalletList("user")).toMap().value("message").toString(), QStringLiteral("Down"));
    }

    // Golden evidence objects: "type" first, a text with "content", a file
    // with its address only, and a file without one never sent.
    void evidenceWire()
    {
        const DisputeEvidence text{"text", "Arrived broken", std::nullopt};
        // The second value is the text itself or the local path of a file. The path stays out of
        // the JSON; the third value, when set, supplies "url".
        const DisputeEvidence image{"image", "/home/u/a.png", QString("http://h/media/uploads/a.png")};
        QCOMPARE(text.toWire().toJson(), QByteArray("{\"type\":\"text\",\"content\":\"Arrived broken\"}"));
        QCOMPARE(image.toWire().toJson(), QByteArray("{\"type\":\"image\",\"url\":\"http://h/media/uploads/a.png\"}"));
        const DisputeEvidence unsent{"pdf", "/home/u/a.pdf", std::nullopt};
        QVERIFY_THROWS_EXCEPTION(std::logic_error, unsent.toWire());
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("pdf") << "/tmp/a.pdf" << "pdf";
        QTest::newRow("capital PDF") << "/tmp/Receipt.PDF" << "pdf";
        QTest::newRow("MOV") << "/tmp/clip.MOV" << "video";
        QTest::newRow("mp4") << "/tmp/clip.mp4" << "video";
        // The dot belongs to a folder here: cutting the whole path at its last dot would give
        // "pdf/clip". A path without an ending of its own counts as video, as the MOV and mp4
        // files do.
        QTest::newRow("dotted folder") << "/tmp/x.pdf/clip" << "video";
        QTest::newRow("last dot counts") << "/tmp/a.pdf.mp4" << "video";
    }

    void fileTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(DisputeEvidence::fileTypeOf(path), type);
    }
};

TRADVALE_TEST_MAIN(TestOrdersApis)
#include "tst_orders_apis.moc"
