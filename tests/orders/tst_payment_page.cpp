/*
 * Tests how the payment page recognises the end of a payment and hands back the transaction id.
 * PaymentEnd::decide is checked alone on a table of addresses. PaymentWebviewController is then
 * opened through the Navigator and fed navigations by hand while a detached coroutine waits for
 * its result. Another route is pushed before each test, so that closing the page has somewhere to
 * return to.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "core/Async.h"
#include "net/AppConfig.h"
#include "orders/OrdersRouteNames.h"
#include "orders/PaymentWebviewController.h"

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

class TestPaymentPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

    // Opens the page and gives its pending result and its controller.
    std::pair<std::shared_ptr<std::optional<QVariant>>, PaymentWebviewController *> open()
    {
        // The outer optional is filled once the page has closed; the QVariant inside is invalid
        // when it closed without a transaction. It is shared because open() returns while the
        // coroutine is still waiting to write it.
        auto result = std::make_shared<std::optional<QVariant>>();
        // The pointer goes in as a parameter, which the coroutine copies into its frame. A capture
        // would live in the lambda, a temporary that is gone after this statement.
        runDetached(
            [](std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
                *out = co_await Navigator::instance().pushForResult(
                    OrdersRoutes::paymentPage,
                    QVariantMap{{"payment_link", "http://127.0.0.1:1/pay/abc"},
                                {"title", "Checkout Payment"},
                                {"callback_pattern", "/checkout/verify"}});
            }(result),
            "payment page test");
        // Read straight after the start, so the push must have made the page current by the time
        // runDetached returns; with another kind of controller on top the cast gives null.
        auto *page = qobject_cast<PaymentWebviewController *>(Navigator::instance().currentController());
        return {result, page};
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        Navigator::instance().push("/marketplace-cart");
    }
    void cleanup() { env.reset(); }

    void endRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<std::optional<QString>>("transaction");
        const std::optional<QString> none;
        QTest::newRow("provider page") << "https://pay.example/hosted/abc?ref=1" << false << none;
        QTest::newRow("successful") << "http://h/checkout/verify?status=successful&transaction_id=T1" << true << std::optional<QString>("T1");
        QTest::newRow("completed, on the web site") << "https://web.example/checkout/verify?transaction_id=T2&status=completed" << true << std::optional<QString>("T2");
        // Ending and succeeding are separate: a return address ends the flow whatever its status,
        // but the id comes through with successful or completed. Here T3 is dropped.
        QTest::newRow("cancelled") << "http://h/checkout/verify?status=cancelled&transaction_id=T3" << true << none;
        QTest::newRow("no status") << "http://h/checkout/verify?transaction_id=T4" << true << none;
        QTest::newRow("successful without id") << "http://h/checkout/verify?status=successful" << true << none;
        // Status is compared exactly, so the capital S ends the flow without an id.
        QTest::newRow("letter case") << "http://h/checkout/verify?status=Successful&transaction_id=T5" << true << none;
        QTest::newRow("encoded id") << "http://h/checkout/verify?status=successful&transaction_id=a%2Fb" << true << std::optional<QString>("a/b");
        // A return address carried in the provider's own query is not the end.
        QTest::newRow("pattern only in query") << "https://pay.example/hosted?redirect_url=http://h/checkout/verify%3Fstatus%3Dsuccessful" << false << none;
        QTest::newRow("other pattern") << "http://h/business/ad-campaigns/verify?status=successful&transaction_id=T6" << false << none;
        // Look-alikes: only the return origins' own address ends the flow.
        const std::pair<const char *, const char *> lookAlikes[] = {
                {"another origin", "https://pay.example/checkout/verify?status=successful&transaction_id=X"},
                {"another port", "http://h:8081/checkout/verify?status=successful&transaction_id=X"},
                {"another scheme", "https://h/checkout/verify?status=successful&transaction_id=X"},
                {"longer path", "http://h/api/checkout/verify?status=successful&transaction_id=X"},
                {"path goes on", "http://h/checkout/verify/x?status=successful&transaction_id=X"},
                {"host that ends alike", "http://evilh/checkout/verify?status=successful&transaction_id=X"},
                {"data address", "data:text/html,/checkout/verify?status=successful&transaction_id=X"},
                {"file address", "file:///checkout/verify?status=successful&transaction_id=X"},
        };
        for (const auto &[name, url] : lookAlikes)
            QTest::newRow(name) << url << false << none;
    }

    void endRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, ended);
        QFETCH(std::optional<QString>, transaction);
        // An origin is scheme, host and port together: plain http on host h covers neither port
        // 8081 nor https.
        const PaymentEnd end
            = PaymentEnd::decide(QUrl(url), "/checkout/verify", {QUrl("http://h"), QUrl("https://web.example")});
        QCOMPARE(end.ended, ended);
        QCOMPARE(end.transactionId, transaction);
    }

    // The ending navigation is refused and the page pops with the id; a
    // navigation after the end is refused too.
    void popsWithTheTransaction()
    {
        auto [result, page] = open();
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Checkout Payment"));
        QVERIFY(page->isLoading());
        QVERIFY(page->navigationRequested(QUrl("https://pay.example/step2")));
        QVERIFY(page->navigationRequested(QUrl("https://pay.example/step3")));
        // Uses the configured backend origin, since the page accepts return addresses from there;
        // backAndFailureGiveNothing does the same with the web site's.
        QVERIFY(!page->navigationRequested(QUrl(AppConfig::backendOrigin() + "/checkout/verify?status=successful&transaction_id=T9")));
        QVERIFY(!page->navigationRequested(QUrl("https://pay.example/late")));
        // The result may arrive through the event loop, which QTRY_VERIFY keeps running while it
        // waits.
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value().toString(), QStringLiteral("T9"));
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/marketplace-cart"));
    }

    void backAndFailureGiveNothing()
    {
        {
            auto [result, page] = open();
            page->back();
            QTRY_VERIFY(result->has_value());
            QVERIFY(!result->value().isValid());
        }
        {
            auto [result, page] = open();
            // T1 is in the address, but a failed payment must not hand it on.
            QVERIFY(!page->navigationRequested(QUrl(AppConfig::webUrl() + "/checkout/verify?status=failed&transaction_id=T1")));
            QTRY_VERIFY(result->has_value());
            QVERIFY(!result->value().isValid());
        }
        // Both visits have to leave the stack as init made it, with no payment page left behind.
        QCOMPARE(Navigator::instance().stack(), QStringList{"/marketplace-cart"});
    }
};

TRADVALE_TEST_MAIN(TestPaymentPage)
#include "tst_payment_page.moc"
