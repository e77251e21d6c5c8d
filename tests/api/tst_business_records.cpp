/*
 * Runs Qt Test cases over the bank account record and the business, staff and sales calls, to pin
 * down how odd or broken replies are read. Each slot ending in _data fills a table, and the slot
 * of the same name without the ending runs once per row. The bank account rows are read straight
 * from a QVariant; the others register a reply on the fake backend, await the typed call and
 * compare the outcome. That outcome is one of three kinds, value, refusal or failure, and several
 * tests also read value() when there is none, so a default has to stand there. A fresh environment
 * with a signed-in user is built for each row, so no reply carries over.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "api/BankAccount.h"
#include "api/BusinessApi.h"
#include "api/SalesApi.h"
#include "api/StaffApi.h"

#include <QJsonArray>
#include <QJsonObject>

// Makes FakeReply known to Qt's meta-type system, so that it can be a table column and come back
// through QFETCH. The macro specialises a Qt template and therefore has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// An explicit JSON null, so that a row can send a key that is present but null, which is a
// different case from leaving the key out.
const QJsonValue kNull = QJsonValue(QJsonValue::Null);

// Turns a result into the word that the "kind" columns hold. A failure is whatever is neither ok
// nor refused, so the order of the two questions matters only if a result could be both.
template<class T>
QString kindOf(const ApiResult<T> &result)
{
    return result.ok()     ? QStringLiteral("value")
        : result.refused() ? QStringLiteral("refusal")
                           : QStringLiteral("failure");
}

// The dash keeps a missing text apart from one that is present but empty: nullopt gives "-", while
// an empty string stays empty.
QString textOr(const std::optional<QString> &text) { return text.value_or(QStringLiteral("-")); }

} // namespace

// The business side's records and the typed calls that read them: what a
// caller gets, whatever shape the backend's reply came in.
class BusinessRecordsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    // Qt Test calls this before every row of a table, not once per test function, so a reply
    // registered in one row lives and ends with that row's environment.
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        signInTestUser();
    }
    // Dropping the environment here means the next init() starts from none. Without it,
    // make_unique would build the new environment while the old one still existed, since the
    // assignment destroys the old one last.
    void cleanup() { env.reset(); }

    // A payout bank account is read once: absent and null fields read empty,
    // numbers as their digits, and its state from either way the backend
    // marks it.
    void bankAccountReadsOnce_data()
    {
        // The type given to addColumn has to match the one in QFETCH, and values are streamed in
        // column order. A plain string literal streamed into a row arrives as a QString.
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fields"); // bank|number|holder|routing|currency
        QTest::addColumn<QString>("state");
        // The form a JSON null takes inside a QVariant: the key is in the map, but its value is
        // null.
        const QVariant null = QVariant::fromValue(nullptr);
        // The account number is sent as text here, so its leading zero has to survive.
        QTest::newRow("full") << QVariant(QVariantMap{{"id", "b1"},
                                                      {"bank_name", "Zenith"},
                                                      {"account_number", "0123456789"},
                                                      {"account_name", "Ada"},
                                                      {"routing_code", "058"},
                                                      {"currency", "NGN"},
                                                      {"status", "VERIFIED"}})
                              << "b1"
                              << "Zenith|0123456789|Ada|058|NGN"
                              << "verified";
        // With no account_name, the holder comes from account_holder_name. The expected text has
        // empty places for bank, routing and currency: "|123456789|Bo||". No status is sent, so
        // is_verified alone makes the state verified.
        QTest::newRow("holder name, numbers as digits") << QVariant(
            QVariantMap{{"id", 7}, {"account_number", 123456789}, {"account_holder_name", "Bo"}, {"is_verified", true}})
                                                        << "7"
                                                        << "|123456789|Bo||"
                                                        << "verified";
        // A null account_name must not block the fallback: the holder is still taken from
        // account_holder_name. With neither a status nor a flag, the state is pending.
        QTest::newRow("null fields read empty") << QVariant(
            QVariantMap{{"id", null}, {"bank_name", null}, {"account_name", null}, {"account_holder_name", "Cy"}})
                                                << ""
                                                << "||Cy||"
                                                << "pending";
        // An empty map is enough to count as a waiting change, and the change outranks
        // is_verified.
        QTest::newRow("change waiting") << QVariant(
            QVariantMap{{"id", "b3"}, {"is_verified", true}, {"pending_update", QVariantMap{}}})
                                        << "b3"
                                        << "||||"
                                        << "pendingModification";
        QTest::newRow("change flagged") << QVariant(QVariantMap{{"id", "b4"}, {"has_pending_update", true}}) << "b4"
                                        << "||||"
                                        << "pendingModification";
        // The key is present but null, so no change is waiting and the state follows the status.
        QTest::newRow("null change is none")
            << QVariant(QVariantMap{{"id", "b5"}, {"status", "VERIFIED"}, {"pending_update", null}}) << "b5"
            << "||||"
            << "verified";
        // The status is matched letter for letter: "verified" is not "VERIFIED", so the account
        // stays pending.
        QTest::newRow("status in other letters") << QVariant(QVariantMap{{"id", "b6"}, {"status", "verified"}}) << "b6"
                                                 << "||||"
                                                 << "pending";
        // A bare text is not taken for an id, even though it looks like one; everything reads
        // empty.
        QTest::newRow("not a map") << QVariant(QStringLiteral("b1")) << ""
                                   << "||||"
                                   << "pending";
    }

    void bankAccountReadsOnce()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, id);
        QFETCH(QString, fields);
        QFETCH(QString, state);
        const BankAccount bank = BankAccount::from(record);
        QCOMPARE(bank.idText(), id);
        QCOMPARE(QStringList({bank.bankName, bank.accountNumber, bank.accountName, bank.routingCode, bank.currency})
                     .join(u'|'),
                 fields);
        QCOMPARE(bank.state(), state);
        // The kept record is empty only when the row's value is no map. Each map row has at least
        // one key, so a map that was kept cannot look empty; a row with an empty map would not fit
        // this check.
        QCOMPARE(bank.record.isEmpty(), record.typeId() != QMetaType::QVariantMap);
    }

    // The currency list as its three readers take it: "data" absent or null
    // is no currency, anything but a list fails, and the entries go on as sent.
    void currencies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // The second entry is a bare text beside an object, and both are counted: entries are not
        // filtered by type.
        QTest::newRow("list") << FakeReply::json(
            QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"code", "NGN"}}, "GHS"}}})
                              << "value" << 2;
        QTest::newRow("no data") << FakeReply::json(QJsonObject{{"status", "success"}}) << "value" << 0;
        QTest::newRow("null data") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", kNull}}) << "value"
                                   << 0;
        QTest::newRow("data not a list") << FakeReply::json(
            QJsonObject{{"status", "success"}, {"data", QJsonObject{{"code", "NGN"}}}})
                                         << "failure" << 0;
        // The body is readable and names an error, so the answer counts as the backend's refusal
        // and not as a failure, despite the 503.
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Down"}}, 503)
                                 << "refusal" << 0;
        // An unreadable body that came with a 200 is a refusal for this call. The sales
        // representatives' call reads the same reply as a failure, so the two expectations are not
        // interchangeable.
        QTest::newRow("not json") << FakeReply::raw("<html>", 200) << "refusal" << 0;
        // This is valid JSON, but with a list at the top where an object belongs, which makes it a
        // failure.
        QTest::newRow("a list for an object") << FakeReply::json(QJsonArray{1}) << "failure" << 0;
        QTest::newRow("not sent") << FakeReply::dropped() << "failure" << 0;
    }

    void currencies()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        QFETCH(int, count);
        env->backend.on("GET", "/business/currencies", reply);
        const ApiResult<QVariantList> currencies = syncAwait(BusinessApi::currencies());
        QCOMPARE(kindOf(currencies), kind);
        // Checked for each kind: a refusal or failure has to leave an empty list behind, so a
        // caller that reads the value anyway finds no currencies.
        QCOMPARE(currencies.value().size(), count);
        // A caller that got no list needs some text to show, whichever of the two other kinds it
        // was.
        if (!currencies.ok())
            QVERIFY(!currencies.message().isEmpty());
    }

    // A switch gives the new token; a message or token that is not text is
    // a failure, not a switch.
    void businessSwitch_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // the token, or the refusal's message
        QTest::newRow("token") << QJsonObject{{"status", "success"}, {"access_token", "t1"}} << "value"
                               << "t1";
        // A null token does not undo the switch: the result is a value holding an empty text, so
        // callers have to check the token itself before using it.
        QTest::newRow("no token") << QJsonObject{{"status", "success"}, {"access_token", kNull}} << "value"
                                  << "";
        QTest::newRow("refused") << QJsonObject{{"status", "error"}, {"message", "Not a member"}} << "refusal"
                                 << "Not a member";
        // The token is good and the status is success, yet the message of the wrong type fails the
        // whole reply.
        QTest::newRow("message not text")
            << QJsonObject{{"status", "success"}, {"message", 42}, {"access_token", "t1"}} << "failure"
            << "";
        QTest::newRow("token not text") << QJsonObject{{"status", "success"}, {"access_token", 42}} << "failure"
                                        << "";
    }

    void businessSwitch()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        env->backend.on("POST", "/business/switch", FakeReply::json(reply));
        const ApiResult<QString> token = syncAwait(BusinessApi::switchTo(QStringLiteral("b1")));
        QCOMPARE(kindOf(token), kind);
        // Only the token or the refusal's message is compared. For a failure the kind alone is
        // checked, and the empty text in those rows is never looked at.
        if (token.ok())
            QCOMPARE(token.value(), text);
        else if (token.refused())
            QCOMPARE(token.message(), text);
    }

    // A created business: its id as text however it was sent, the token of
    // "data" before the reply's own, and the backend's reason of a refusal.
    void createdBusiness_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("business"); // "-": none
        QTest::addColumn<QString>("token"); // "-": none
        QTest::addColumn<QString>("code");
        // Two tokens are sent, and "t1" inside "data" wins over "t0" beside it. The numeric id 12
        // reads as "12".
        QTest::newRow("token in data") << QJsonObject{{"status", "success"},
                                                      {"data",
                                                       QJsonObject{{"business_id", 12}, {"access_token", "t1"}}},
                                                      {"access_token", "t0"}}
                                       << "value"
                                       << "12"
                                       << "t1"
                                       << "";
        // With no token inside "data", the one at the top of the reply is taken.
        QTest::newRow("token beside data")
            << QJsonObject{{"status", "success"}, {"data", QJsonObject{{"business_id", "b1"}}}, {"access_token", "t2"}}
            << "value"
            << "b1"
            << "t2"
            << "";
        // An empty business_id counts as none, which is why "-" is expected here and not an empty
        // text.
        QTest::newRow("neither") << QJsonObject{{"status", "success"}, {"data", QJsonObject{{"business_id", ""}}}}
                                 << "value"
                                 << "-"
                                 << "-"
                                 << "";
        // The reply stays a refusal and keeps its code although its message is a number. Without
        // that code, a message that is no text makes a failure, as the row "message not text"
        // shows.
        QTest::newRow("e-mail not verified")
            << QJsonObject{{"status", "error"}, {"code", "EMAIL_NOT_VERIFIED"}, {"message", 42}} << "refusal"
            << "-"
            << "-"
            << "EMAIL_NOT_VERIFIED";
        QTest::newRow("refused") << QJsonObject{{"status", "error"}, {"message", "Taken"}} << "refusal"
                                 << "-"
                                 << "-"
                                 << "";
        QTest::newRow("message not text") << QJsonObject{{"status", "error"}, {"message", QJsonArray{"x"}}} << "failure"
                                          << "-"
                                          << "-"
                                          << "";
        QTest::newRow("token not text") << QJsonObject{{"status", "success"},
                                                       {"data", QJsonObject{{"access_token", 7}}}}
                                        << "failure"
                                        << "-"
                                        << "-"
                                        << "";
    }

    void createdBusiness()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, kind);
        QFETCH(QString, business);
        QFETCH(QString, token);
        QFETCH(QString, code);
        env->backend.on("POST", "/business/", FakeReply::json(reply));
        // The request is left at its defaults because the row fixes the reply; only the reading of
        // that reply is compared.
        const ApiResult<CreatedBusiness> created = syncAwait(BusinessApi::create(CreateTenantRequest{}));
        QCOMPARE(kindOf(created), kind);
        // Both fields are compared for refusals and failures too, so the default value has to hold
        // neither an id nor a token.
        QCOMPARE(textOr(created.value().businessId), business);
        QCOMPARE(textOr(created.value().accessToken), token);
        QCOMPARE(created.code(), code);
    }

    // The sales representatives' list: the list and its currency as sent,
    // none for a null list, and only a 200 carries them.
    void salesReps_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("seen"); // count|currency, or the refusal's message
        QTest::newRow("list") << FakeReply::json(
            QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"id", "st-1"}}}}, {"currency", "GHS"}})
                              << "value"
                              << "1|GHS";
        // The null list gives the count 0 and the absent currency an empty text, hence "0|".
        QTest::newRow("null list, no currency")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", kNull}}) << "value"
            << "0|";
        QTest::newRow("list not a list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", "st-1"}})
                                         << "failure"
                                         << "";
        // The list itself is fine, but a currency sent as a number fails the whole reply.
        QTest::newRow("currency not text")
            << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}, {"currency", 566}})
            << "failure"
            << "";
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}) << "refusal"
                                 << "No";
        // The status says success, yet a 201 is refused. The reply has no message of its own, so
        // the text expected here is the call's fallback.
        QTest::newRow("not a 200") << FakeReply::json(QJsonObject{{"status", "success"}}, 201) << "refusal"
                                   << "Failed to load sales reps";
        QTest::newRow("unreadable") << FakeReply::raw("<html>", 200) << "failure"
                                    << "";
    }

    void salesReps()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        QFETCH(QString, seen);
        env->backend.on("GET", "/staff/sales-reps", reply);
        const ApiResult<SalesReps> reps = syncAwait(StaffApi::salesReps());
        QCOMPARE(kindOf(reps), kind);
        // What "seen" means depends on the kind: count and currency for a value, the message for a
        // refusal. A failure only has to bring some message, and its "seen" is not compared.
        if (reps.ok())
            QCOMPARE(QString::number(reps.value().reps.size()) + u'|' + reps.value().currency, seen);
        else if (reps.refused())
            QCOMPARE(reps.message(), seen);
        else
            QVERIFY(!reps.message().isEmpty());
    }

    // A range's sales page: its figures as Money in minor units, the
    // commission zero when absent, and a figure of the wrong kind a failure.
    void salesPage_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("figures"); // sales|profit|commission|orders|rows
        const QJsonArray rows{QJsonObject{{"id", "s-1"}}, QJsonObject{{"id", "s-2"}}};
        // Amounts pass through unscaled: 1250050 is sent and minor() gives 1250050 back.
        QTest::newRow("figures") << QJsonObject{{"items", rows},
                                                {"metrics",
                                                 QJsonObject{{"total_sales", 1250050},
                                                             {"total_profit", 300},
                                                             {"total_commission", 75},
                                                             {"order_count", 2}}}}
                                 << "value"
                                 << "1250050|300|75|2|2";
        QTest::newRow("no commission")
            << QJsonObject{{"items", QJsonArray{}},
                           {"metrics", QJsonObject{{"total_sales", 0}, {"total_profit", 0}, {"order_count", 0}}}}
            << "value"
            << "0|0|0|0|0";
        // An order count has to be whole, so 1.5 fails the page. The sales of 10 and profit of 1
        // were readable, yet the figures expected are all zero: a failed page keeps nothing of
        // what it had read.
        QTest::newRow("fractional count")
            << QJsonObject{{"items", QJsonArray{}},
                           {"metrics", QJsonObject{{"total_sales", 10}, {"total_profit", 1}, {"order_count", 1.5}}}}
            << "failure"
            << "0|0|0|0|0";
        // An amount has to be a JSON number; the text "10" is not converted.
        QTest::newRow("amount as text")
            << QJsonObject{{"items", QJsonArray{}},
                           {"metrics", QJsonObject{{"total_sales", "10"}, {"total_profit", 1}, {"order_count", 1}}}}
            << "failure"
            << "0|0|0|0|0";
        // One entry of the wrong type fails the whole page and is not quietly left out, so a short
        // list cannot pass for a complete one.
        QTest::newRow("an entry not an object")
            << QJsonObject{{"items", QJsonArray{"s-1"}},
                           {"metrics", QJsonObject{{"total_sales", 1}, {"total_profit", 1}, {"order_count", 1}}}}
            << "failure"
            << "0|0|0|0|0";
        QTest::newRow("no metrics") << QJsonObject{{"items", rows}} << "failure"
                                    << "0|0|0|0|0";
    }

    void salesPage()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, kind);
        QFETCH(QString, figures);
        env->backend.on("GET", "/business-orders/sales",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", data}}));
        const ApiResult<SalesPage> page = syncAwait(SalesApi::sales(std::nullopt, std::nullopt));
        QCOMPARE(kindOf(page), kind);
        // Read whatever the kind is: for a failure this is the default page, whose figures must be
        // zero and whose list must be empty.
        const SalesPage &v = page.value();
        QCOMPARE(QStringList({QString::number(v.totalSales.minor()), QString::number(v.totalProfit.minor()),
                              QString::number(v.totalCommission.minor()), QString::number(v.orderCount),
                              QString::number(v.sales.size())})
                     .join(u'|'),
                 figures);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it; without it the test's meta-object would be undefined at link time.
TRADVALE_TEST_MAIN(BusinessRecordsTest)
#include "tst_business_records.moc"
