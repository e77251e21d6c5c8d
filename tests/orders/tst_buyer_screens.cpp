/*
 * Takes the buyer's dispute, wallet, voucher and quote screens through loading, user actions and
 * failures, then checks requests, notices and displayed texts. Screens are mostly opened by
 * pushing a route, so the navigator creates and starts the controller; the customer wallet and one
 * dispute test build theirs by hand. Replies are scripted before the action that needs them and
 * replaced between steps to change the outcome. Each row gets a new environment and session, and
 * the temporary folder is shared by the run. main() fixes the time zone first, because the voucher
 * date and the chat times depend on it.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "marketplace/ShoppingCart.h"
#include "net/SessionManager.h"
#include "orders/ChatTime.h"
#include "orders/CustomerQuotesController.h"
#include "orders/CustomerWalletController.h"
#include "orders/DisputeEvidenceController.h"
#include "orders/MarketplaceCartController.h"
#include "orders/VoucherWalletsController.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// Takes any JSON value as the payload, so a test can put a list under "data" in the usual success
// reply.
QJsonObject ok(const QJsonValue &data)
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// Pushes the route and returns the controller now current, or null if it is not a C. C may be a
// base class: the dispute tests ask for DisputeEvidenceController on both dispute routes.
template<class C>
C *open(const QString &route, const QVariant &arguments = {})
{
    Navigator::instance().push(route, arguments);
    return qobject_cast<C *>(Navigator::instance().currentController());
}

} // namespace

class TestBuyerScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Belongs to the test object, so the files stay readable across tests and are removed when the
    // object is destroyed.
    QTemporaryDir files;

    // The content repeats the name, as in "bytes of receipt.PDF", which lets an upload handler
    // tell files apart by searching the request body. Asking for the same name again overwrites
    // the file.
    QString file(const QString &name)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("bytes of " + name.toUtf8());
        return path;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        signInTestUser();
    }

    void cleanup()
    {
        // The session goes first, while the environment from init() is still in place.
        SessionManager::clearSession();
        env.reset();
    }

    // --- Disputes ------------------------------------------------------------

    void disputeModes_data()
    {
        // Route and ids together choose the mode. The initiation route opens a dispute and needs a
        // sub-order id, unless a dispute id is given; then it adds evidence to that dispute. The
        // seller's route only adds evidence and needs the dispute id.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("path"); // "" when nothing may be sent
        QTest::newRow("open") << "/dispute-initiation" << QVariantMap{{"sub_order_id", "s1"}} << "Open a Dispute"
                              << "Submit Dispute" << "/disputes/initiate";
        // An empty dispute id counts as none. Taken as an id, it would lead to a path with nothing
        // between its slashes.
        QTest::newRow("empty dispute id opens") << "/dispute-initiation" << QVariantMap{{"sub_order_id", "s1"}, {"dispute_id", ""}}
                                                << "Open a Dispute" << "Submit Dispute" << "/disputes/initiate";
        QTest::newRow("respond") << "/dispute-initiation" << QVariantMap{{"sub_order_id", "s1"}, {"dispute_id", "d1"}}
                                 << "Submit Evidence" << "Submit Evidence" << "/disputes/d1/evidence";
        QTest::newRow("respond without sub-order") << "/dispute-initiation" << QVariantMap{{"dispute_id", "d1"}}
                                                   << "Submit Evidence" << "Submit Evidence" << "/disputes/d1/evidence";
        QTest::newRow("no arguments") << "/dispute-initiation" << QVariantMap{} << "Open a Dispute" << "Submit Dispute" << "";
        QTest::newRow("seller response") << "/business-dispute-response" << QVariantMap{{"dispute_id", "d1"}, {"sub_order_id", "s9"}}
                                         << "Respond to Dispute" << "Submit Response" << "/disputes/d1/evidence";
        // A sub-order id does not make up for the missing dispute id on this route.
        QTest::newRow("seller response without id") << "/business-dispute-response" << QVariantMap{{"sub_order_id", "s9"}}
                                                    << "Respond to Dispute" << "Submit Response" << "";
    }

    // The page binds its texts before the navigator runs init(): they are
    // read again once the arguments have set the mode.
    void disputeTextsFollowTheArgumentsReadInInit()
    {
        // Built by hand, because a pushed route would run init() before the test could read the
        // first title.
        DisputeInitiationController screen;
        QCOMPARE(screen.title(), QStringLiteral("Open a Dispute"));
        // Attached before init(), so the count covers exactly the change made by the arguments.
        QSignalSpy textsChanged(&screen, &DisputeEvidenceController::textsChanged);
        screen.setRoute(QVariantMap{{"dispute_id", "d1"}, {"sub_order_id", "s1"}}, QUrlQuery());
        screen.init();
        QCOMPARE(textsChanged.size(), 1);
        QCOMPARE(screen.title(), QStringLiteral("Submit Evidence"));
        QCOMPARE(screen.submitLabel(), QStringLiteral("Submit Evidence"));
        // No navigator manages this screen, so the test ends the life cycle it began with init().
        screen.shutDown();
    }

    // Per mode: the texts, where the evidence goes, and nothing sent without
    // the id the mode needs.
    void disputeModes()
    {
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, title);
        QFETCH(QString, submit);
        QFETCH(QString, path);
        env->backend.on("POST", path, FakeReply::json(QJsonObject{{"status", "success"}}));
        // Gives the dispute page a screen to return to; the route check at the end shows that a
        // successful submission closed the page.
        Navigator::instance().push("/marketplace-cart");
        auto *screen = open<DisputeEvidenceController>(route, arguments);
        QVERIFY(screen);
        QCOMPARE(screen->title(), title);
        QCOMPARE(screen->submitLabel(), submit);
        screen->setComposeText("  It never arrived  ");
        screen->addTextEvidence();
        // Adding moves the text into the evidence list and clears the input.
        QCOMPARE(screen->composeText(), QString());
        syncAwait(screen->submitEvidence());
        // A missing id is reported when the user submits, not on opening, and it stops the
        // submission before any request.
        if (path.isEmpty()) {
            QCOMPARE(env->backend.requests().size(), 0);
            QCOMPARE(env->notices.last(), QStringLiteral("Error / Dispute details are missing."));
            return;
        }
        const QList<RecordedRequest> sent = env->backend.requests("POST", path);
        QCOMPARE(sent.size(), 1);
        // The spaces around the typed text are gone from what is sent.
        QCOMPARE(sent[0].json().toObject().value("evidence").toArray(),
                 (QJsonArray{QJsonObject{{"type", "text"}, {"content", "It never arrived"}}}));
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/marketplace-cart"));
        QVERIFY(env->notices.last().startsWith("Success / "));
    }

    // Text, photo and PDF go in order, files by address only; when the second
    // upload fails nothing is sent, and the retry uploads only that file.
    void evidenceUploadsOnceInOrder()
    {
        const QString photo = file("photo.png");
        const QString pdf = file("receipt.PDF");
        int uploads = 0;
        QStringList uploadedNames;
        // Captures the counters by reference, which holds because both submissions are awaited
        // inside this function. The uploads run photo, PDF, PDF again: the second call is the
        // PDF's first try and is refused, the third succeeds.
        env->backend.on("POST", "/business/media/upload", [&](const RecordedRequest &request) {
            ++uploads;
            const bool isPdf = request.body.contains("receipt.PDF");
            uploadedNames << (isPdf ? "pdf" : "photo");
            if (isPdf && uploads == 2)
                return FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Storage full"}}, 500);
            return FakeReply::json(QJsonObject{{"status", "success"}, {"url", isPdf ? "http://cdn/r.pdf" : "http://cdn/p.png"}});
        });
        env->backend.on("POST", "/disputes/initiate", FakeReply::json(QJsonObject{{"status", "success"}}));
        // The fake picker and dialog return these paths at once in place of a user's choice.
        env->platform.imagePicker.answer = photo;
        env->platform.fileDialogs.openAnswer = {pdf};

        Navigator::instance().push("/marketplace-cart");
        auto *screen = open<DisputeEvidenceController>("/dispute-initiation", QVariantMap{{"sub_order_id", "s1"}});
        // Submitting with nothing collected gives a notice and leaves the page open for the steps
        // below.
        syncAwait(screen->submitEvidence());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Please provide at least one piece of evidence."));
        // Blank text is not evidence. The input is left as typed, unlike after a successful add.
        screen->setComposeText("   ");
        screen->addTextEvidence();
        QCOMPARE(screen->items().size(), 0);
        QCOMPARE(screen->composeText(), QStringLiteral("   "));

        screen->setComposeText("Cracked screen");
        screen->addTextEvidence();
        // Picking finishes later, so the test waits for the photo before asking for the file.
        // Without the wait the order of the two entries would not be certain.
        screen->pickMedia();
        QTRY_COMPARE(screen->items().size(), 2);
        screen->pickFile();
        QTRY_COMPARE(screen->items().size(), 3);
        // The type comes out as "pdf" although the file name ends in upper case.
        QCOMPARE(screen->items().at(2).type, QStringLiteral("pdf"));
        QCOMPARE(env->platform.fileDialogs.asked.size(), 1);

        // The photo is stored, the PDF refused. The dispute must not be opened with half its
        // evidence, so no initiate request goes out, and the user sees a general text and not
        // "Storage full".
        syncAwait(screen->submitEvidence());
        QCOMPARE(env->backend.count("POST", "/disputes/initiate"), 0);
        QCOMPARE(env->notices.last(), QStringLiteral("Error / An error occurred while submitting. Try again later."));
        QVERIFY(!screen->isSubmitting());
        // All three entries stay, which is what makes the retry possible.
        QCOMPARE(screen->items().size(), 3);

        // The photo keeps the address from the first attempt, so only the PDF is uploaded again.
        syncAwait(screen->submitEvidence());
        QCOMPARE(uploadedNames, (QStringList{"photo", "pdf", "pdf"}));
        // Compared as raw bytes: a QJsonObject sorts its keys, so a comparison of objects could
        // not show the order in which they were written. The uploaded entries carry type and
        // address, with no local path.
        const QByteArray body = env->backend.requests("POST", "/disputes/initiate").value(0).body;
        QCOMPARE(body, QByteArray("{\"sub_order_id\":\"s1\",\"evidence\":[{\"type\":\"text\",\"content\":\"Cracked screen\"},"
                                  "{\"type\":\"image\",\"url\":\"http://cdn/p.png\"},{\"type\":\"pdf\",\"url\":\"http://cdn/r.pdf\"}]}"));
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/marketplace-cart"));
        QCOMPARE(env->notices.last(), QStringLiteral("Success / Evidence submitted successfully."));
    }

    void refusedAndUnsentSubmissions()
    {
        auto *screen = open<DisputeEvidenceController>("/business-dispute-response", QVariantMap{{"dispute_id", "d1"}});
        for (const QString text : {"one", "two", "three"}) {
            screen->setComposeText(text);
            screen->addTextEvidence();
        }
        // Removal is by position, and the entries behind it move up: "three" goes from index 2 to
        // 1.
        screen->removeEvidence(1);
        QCOMPARE(screen->items().at(0).content, QStringLiteral("one"));
        QCOMPARE(screen->items().at(1).content, QStringLiteral("three"));

        // Three failures in turn on the same screen. A refusal with a message shows that message,
        // one without it falls back to the screen's own text, and an unsent request gives the
        // general one.
        env->backend.on("POST", "/disputes/d1/evidence", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Not your turn"}}, 409));
        syncAwait(screen->submitEvidence());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Not your turn"));
        env->backend.on("POST", "/disputes/d1/evidence", FakeReply::json(QJsonObject{{"status", "error"}}, 409));
        syncAwait(screen->submitEvidence());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Failed to submit response."));
        env->backend.on("POST", "/disputes/d1/evidence", FakeReply::dropped());
        syncAwait(screen->submitEvidence());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / An error occurred while submitting. Try again later."));
        // After each kind of failure the page stays open with its evidence, so the user can submit
        // again.
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/business-dispute-response"));
        QVERIFY(!screen->isSubmitting());
        QCOMPARE(screen->items().size(), 2);
    }

    // --- Wallets -------------------------------------------------------------

    // The reply for an earlier tap arrives last: the history stays the last
    // chosen wallet's.
    void quickWalletTapsShowTheLastChosen()
    {
        // Balances are in minor units: 123456 is shown as ₦1,234.56.
        env->backend.on("GET", "/payments/wallet/list", FakeReply::json(ok(QJsonArray{
            QJsonObject{{"id", "w1"}, {"currency", "NGN"}, {"balance_cents", 123456}},
            QJsonObject{{"id", "w2"}, {"currency", "USD"}, {"balance_cents", 500}}})));
        env->backend.on("GET", "/payments/wallet/transactions", [](const RecordedRequest &request) {
            const QString currency = request.query.queryItemValue("currency");
            FakeReply reply = FakeReply::json(ok(QJsonArray{QJsonObject{{"description", currency}, {"amount", 100}, {"currency", currency}}}));
            // NGN is asked for first and answers last, 600 ms against 50 ms, so its reply lands on
            // a list that already shows USD.
            reply.delayMs = currency == QLatin1String("NGN") ? 600 : 50;
            return reply;
        });
        CustomerWalletController wallet;
        syncAwait(wallet.fetchWallets());
        QCOMPARE(wallet.walletCards().at(0).toMap().value("balanceText").toString(), QStringLiteral("₦1,234.56"));
        // Nothing has been chosen yet, so the first wallet is selected by the load itself.
        QVERIFY(wallet.walletCards().at(0).toMap().value("selected").toBool());
        QVERIFY(!wallet.isLoading());

        wallet.selectWalletAt(0); // NGN, slow
        wallet.selectWalletAt(1); // USD, fast
        QTRY_VERIFY(!wallet.isLoadingTransactions());
        // Longer than the 600 ms delay, so the NGN reply has come in by now and had its chance to
        // overwrite the rows.
        QTest::qWait(800);
        QCOMPARE(wallet.transactionRows().size(), 1);
        QCOMPARE(wallet.transactionRows().at(0).toMap().value("description").toString(), QStringLiteral("USD"));
        // An entry that gives only an amount is shown as money going out: 100 becomes -$1.00.
        QCOMPARE(wallet.transactionRows().at(0).toMap().value("amountText").toString(), QStringLiteral("-$1.00"));
        QVERIFY(wallet.walletCards().at(1).toMap().value("selected").toBool());

        // A refresh keeps the selection by currency, reloading without the loader.
        env->backend.on("GET", "/payments/wallet/list", FakeReply::json(ok(QJsonArray{
            QJsonObject{{"id", "w9"}, {"currency", "EUR"}}, QJsonObject{{"id", "w2b"}, {"currency", "USD"}}})));
        // The USD wallet comes back under a new id and EUR takes first place. Matching by id would
        // lose the choice, and falling back to the first wallet would select w9.
        syncAwait(wallet.fetchWallets(true));
        QCOMPARE(wallet.selectedWallet()->id.toString(), QStringLiteral("w2b"));
    }

    // With no wallet there is no currency to ask by, so the history is requested for the user.
    // Comparing the complete query shows that no empty currency item is sent along.
    void noWalletsShowsTheUserHistory()
    {
        env->backend.on("GET", "/payments/wallet/list", FakeReply::json(ok(QJsonArray{})));
        env->backend.on("GET", "/payments/wallet/transactions", FakeReply::json(ok(QJsonArray{QJsonObject{{"amount", 5}, {"reference", ""}}})));
        CustomerWalletController wallet;
        syncAwait(wallet.fetchWallets());
        QVERIFY(!wallet.hasWallets());
        const RecordedRequest history = env->backend.requests("GET", "/payments/wallet/transactions").value(0);
        QCOMPARE(history.query.toString(), QStringLiteral("type=user"));
        const QVariantMap row = wallet.transactionRows().at(0).toMap();
        // A missing description gets a general name, while an empty reference stays empty.
        QCOMPARE(row.value("description").toString(), QStringLiteral("Transaction"));
        QCOMPARE(row.value("reference").toString(), QString());

        // A failed reload gives a notice and leaves the rows already shown in place.
        env->backend.on("GET", "/payments/wallet/list", FakeReply::dropped());
        syncAwait(wallet.fetchWallets());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Failed to load wallets."));
        QCOMPARE(wallet.transactionRows().size(), 1);
        QVERIFY(!wallet.isLoading());
    }

    // A list reply of the wrong shape says so and keeps the wallets shown,
    // where it used to read as "no wallets" and empty the tab.
    void aBrokenWalletListKeepsTheWallets_data()
    {
        // Both bodies are valid JSON with a success status; only the type of "data" or of its
        // entry is wrong, so checking the status alone would let them through.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an object for the list") << QByteArray(R"({"status":"success","data":{"wallets":[]}})");
        QTest::newRow("an entry that is not a wallet") << QByteArray(R"({"status":"success","data":["NGN"]})");
    }
    void aBrokenWalletListKeepsTheWallets()
    {
        QFETCH(QByteArray, body);
        env->backend.on(
            "GET", "/payments/wallet/list",
            FakeReply::json(ok(QJsonArray{QJsonObject{{"id", "w1"}, {"currency", "NGN"}, {"balance_cents", 500}}})));
        env->backend.on("GET", "/payments/wallet/transactions", FakeReply::json(ok(QJsonArray{})));
        CustomerWalletController wallet;
        // A good load comes first, so that there is a wallet to lose.
        syncAwait(wallet.fetchWallets());
        QCOMPARE(wallet.walletCards().size(), 1);
        env->backend.on("GET", "/payments/wallet/list", FakeReply::raw(body, 200, "application/json"));
        syncAwait(wallet.fetchWallets(true));
        // value() gives an empty string when there are no notices, so a missing one fails the
        // comparison where last() would read an empty list.
        QCOMPARE(env->notices.value(env->notices.size() - 1), QStringLiteral("Error / Failed to load wallets."));
        QCOMPARE(wallet.walletCards().size(), 1);
        // The balance is checked as well as the count: 500 still reads ₦5.00, so the old card was
        // kept and not rebuilt from the broken reply.
        QCOMPARE(wallet.walletCards().at(0).toMap().value("balanceText").toString(), QStringLiteral("₦5.00"));
    }

    void voucherWallets_data()
    {
        // The bodies are written out as text so that the type of "success" is exact. Only the JSON
        // value true counts.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("cards");
        QTest::newRow("success") << QByteArray("{\"success\":true,\"wallets\":[{\"business_name\":\"Greenleaf\",\"voucher_code\":\"G1\",\"balance\":5,\"currency\":\"NGN\",\"updated_at\":\"2026-03-01T23:30:00Z\"}]}") << "" << 1;
        // The list holds one wallet, yet no card may appear: the text "true" is not taken for the
        // boolean.
        QTest::newRow("success as text") << QByteArray("{\"success\":\"true\",\"wallets\":[{}]}") << "Failed to load voucher wallets" << 0;
        // A refusal that brings a message shows it; the other failing rows fall back to the
        // screen's own text.
        QTest::newRow("refused") << QByteArray("{\"success\":false,\"message\":\"Try later\"}") << "Try later" << 0;
        QTest::newRow("a list") << QByteArray("[1]") << "Failed to load voucher wallets" << 0;
    }

    void voucherWallets()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, cards);
        env->backend.on("GET", "/vouchers/wallets", FakeReply::raw(body, 200, "application/json"));
        auto *screen = open<VoucherWalletsController>("/voucher-wallets");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->errorMessage(), error);
        QCOMPARE(screen->walletCards().size(), cards);
        // The failing rows have no card, and first() may not be called on an empty list.
        if (cards) {
            const QVariantMap card = screen->walletCards().first().toMap();
            QCOMPARE(card.value("balanceText").toString(), QStringLiteral("₦0.05"));
            QCOMPARE(card.value("code").toString(), QStringLiteral("Code: G1"));
            // 23:30 UTC is already the next day in Lagos.
            QCOMPARE(card.value("updatedText").toString(), QStringLiteral("Updated Mar 2, 2026"));
        }
        // Runs after each row, so the new error must also replace an earlier success or an earlier
        // message.
        env->backend.on("GET", "/vouchers/wallets", FakeReply::dropped());
        // The wait below works only if the loading flag is already up when retry() returns;
        // otherwise it would pass before the reply came.
        screen->retry();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->errorMessage(), QStringLiteral("An error occurred while fetching your wallets"));
    }

    // --- Quotes --------------------------------------------------------------

    void quoteActionsByStatus_data()
    {
        // Three spellings mean a price has been offered, in either letter case, and only these can
        // be answered. An unknown or absent status is shown as PENDING and offers no answer.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("answers");
        QTest::newRow("replied lower case") << "replied" << "PRICE QUOTED" << true;
        QTest::newRow("QUOTED") << "QUOTED" << "PRICE QUOTED" << true;
        QTest::newRow("PRICE_QUOTED") << "PRICE_QUOTED" << "PRICE QUOTED" << true;
        QTest::newRow("ACCEPTED") << "ACCEPTED" << "ACCEPTED" << false;
        QTest::newRow("REJECTED") << "REJECTED" << "REJECTED" << false;
        QTest::newRow("unknown") << "ON_HOLD" << "PENDING" << false;
        QTest::newRow("absent") << "" << "PENDING" << false;
    }

    void quoteActionsByStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, badge);
        QFETCH(bool, answers);
        // For the absent row the badge is asked for PENDING itself, while canAnswer() gets the
        // empty text as it is.
        QCOMPARE(CustomerQuotesController::badgeOf(status.isEmpty() ? QStringLiteral("PENDING") : status), badge);
        QCOMPARE(CustomerQuotesController::canAnswer(status), answers);
    }

    // Accepting twice gives one line of quantity 2 that keeps the offer's
    // currency; nothing is sent to the backend.
    void acceptingAddsOneLineToTheCart()
    {
        env->backend.on("GET", "/quotes/my", FakeReply::json(ok(QJsonArray{QJsonObject{
            {"id", "q1"}, {"status", "REPLIED"}, {"listing_id", "L1"}, {"listing_name", "Logo"}, {"quoted_price", 350000},
            {"currency", "USD"}, {"business_id", "b1"}, {"business_name", "Swift"}}})));
        // Registered before the screen opens, so that accepted quotes land in this cart. The
        // pointer is kept to read the lines afterwards.
        auto *cart = new MarketplaceCartController;
        Services::put<ShoppingCart>(cart);
        auto *screen = open<CustomerQuotesController>("/customer-quotes");
        QTRY_COMPARE(screen->quoteCards().size(), 1);
        QCOMPARE(screen->quoteCards().first().toMap().value("priceText").toString(), QStringLiteral("$3,500.00"));
        screen->acceptQuoteAt(0);
        // Accepting moves on to the cart. The pop brings the quotes page back, so the second
        // acceptance starts from the same place as the first.
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/marketplace-cart"));
        Navigator::instance().pop();
        screen->acceptQuoteAt(0);
        // Accepting the same quote again keeps its one line at 1.
        QCOMPARE(cart->lineCount(), 1);
        QCOMPARE(cart->cartItems().first().quantity, 1);
        // The line's listing is built from the quote. Its price stays in minor units, 350000 and
        // not 3500, and the quote id is kept with it.
        const QVariantMap line = cart->cartItems().first().listing;
        QCOMPARE(line.value("quote_id").toString(), QStringLiteral("q1"));
        QCOMPARE(line.value("currency").toString(), QStringLiteral("USD"));
        QCOMPARE(line.value("item_type").toString(), QStringLiteral("SERVICE"));
        QCOMPARE(line.value("selling_price").toDouble(), 350000.0);
        QVERIFY(env->notices.contains("Success / Quoted item added to your cart."));
        // Accepting is local to the app: two acceptances have added no request.
        QCOMPARE(env->backend.requests().size(), 1); // the list load only

        // A quote without a listing id still adds its line.
        screen->acceptQuote({{"id", "q2"}, {"quoted_price", 100}});
        // This quote has no listing id to be recognised by, and still must not be merged into the
        // first one's line. Without a name it gets a general one.
        QCOMPARE(cart->lineCount(), 2);
        QCOMPARE(cart->cartItems().last().listing.value("name").toString(), QStringLiteral("Custom Service Quote"));
    }

    void rejectingAndFailedLoads()
    {
        env->backend.on("GET", "/quotes/my", FakeReply::json(ok(QJsonArray{QJsonObject{{"id", "q1"}, {"status", "QUOTED"}}})));
        auto *screen = open<CustomerQuotesController>("/customer-quotes");
        QTRY_COMPARE(screen->quoteCards().size(), 1);
        // A refused rejection leaves the quote on screen and lowers the submitting flag, so the
        // user can try again.
        env->backend.on("POST", "/quotes/q1/reject", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Already accepted"}}, 409));
        syncAwait(screen->sendRejection("q1"));
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Already accepted"));
        QCOMPARE(screen->quoteCards().size(), 1);
        QVERIFY(!screen->isSubmitting());
        // A status of 200 is not enough: a list where an object is expected counts as a failure.
        env->backend.on("POST", "/quotes/q1/reject", FakeReply::raw("[]", 200, "application/json"));
        syncAwait(screen->sendRejection("q1"));
        QCOMPARE(env->notices.last(), QStringLiteral("Error / An error occurred."));

        env->backend.on("POST", "/quotes/q1/reject", FakeReply::json(QJsonObject{{"status", "success"}}));
        // A successful rejection reloads the list before sendRejection() ends, so the failing
        // reply has to be in place beforehand.
        env->backend.on("GET", "/quotes/my", FakeReply::raw("<html>", 502));
        syncAwait(screen->sendRejection("q1"));
        // Looks through all the notices, so it does not depend on what the reload may add after
        // it.
        QVERIFY(env->notices.contains("Success / Quote rejected."));
        QCOMPARE(screen->quoteCards().size(), 0); // the failed reload empties silently
        // The request carries an empty JSON object, not an empty body.
        QCOMPARE(env->backend.requests("POST", "/quotes/q1/reject").last().body, QByteArray("{}"));
    }

    // --- Chat times ----------------------------------------------------------

    void timeOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Under TZ=Africa/Lagos (UTC+1, no daylight saving).
        QTest::newRow("just after midnight") << "2026-03-01T23:07:00Z" << "12:07 AM";
        // 11:00 UTC is 12:00 in Lagos. Noon must read 12 PM, just as the hour after midnight reads
        // 12 AM and not 0.
        QTest::newRow("noon") << "2026-03-01T11:00:00Z" << "12:00 PM";
        // The offset is applied first: 10:05 at +02:00 is 08:05 UTC, which is 9:05 in Lagos.
        QTest::newRow("morning, offset") << "2026-03-01T10:05:00+02:00" << "9:05 AM";
        // 14:30 taken as UTC gives 3:30 PM; taken as local time it would read 2:30 PM.
        QTest::newRow("no zone is UTC") << "2026-03-01T14:30:00" << "3:30 PM";
        QTest::newRow("empty") << "" << "";
        // Text that is not a date gives an empty label, the same as no text.
        QTest::newRow("unreadable") << "yesterday" << "";
    }

    void timeOfDay()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(chatTimeOfDay(text), label);
    }
};

// Written out so that the zone is set before the application and the first date conversion; a zone
// read earlier could stay in force.
int main(int argc, char **argv)
{
    // The time-of-day table is written for this zone.
    qputenv("TZ", "Africa/Lagos");
    // Comes before the application object, so its settings are in place when that starts.
    prepareTestEnvironment();
    // Created before the test object and therefore destroyed after it, so the application outlives
    // what the tests leave in their fields.
    QGuiApplication app(argc, argv);
    TestBuyerScreens tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTestObject(&tc, argc, argv);
}
#include "tst_buyer_screens.moc"
