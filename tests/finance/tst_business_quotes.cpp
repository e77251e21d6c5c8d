/*
 * Tests the controller for quote requests at three levels: parsing a typed price, turning a record
 * into card texts, and the full round trip of replying, rejecting and loading through a fake
 * backend. The first two are static calls without a network. The round trips route their replies
 * first, act through the controller, then compare the recorded requests, the notices and the
 * number of list loads. A successful answer triggers a reload, so that count shows whether the
 * controller treated the outcome as a success.
 */
#include "BusinessOrdersFixture.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "finance/QuotesController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The status is passed on exactly as given, since letter case matters: cards_data has "pending" as
// not answerable.
QVariantMap quote(const QString &id, const QString &status)
{
    return {{"id", id}, {"status", status}, {"listing_name", "Garden design"}, {"currency", "USD"}};
}

// The business's quote list as the backend sends it: one pending request.
FakeReply pendingQuotes()
{
    return FakeReply::json(
        QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject::fromVariantMap(quote("q1", "PENDING"))}}});
}

} // namespace

// The business's answers to quote requests: which records may be answered,
// how a typed price becomes the minor units sent, and what each outcome says.
class TestBusinessQuotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

private Q_SLOTS:
    // Each row gets its own environment, which lets the tests compare the complete notice list and
    // the total number of loads.
    void init()
    {
        env = signedInScreens();
    }
    void cleanup() { env.reset(); }

    void prices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("minor"); // -1: refused
        QTest::newRow("19.99") << "19.99" << qint64(1999);
        // In binary floating point 0.29 times 100 falls just short of 29, so cutting off the
        // fraction would give 28.
        QTest::newRow("0.29") << "0.29" << qint64(29);
        QTest::newRow("5000") << "5000" << qint64(500000);
        // The double nearest to 1.005 lies slightly below it, and times 100 it gives about
        // 100.4999, which plain rounding turns into 100. Expecting 101 means the rounding has to
        // follow the typed decimal digits.
        QTest::newRow("1.005 rounds half up") << "1.005" << qint64(101);
        QTest::newRow("blanks around") << " 12.5 " << qint64(1250);
        QTest::newRow("0") << "0" << qint64(-1);
        // 0.004 is 0.4 minor units and rounds to 0. The zero test therefore applies to the rounded
        // amount, not just to the typed text.
        QTest::newRow("0.004 rounds to nothing") << "0.004" << qint64(-1);
        QTest::newRow("-1") << "-1" << qint64(-1);
        QTest::newRow("abc") << "abc" << qint64(-1);
        // Group separators are refused instead of being skipped or read as a decimal point, either
        // of which would change the amount without notice.
        QTest::newRow("1,000") << "1,000" << qint64(-1);
        QTest::newRow("NaN") << "NaN" << qint64(-1);
        QTest::newRow("Infinity") << "Infinity" << qint64(-1);
        QTest::newRow("1e30") << "1e30" << qint64(-1);
        // This is 10^17, and times 100 it becomes 10^19, beyond the qint64 maximum of about 9.22 ×
        // 10^18, so it has to be refused before the conversion.
        QTest::newRow("past the bound") << "100000000000000000" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void prices()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, minor);
        // -1 can stand for "refused" because an accepted price is at least one minor unit.
        QCOMPARE(QuotesController::parsePrice(typed).value_or(-1), minor);
    }

    // The exact body of a reply, and a refused price never leaving.
    void replyBody()
    {
        env->backend.on("PATCH", "/quotes/q1/reply", FakeReply::json(QJsonObject{{"status", "success"}}));
        env->backend.on("GET", "/quotes/business", pendingQuotes());
        // Collects the bodies sent so far each time it is called. QJsonObject keeps its keys
        // sorted, so the compact text does not depend on the order in which the fields were sent.
        const auto bodies = [this] {
            QList<QByteArray> sent;
            for (const RecordedRequest &request : env->backend.requests("PATCH", "/quotes/q1/reply"))
                sent << "q1 " + QJsonDocument(request.json().toObject()).toJson(QJsonDocument::Compact);
            return sent;
        };
        const auto loads = [this] { return env->backend.count("GET", "/quotes/business"); };
        QuotesController quotes;
        // The refusal is known at once and leaves a notice. That no request went out is shown at
        // the end, where the list of bodies holds only the two accepted prices.
        QVERIFY(!quotes.submitPrice("q1", "1,000", "hello"));
        QCOMPARE(env->notices, QStringList{"Error / Enter a valid price"});

        QVERIFY(quotes.submitPrice("q1", " 19.99 ", "  All materials included \n"));
        QTRY_COMPARE(loads(), 1);
        // The backend counts the load before the screen has read it.
        QTRY_VERIFY(!quotes.isActionRunning("replyQuote"));
        // A price is enough without a message: the blanks are trimmed away and an empty
        // seller_reply is still sent as a key. The typed 5000 becomes 500000 minor units.
        QVERIFY(quotes.submitPrice("q1", "5000", "   "));
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!quotes.isActionRunning("replyQuote"));
        QCOMPARE(bodies(),
                 (QList<QByteArray>{R"(q1 {"quoted_price":1999,"seller_reply":"All materials included"})",
                                    R"(q1 {"quoted_price":500000,"seller_reply":""})"}));
        // mid(1) skips the notice of the refused price, leaving one success notice for each reply
        // sent.
        QCOMPARE(env->notices.mid(1), (QStringList{"Success / Reply sent successfully", "Success / Reply sent successfully"}));
        QCOMPARE(quotes.quotes()->count(), 1);
        QVERIFY(!quotes.isSubmitting());
    }

    void rejectOutcomes_data()
    {
        QTest::addColumn<QVariantMap>("reply"); // empty: the request raises
        QTest::addColumn<QString>("notice");
        // Counts the load made by init() plus any reload: 2 after an accepted rejection, 1 in the
        // other cases.
        QTest::addColumn<int>("loads");
        QTest::newRow("accepted") << QVariantMap{{"status", "success"}} << "Success / Quote rejected" << 2;
        QTest::newRow("refused with message") << QVariantMap{{"status", "error"}, {"message", "Quote is not pending"}}
                                              << "Error / Quote is not pending" << 1;
        QTest::newRow("refused") << QVariantMap{{"status", "error"}} << "Error / Failed to reject quote" << 1;
        QTest::newRow("unsent") << QVariantMap{} << "Error / An error occurred" << 1;
    }

    void rejectOutcomes()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, notice);
        QFETCH(int, loads);
        env->backend.on("GET", "/quotes/business", pendingQuotes());
        env->backend.on("POST", "/quotes/q1/reject",
                        reply.isEmpty() ? FakeReply::dropped() : FakeReply::json(QJsonObject::fromVariantMap(reply)));
        QuotesController quotes;
        quotes.init();
        // The first load must be finished before the rejection starts, so that the later count
        // differs only by a reload.
        QTRY_COMPARE(quotes.quotes()->count(), 1);
        QCOMPARE(syncAwait(quotes.rejectQuote("q1")), notice.startsWith("Success"));
        QStringList rejected;
        for (const RecordedRequest &request : env->backend.requests())
            if (request.method == "POST")
                rejected << request.path;
        rejected.removeDuplicates(); // Qt itself may send a request again once when the connection drops
        QCOMPARE(rejected, QStringList{"/quotes/q1/reject"});
        QCOMPARE(env->notices, QStringList{notice});
        // No wait is needed here, because the awaited rejection has to include its reload; with a
        // reload still pending the count would be 1.
        QCOMPARE(env->backend.count("GET", "/quotes/business"), loads);
        QCOMPARE(quotes.quotes()->count(), 1);
    }

    void failedLoadEmptiesTheList()
    {
        env->backend.on("GET", "/quotes/business", pendingQuotes());
        QuotesController quotes;
        syncAwait(quotes.fetchQuotes());
        QCOMPARE(quotes.quotes()->count(), 1);
        // Routing the same path again takes over from the earlier reply, so the second load fails
        // after the first one succeeded.
        env->backend.on("GET", "/quotes/business", FakeReply::dropped());
        syncAwait(quotes.fetchQuotes());
        // The old quotes are cleared and not kept as stale data, and the failure gives no notice.
        QCOMPARE(quotes.quotes()->count(), 0);
        QVERIFY(env->notices.isEmpty());
    }

    void cards_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("requirement");
        // Both note fields are filled, and customer_notes is expected, so it takes precedence over
        // notes.
        QTest::newRow("pending") << QVariantMap{{"status", "PENDING"}, {"customer_notes", "Two gates"}, {"notes", "x"}}
                                 << true << "" << "" << "Two gates";
        QTest::newRow("pending in lower case is not answerable")
            << QVariantMap{{"status", "pending"}, {"request_message", "Soon"}} << false << "" << "" << "Soon";
        // Without a currency the naira sign is used, and 150000 minor units are shown as
        // ₦1,500.00.
        QTest::newRow("replied, no currency: NGN")
            << QVariantMap{{"status", "REPLIED"}, {"quoted_price", 150000}, {"seller_reply", "Ready Monday"}} << false
            << "Quoted Price: ₦1,500.00" << "Your Reply: Ready Monday" << "";
        // The price and the reply are also read from quoted_price_cents and reply_message, so
        // records with those keys show the same texts.
        QTest::newRow("price quoted, older keys")
            << QVariantMap{{"status", "PRICE_QUOTED"}, {"quoted_price_cents", 1999}, {"reply_message", "ok"}, {"currency", "USD"},
                           {"notes", "n"}}
            << false << "Quoted Price: $19.99" << "Your Reply: ok" << "n";
        // An accepted quote has a price line even when the record carries no amount; the missing
        // value counts as zero.
        QTest::newRow("accepted without a price") << QVariantMap{{"status", "ACCEPTED"}} << false << "Quoted Price: ₦0.00" << ""
                                                  << "";
        // The record does have a price of 100, so the empty text shows that the status decides
        // whether the line appears.
        QTest::newRow("rejected shows nothing") << QVariantMap{{"status", "REJECTED"}, {"quoted_price", 100}} << false << ""
                                                << "" << "";
    }

    void cards()
    {
        QFETCH(QVariantMap, record);
        QFETCH(bool, pending);
        QFETCH(QString, price);
        QFETCH(QString, reply);
        QFETCH(QString, requirement);
        const QVariantMap card = QuotesController::cardOf(record);
        QCOMPARE(card.value("pending").toBool(), pending);
        QCOMPARE(card.value("price").toString(), price);
        QCOMPARE(card.value("reply").toString(), reply);
        QCOMPARE(card.value("requirement").toString(), requirement);
        // None of the rows has a listing name, so each card falls back to this title.
        QCOMPARE(card.value("title").toString(), QStringLiteral("Custom Request"));
        QCOMPARE(card.value("badge").toString(), record.value("status").toString());
        // A priced state takes the replied blue.
        if (record.value("status") == "PRICE_QUOTED")
            QCOMPARE(card.value("badge_color").value<QColor>(), QColor::fromRgba(0xFF2F65F6));
        // The badge keeps the lower-case text as it came, but the colour is looked up by exact
        // status and falls to this grey.
        if (record.value("status") == "pending")
            QCOMPARE(card.value("badge_color").value<QColor>(), QColor::fromRgba(0xFF727986));
    }
};

// The test class is declared in a source file, so its generated moc code is included below, after
// the class definition it depends on.
TRADVALE_TEST_MAIN(TestBusinessQuotes)
#include "tst_business_quotes.moc"
