/*
 * Runs the marketplace checkout against a scripted fake backend and checks both sides of it: the
 * requests that arrive there, and the notices, cart, navigation stack and controller state that
 * result. Before every test row a fresh environment is set up with a signed-in user, NGN as
 * currency and a cart holding one lamp line. A test that goes through the checkout scripts its
 * replies first, because opening the page already starts a fee calculation, then opens it, places
 * the order and, where the reply has a payment link, ends the payment page. Replies arrive
 * asynchronously, so results are polled for before the state that depends on them is read.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "account/VerificationRequiredDialog.h"
#include "net/AppConfig.h"
#include "net/AttributionStore.h"
#include "net/SessionManager.h"
#include "orders/MarketplaceCartController.h"
#include "orders/MarketplaceCheckoutController.h"
#include "orders/OrdersRouteNames.h"
#include "orders/PaymentWebviewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>

// Lets a reply travel inside a QVariant, which QTest::addColumn and QFETCH need for the data
// tables below. The macro has to stand at global scope, ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Amounts are in minor units: 1250 is sent unchanged as the price, and two lamps make the 2500
// used by the scripted totals and orders.
const QVariantMap lamp{{"id", "L1"}, {"name", "Lamp"}, {"business_id", "b1"}, {"business_name", "Shop One"}, {"selling_price", 1250}};
// Has only "price", no "selling_price", so it exercises the other price field. 12.5 lies exactly
// on a half and must be sent as 13; rounding to even would give 12.
const QVariantMap rug{{"id", "R1"}, {"name", "Rug"}, {"business_id", "b2"}, {"business_name", "Shop Two"}, {"price", 12.5}};

// A successful calculation without fees, so subtotal and grand total are the same number. The only
// store in the breakdown is b1, the lamp's store.
QJsonObject totals(int total)
{
    return QJsonObject{{"status", "success"},
                       {"data", QJsonObject{{"subtotal", total}, {"business_vat", 0}, {"service_fee", 0},
                                            {"payment_gateway_fee", 0}, {"service_vat", 0}, {"total_amount", total},
                                            {"business_breakdowns", QJsonArray{QJsonObject{{"business_id", "b1"}, {"subtotal", total}, {"total_amount", total}}}}}}};
}

// The reply to placing an order, always order O1 with one PENDING sub-order. The sub-order id is
// longer than eight characters so that its shortening in the dialog can be seen.
QJsonObject placed(bool withLink)
{
    QJsonObject data{{"order_id", "O1"}, {"total_amount", 2500}, {"checkout_currency", "NGN"},
                     {"sub_orders", QJsonArray{QJsonObject{{"id", "0123456789abcdef"}, {"business_name", "Shop One"}, {"total_amount", 2500},
                                                           {"status", "PENDING"}}}}};
    // The link decides the path: with it the checkout goes to the payment page and waits for an
    // outcome, without it the order counts as placed at once.
    if (withLink)
        data.insert("payment_link", "https://pay.test/hosted/1");
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// The backend's answer to a verified transaction, naming its order.
FakeReply verified(const QString &orderId)
{
    return FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"order_id", orderId}, {"status", "PAID"}}}});
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, also when
// the row fails, so rows do not share a cart, backend or notices. Slots ending in _data fill the
// table for the slot of the same name.
class TestCheckout : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Not owned here: the controller is handed to Services in init(), which sets this pointer anew
    // for each row.
    MarketplaceCartController *cart = nullptr;

    // Opens the checkout over the cart page and returns the controller the navigator made for it.
    // The pointer belongs to that page, so after a pop the test must call this again instead of
    // using the old one.
    MarketplaceCheckoutController *open()
    {
        // The cart goes underneath because later steps fall back on it: viewing the order leaves
        // the cart as the page below, and a reply without an order id returns to it.
        Navigator::instance().push(OrdersRoutes::marketplaceCart);
        Navigator::instance().push(OrdersRoutes::checkout);
        auto *checkout = qobject_cast<MarketplaceCheckoutController *>(Navigator::instance().currentController());
        Q_ASSERT(checkout);
        return checkout;
    }

    // Waits for the payment page and ends it the way the provider would.
    void payOnPage(const QString &ending)
    {
        // The page opens only once the reply with the payment link has arrived, so the route is
        // polled for before the controller is fetched.
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::paymentPage));
        auto *page = qobject_cast<PaymentWebviewController *>(Navigator::instance().currentController());
        // An empty ending stands for the user leaving with back. Anything else becomes the query
        // of the return address, such as status=successful&transaction_id=T1, and
        // navigationRequested() must answer false for it: the address is taken as the outcome of
        // the payment, not opened as a page.
        if (ending.isEmpty())
            page->back();
        else
            QVERIFY(!page->navigationRequested(QUrl(AppConfig::backendOrigin() + "/checkout/verify?" + ending)));
    }

private Q_SLOTS:
    // Builds the starting point the tests count on: one cart line with quantity two, NGN as stored
    // currency, no notices, and working replies for currencies and calculation.
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        signInTestUser();
        // The first calculation uses this stored currency. Tests that need another one overwrite
        // it before they call open().
        SessionManager::setUserCurrency("NGN");
        // Registered under the ShoppingCart type and then looked up again, so the test holds the
        // very instance the checkout will find. A failed registration leaves null, which the next
        // line turns into a test failure.
        cart = Services::put<ShoppingCart>(new MarketplaceCartController) ? findCart() : nullptr;
        QVERIFY(cart);
        // Adding the same listing twice raises the quantity of one line, which is why later checks
        // expect a line count of 1 and not 2.
        cart->addToCart(lamp);
        cart->addToCart(lamp);
        // Drops whatever the set-up itself reported, so that checks for the last notice, or for
        // none, concern the checkout alone.
        env->notices.clear();
        // The order matters: a stored currency that is not in this list is replaced by the first
        // entry, NGN. USD is there for the tests that switch currency.
        env->backend.on("GET", "/business/currencies",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"code", "NGN"}}, QJsonObject{{"code", "USD"}}}}}));
        // The default answer. A test that needs other totals or a failure scripts the same route
        // again before open(), and the later script takes its place.
        env->backend.on("POST", "/marketplace/checkout/calculate", FakeReply::json(totals(2500)));
    }

    // The verification dialog and the session are reached through global access and outlive the
    // environment, so they are put back by hand. Otherwise a dialog left open by one test would
    // still be open in the next.
    void cleanup()
    {
        VerificationRequiredDialog::instance().cancel();
        SessionManager::clearSession();
        env.reset();
    }

    // Each row gives the cart lines, the vouchers by store id and the complete calculation body
    // expected. Bodies are compared as parsed objects, so key order and spacing do not matter,
    // while the order of the cart items and any surplus key do.
    void goldenBodies_data()
    {
        QTest::addColumn<QVariantList>("lines");
        QTest::addColumn<QVariantMap>("vouchers");
        QTest::addColumn<QByteArray>("body");
        // Without vouchers the key applied_vouchers must be missing altogether; an empty object
        // would make the comparison fail.
        QTest::newRow("plain, no voucher key")
            << QVariantList{lamp} << QVariantMap{}
            << QByteArray(R"({"checkout_currency":"NGN","payment_gateway":"flutterwave","cart_items":[{"listing_id":"L1","business_id":"b1","quantity":1,"price":1250}]})");
        // A sponsored record names its listing in listing_id instead of id. Its campaign_id must
        // not turn up in the body.
        QTest::newRow("sponsored record")
            << QVariantList{QVariantMap{{"listing_id", "S1"}, {"campaign_id", "c1"}, {"business_id", "b1"}, {"selling_price", 700}}}
            << QVariantMap{}
            << QByteArray(R"({"checkout_currency":"NGN","payment_gateway":"flutterwave","cart_items":[{"listing_id":"S1","business_id":"b1","quantity":1,"price":700}]})");
        // Covers the optional fields. The rug's 12.5 becomes 13; for S1 the quoted price 9900 wins
        // over the selling price 1, and its empty package name is left out; P1 has no price and is
        // sent with 0, and its null quote_id is left out.
        QTest::newRow("half rounds away, package, quote, voucher")
            << QVariantList{rug, QVariantMap{{"id", "S1"}, {"business_id", "b1"}, {"quote_id", "q1"}, {"quoted_price", 9900}, {"selling_price", 1},
                                             {"selected_package_name", ""}},
                            QVariantMap{{"id", "P1"}, {"business_id", "b1"}, {"selected_package_name", "Large"}, {"quote_id", QVariant::fromValue(nullptr)}}}
            << QVariantMap{{"b1", "GREEN10"}}
            << QByteArray(R"({"checkout_currency":"NGN","payment_gateway":"flutterwave","applied_vouchers":{"b1":"GREEN10"},"cart_items":[
                {"listing_id":"R1","business_id":"b2","quantity":1,"price":13},
                {"listing_id":"S1","business_id":"b1","quantity":1,"price":9900,"quote_id":"q1"},
                {"listing_id":"P1","business_id":"b1","quantity":1,"price":0,"selected_package_name":"Large"}]})");
    }

    void goldenBodies()
    {
        QFETCH(QVariantList, lines);
        QFETCH(QVariantMap, vouchers);
        QFETCH(QByteArray, body);
        // The lamps from init() would otherwise appear in every expected body.
        cart->clearCart();
        for (const QVariant &line : lines)
            cart->addToCart(line.toMap());
        auto *checkout = open();
        // The code is entered in lower case with blanks around it, "  green10 ", and must be sent
        // as "GREEN10": the checkout trims it and changes it to upper case.
        for (auto it = vouchers.cbegin(); it != vouchers.cend(); ++it)
            checkout->applyVoucher(it.key(), "  " + it.value().toString().toLower() + " ");
        QTRY_VERIFY(!checkout->isCalculating());
        // The calculation after the codes carries them. An earlier one may
        // still be on its way on another connection, so the order in which
        // the two arrive says nothing.
        const QJsonObject expected = QJsonDocument::fromJson(body).object();
        // Looks through all recorded calculations for one whose whole body matches and returns it,
        // or nothing if there is none yet. It reads the backend afresh on each call, so it can be
        // polled.
        const auto sent = [&]() -> std::optional<RecordedRequest> {
            for (const RecordedRequest &request : env->backend.requests("POST", "/marketplace/checkout/calculate"))
                if (request.json().toObject() == expected)
                    return request;
            return std::nullopt;
        };
        // If no body ever matches, the failure message prints the last one sent, to be held
        // against the expected row.
        QTRY_VERIFY2(sent(), qPrintable(QJsonDocument(env->backend.requests("POST", "/marketplace/checkout/calculate")
                                                          .last().json().toObject()).toJson(QJsonDocument::Compact)));
        // The fee calculation goes without a token.
        QVERIFY(sent()->header("authorization").isEmpty());
    }

    // The store breakdown and the fee panel show each amount that makes up
    // their totals, the voucher's discount as a minus row.
    void breakdownsAddUp_data()
    {
        // The store column is the breakdown the backend returns for one store, the labels column
        // the rows the user should see for it, in order and ending with the total.
        QTest::addColumn<QJsonObject>("store");
        QTest::addColumn<QStringList>("labels");
        // Every amount is above zero, so every row shows. 3200000 - 320000 + 216000 + 57600 + 4320
        // + 52259 gives 3210179, the total both lists must reach.
        QTest::newRow("voucher and service VAT")
            << QJsonObject{{"business_id", "b1"}, {"subtotal", 3200000}, {"discount", 320000}, {"voucher_code", "GREEN10"},
                           {"business_vat", 216000}, {"service_fee", 57600}, {"service_vat", 4320}, {"payment_gateway_fee", 52259},
                           {"total_amount", 3200000 - 320000 + 216000 + 57600 + 4320 + 52259}}
            << QStringList{"Subtotal", "Voucher (GREEN10)", "Business VAT", "Service Fee", "Payment Gateway Fee", "Service VAT",
                           "Total for this Store"};
        // Amounts of zero get no row: the discount, the business VAT and the gateway fee are
        // missing from the labels. The rest is 500000 + 10000 + 750 = 510750.
        QTest::newRow("wallet, no voucher")
            << QJsonObject{{"business_id", "b1"}, {"subtotal", 500000}, {"discount", 0}, {"voucher_code", QJsonValue::Null},
                           {"business_vat", 0}, {"service_fee", 10000}, {"service_vat", 750}, {"payment_gateway_fee", 0},
                           {"total_amount", 510750}}
            << QStringList{"Subtotal", "Service Fee", "Service VAT", "Total for this Store"};
    }

    void breakdownsAddUp()
    {
        QFETCH(QJsonObject, store);
        QFETCH(QStringList, labels);
        // With a single store the order-wide amounts equal that store's amounts, so the reply is
        // built from one set of figures and both lists must end at the same total. The two keys
        // removed belong only to the breakdown entry.
        QJsonObject data = store;
        data.remove("business_id");
        data.remove("voucher_code");
        data.insert("business_breakdowns", QJsonArray{store});
        env->backend.on("POST", "/marketplace/checkout/calculate", FakeReply::json(QJsonObject{{"status", "success"}, {"data", data}}));
        auto *checkout = open();
        // Totals come first because a look at isCalculating() alone could fall before the
        // calculation has begun.
        QTRY_VERIFY(!checkout->totals().isEmpty());
        QTRY_VERIFY(!checkout->isCalculating());
        const QVariantList rows = checkout->storeGroups().first().toMap().value("breakdown").toList();
        QStringList shown;
        qint64 sum = 0;
        for (const QVariant &row : rows) {
            shown.append(row.toMap().value("label").toString());
            // The label was appended just above, so the size already counts this row and the test
            // fails only for the last one. Of seven rows six are summed; the seventh is the total
            // they are compared with.
            if (shown.size() < rows.size())
                sum += row.toMap().value("minor").toLongLong();
        }
        QCOMPARE(shown, labels);
        QCOMPARE(sum, store.value("total_amount").toInteger());
        QCOMPARE(rows.last().toMap().value("minor").toLongLong(), store.value("total_amount").toInteger());
        qint64 panel = 0;
        // The panel keeps rows that are not displayed and marks them with "shown", so only marked
        // rows may count. It has no total row of its own here, so the plain sum must equal the
        // total.
        for (const QVariant &row : checkout->feeRows()) {
            if (row.toMap().value("shown").toBool())
                panel += row.toMap().value("minor").toLongLong();
        }
        QCOMPARE(panel, store.value("total_amount").toInteger());
        // Both lists put the discount second, after the subtotal. 320000 minor units read as
        // 3,200.00, with the minus sign before the currency symbol.
        if (store.value("discount").toInteger() > 0) {
            QCOMPARE(rows.at(1).toMap().value("amountText").toString(), QStringLiteral("-₦3,200.00"));
            QCOMPARE(checkout->feeRows().at(1).toMap().value("amountText").toString(), QStringLiteral("-₦3,200.00"));
        }
    }

    // With no link in the reply there is nothing to pay on a page: the success dialog opens
    // directly and the cart is emptied.
    void orderWithoutPaymentLink()
    {
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(false)));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        QTRY_VERIFY(checkout->successOpen());
        QCOMPARE(cart->lineCount(), 0);
        // Placing an order is tied to the account and carries the bearer token, unlike the fee
        // calculation.
        QVERIFY(env->backend.requests("POST", "/marketplace/checkout").last().header("authorization").startsWith("Bearer "));
        checkout->viewOrderDetails();
        // The order page takes the place of the checkout instead of lying on top of it, so going
        // back leads to the cart and not to a checkout that is already finished.
        QCOMPARE(Navigator::instance().stack(), (QStringList{"/marketplace-cart", "/customer-order-detail"}));
        QCOMPARE(Navigator::instance().argumentsStack().last().toMap().value("order_id").toString(), QStringLiteral("O1"));
    }

    // After a verified payment the dialog shows the order as it is now: read
    // again, or, when that read fails, the placed order with its unpaid
    // statuses known to be paid.
    void paidOnTheHostedPage_data()
    {
        // The reload column is the answer to reading the order after verification; the other two
        // are what the dialog's card must then show.
        QTest::addColumn<FakeReply>("reload");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        // The store name differs from the one in placed(), "Shop One", so the name on the card
        // tells whether the dialog used the reloaded order or the placed one.
        QTest::newRow("reloaded") << FakeReply::json(QJsonObject{
            {"status", "success"},
            {"data", QJsonObject{{"id", "O1"}, {"total_amount", 2500}, {"checkout_currency", "NGN"},
                                 {"sub_orders", QJsonArray{QJsonObject{{"id", "0123456789abcdef"}, {"business_name", "Shop One Ltd"},
                                                                       {"total_amount", 2500}, {"status", "PAID"}}}}}}}) << "PAID" << "Shop One Ltd";
        // Here and in the next row the placed order has to serve. It was PENDING when placed, so
        // the expected PAID shows that the verified payment was applied to it.
        QTest::newRow("reload refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Busy"}}, 503) << "PAID" << "Shop One";
        QTest::newRow("reload not sent") << FakeReply::dropped() << "PAID" << "Shop One";
    }

    void paidOnTheHostedPage()
    {
        QFETCH(FakeReply, reload);
        QFETCH(QString, status);
        QFETCH(QString, name);
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        env->backend.on("POST", "/payments/checkout/verify", verified("O1"));
        env->backend.on("GET", "/marketplace/my-orders/O1", reload);
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        // The checkout stays in its loading state for as long as the payment page is open, and
        // leaves it only when the outcome has been dealt with.
        QTRY_VERIFY(checkout->isLoading());
        payOnPage("status=successful&transaction_id=T1");
        QTRY_VERIFY(checkout->successOpen());
        // The transaction id comes from the return address, the order id from the placed order.
        // Both are sent so that the backend can tie the payment to this order.
        QCOMPARE(env->backend.requests("POST", "/payments/checkout/verify").first().json().toObject(),
                 (QJsonObject{{"transaction_id", "T1"}, {"order_id", "O1"}}));
        QVERIFY(env->backend.count("GET", "/marketplace/my-orders/O1") >= 1); // a dropped read is tried again
        QCOMPARE(cart->lineCount(), 0);
        QVERIFY(!checkout->isLoading());
        // A failed reload is not reported: the payment went through, and the dialog can still show
        // the order.
        QVERIFY(env->notices.isEmpty());
        // The dialog shows the order, not the verification reply.
        QCOMPARE(checkout->success().value("orderId").toString(), QStringLiteral("O1"));
        const QVariantMap card = checkout->success().value("subOrders").toList().first().toMap();
        // Only the first eight characters of the sub-order's id are shown, 01234567 out of
        // 0123456789abcdef.
        QCOMPARE(card.value("idText").toString(), QStringLiteral("ID: 01234567"));
        QCOMPARE(card.value("statusText").toString(), "Status: " + status);
        QCOMPARE(card.value("name").toString(), name);
    }

    // A cancelled payment keeps the order: the second press pays that order,
    // and the backend sees one checkout.
    void cancelledThenPaidOnTheKeptOrder()
    {
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        // Paying an existing order has a route of its own, which returns a new payment link
        // without creating an order.
        env->backend.on("POST", "/payments/orders/O1/pay",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"payment_link", "https://pay.test/hosted/2"}}}}));
        env->backend.on("POST", "/payments/checkout/verify", verified("O1"));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        // Leaves the page with back, so there is no transaction and nothing to verify.
        payOnPage({});
        QTRY_VERIFY(!checkout->isLoading());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Payment was cancelled or failed."));
        QCOMPARE(cart->lineCount(), 1);
        QVERIFY(checkout->hasPendingOrder());
        // The button text follows the kept order, telling the user that the next press pays it and
        // does not order again.
        QCOMPARE(checkout->placeButtonText(), QStringLiteral("Pay for this order"));

        checkout->placeOrder();
        // The status "completed" must be accepted as a successful ending just like "successful".
        payOnPage("status=completed&transaction_id=T2");
        QTRY_VERIFY(checkout->successOpen());
        QCOMPARE(env->backend.count("POST", "/marketplace/checkout"), 1);
        // Only the gateway is sent. The content and amounts were fixed when the order was placed,
        // so no cart items go along.
        QCOMPARE(env->backend.requests("POST", "/payments/orders/O1/pay").first().json().toObject(),
                 (QJsonObject{{"payment_gateway", "flutterwave"}}));
        QCOMPARE(cart->lineCount(), 0);
        QVERIFY(!checkout->hasPendingOrder());
    }

    // The unpaid order stays with the cart: leaving the checkout and opening
    // it again for the same content offers to pay that order, never a
    // second one; other content, or another account, places its own.
    void aReopenedCheckoutPaysTheKeptOrder_data()
    {
        // The first column says what happens between leaving the checkout and opening it again,
        // with an empty string for nothing; the second says whether the order must still be
        // offered.
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same cart") << "" << true;
        QTest::newRow("another line") << "line" << false;
        QTest::newRow("another account") << "account" << false;
    }
    void aReopenedCheckoutPaysTheKeptOrder()
    {
        QFETCH(QString, between);
        QFETCH(bool, kept);
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        // This answer has no link but says the order is completed, so the kept order must finish
        // without opening the payment page.
        env->backend.on("POST", "/payments/orders/O1/pay",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"completed", true}}}}));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        payOnPage({});
        QTRY_VERIFY(checkout->hasPendingOrder());
        // Removes the checkout page, and its controller with it as far as this test is concerned;
        // the variable is set again by the later open().
        Navigator::instance().pop();
        if (between == "line") {
            cart->addToCart(rug);
        } else if (between == "account") {
            // Signs in under a different subject, which is what makes it another account. The
            // currency and the lamps are set again so that this account too has something it can
            // check out.
            SessionManager::clearSession();
            SessionManager::startSession(makeLongLivedJwt({{"sub", "someone-else"}}), makeLongLivedJwt({{"sub", "someone-else"}}));
            SessionManager::setUserCurrency("NGN");
            cart->addToCart(lamp);
            cart->addToCart(lamp);
        }
        // Takes away the cart page as well, since open() pushes both pages again.
        Navigator::instance().pop();
        checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        QCOMPARE(checkout->hasPendingOrder(), kept);
        QCOMPARE(checkout->placeButtonText(),
                 kept ? QStringLiteral("Pay for this order") : QStringLiteral("Place Order (Checkout)"));
        checkout->placeOrder();
        // Only a newly placed order brings a payment link. For the kept one no payment page
        // appears, and waiting for it would run into the timeout.
        if (!kept)
            payOnPage({});
        QTRY_VERIFY(!checkout->isLoading());
        // The first visit placed one order. A new one makes two checkouts and no call to the pay
        // route; the kept one leaves one checkout and a single pay call.
        QCOMPARE(env->backend.count("POST", "/marketplace/checkout"), kept ? 1 : 2);
        QCOMPARE(env->backend.count("POST", "/payments/orders/O1/pay"), kept ? 1 : 0);
        if (kept) {
            // Already paid: the paid cart is cleared.
            QTRY_VERIFY(checkout->successOpen());
            QCOMPARE(cart->lineCount(), 0);
        }
    }

    // Paying the kept order is refused ("already paid"): the order is read
    // again. Paid meanwhile, it shows as placed and the paid cart is cleared;
    // still unpaid, it stays kept with the cart; closed any other way, it is
    // forgotten, so the next press places a new order.
    void aRefusedPaymentOfTheKeptOrderReloadsIt_data()
    {
        // The status the order has when it is read again, used for the order and for its sub-order
        // alike.
        QTest::addColumn<QString>("status");
        QTest::newRow("paid meanwhile") << "PAID";
        QTest::newRow("still unpaid") << "PENDING";
        QTest::newRow("cancelled meanwhile") << "CANCELLED";
    }
    void aRefusedPaymentOfTheKeptOrderReloadsIt()
    {
        QFETCH(QString, status);
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        // The provider's own cancellation, in contrast to leaving with back; it must keep the
        // order just the same.
        payOnPage("status=cancelled");
        QTRY_VERIFY(checkout->hasPendingOrder());
        // The first press has to be over before the button is pressed again, so that the second is
        // a new action and not one that meets the first still running.
        QTRY_VERIFY(!checkout->isActionRunning("placeOrder"));
        // Remembered because the cart must come out unchanged in the two cases where the order was
        // not paid.
        const int lines = cart->lineCount();
        QVERIFY(lines > 0);

        FakeReply refused = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "This order is already paid"}});
        refused.status = 400;
        env->backend.on("POST", "/payments/orders/O1/pay", refused);
        const QJsonObject sub{{"id", "0123456789abcdef"}, {"business_name", "Shop One"}, {"total_amount", 2500},
                              {"status", status}};
        env->backend.on("GET", "/marketplace/my-orders/O1",
                        FakeReply::json(QJsonObject{{"status", "success"},
                                                    {"data", QJsonObject{{"id", "O1"}, {"status", status},
                                                                         {"checkout_currency", "NGN"},
                                                                         {"total_amount", 2500},
                                                                         {"sub_orders", QJsonArray{sub}}}}}));
        checkout->placeOrder();
        // Exactly one read is expected: the refusal triggers it, and it is not repeated whatever
        // status comes back.
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/my-orders/O1"), 1);
        QTRY_VERIFY(!checkout->isActionRunning("placeOrder"));
        QCOMPARE(env->backend.count("POST", "/payments/orders/O1/pay"), 1);
        QCOMPARE(env->backend.count("POST", "/marketplace/checkout"), 1);
        // The three checks together tell the cases apart. PAID opens the dialog, empties the cart
        // and keeps no order; PENDING leaves the cart and the order; CANCELLED leaves the cart but
        // drops the order.
        QCOMPARE(checkout->successOpen(), status == "PAID");
        QCOMPARE(cart->lineCount(), status == "PAID" ? 0 : lines);
        QCOMPARE(checkout->hasPendingOrder(), status == "PENDING");
    }

    // Each row changes one thing the order was placed with: the quantity, currency, payment
    // method, voucher or affiliate code. After that the kept order no longer matches what the user
    // would be paying for.
    void changesForgetTheKeptOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("line") << "line";
        QTest::newRow("currency") << "currency";
        QTest::newRow("method") << "method";
        QTest::newRow("voucher") << "voucher";
        QTest::newRow("affiliate") << "affiliate";
    }

    void changesForgetTheKeptOrder()
    {
        QFETCH(QString, change);
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        payOnPage("status=cancelled");
        QTRY_VERIFY(checkout->hasPendingOrder());
        if (change == "line")
            cart->incrementQuantity(lamp);
        else if (change == "currency")
            checkout->setCheckoutCurrency("USD");
        else if (change == "method")
            checkout->choosePaymentMethod("wallet");
        else if (change == "voucher")
            checkout->applyVoucher("b1", "v1");
        else
            checkout->applyAffiliate("b1", "a1");
        // Checked without waiting: the order must be forgotten within the change itself, not when
        // the recalculation returns, or a quick press could still pay the old order.
        QVERIFY(!checkout->hasPendingOrder());
        QCOMPARE(checkout->placeButtonText(), QStringLiteral("Place Order (Checkout)"));
    }

    // A refused verification, and one that does not name the order being
    // paid (a transaction of another order, or no order at all), leave this
    // order unpaid: the cart as it was and the order kept for another try.
    void refusedVerificationKeepsCartAndOrder_data()
    {
        // The rows differ only in the answer to the verification. The notice is the backend's
        // message when it refuses, and a fixed text when it reports success but for no matching
        // order.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        const QString unmatched = QStringLiteral("Error / The payment could not be confirmed for this order.");
        QTest::newRow("refused")
                << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "This payment was not completed"}}, 400)
                << "Error / This payment was not completed";
        // A success for O2 while O1 is being paid: the status alone must not be enough.
        QTest::newRow("another order") << verified("O2") << unmatched;
        QTest::newRow("no order named") << FakeReply::json(QJsonObject{{"status", "success"}}) << unmatched;
        // The right id is in there, but inside an array. Only a plain value equal to the order's
        // id may count as a match.
        QTest::newRow("order of another type")
                << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"order_id", QJsonArray{"O1"}}}}})
                << unmatched;
    }
    void refusedVerificationKeepsCartAndOrder()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        env->backend.on("POST", "/marketplace/checkout", FakeReply::json(placed(true)));
        env->backend.on("POST", "/payments/checkout/verify", reply);
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        payOnPage("status=successful&transaction_id=T1");
        // Loading ends after a refusal too, so the user can press again; the checks below rely on
        // the outcome having been handled by then.
        QTRY_VERIFY(!checkout->isLoading());
        QCOMPARE(env->notices.last(), notice);
        QCOMPARE(cart->lineCount(), 1);
        QVERIFY(checkout->hasPendingOrder());
        QVERIFY(!checkout->successOpen());
    }

    // The error code, sent with status 403, opens the verification dialog in addition to the
    // ordinary error notice. The backend created no order, so there is none to keep and the cart
    // stays.
    void unverifiedEmail()
    {
        env->backend.on("POST", "/marketplace/checkout",
                        FakeReply::json(QJsonObject{{"status", "error"}, {"code", "EMAIL_NOT_VERIFIED"}, {"message", "Verify first"}}, 403));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        QTRY_VERIFY(!checkout->isLoading());
        QVERIFY(VerificationRequiredDialog::instance().isOpen());
        QCOMPARE(VerificationRequiredDialog::instance().title(), QStringLiteral("Email Verification Required"));
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Verify first"));
        QCOMPARE(cart->lineCount(), 1);
        QVERIFY(!checkout->hasPendingOrder());
    }

    // A stored currency the backend does not list: priced in it, then again
    // in the first listed one. Without any currency nothing is sent.
    void currencyReplacedPricedTwice()
    {
        // Replaces the NGN set by init(), and must come before open() because the checkout takes
        // up the stored currency when it opens.
        SessionManager::setUserCurrency("EUR");
        auto *checkout = open();
        QTRY_COMPARE(env->backend.count("POST", "/marketplace/checkout/calculate"), 2);
        QTRY_VERIFY(!checkout->isCalculating());
        const auto sent = env->backend.requests("POST", "/marketplace/checkout/calculate");
        // The first body still has EUR, as pricing does not wait for the list. The list then lacks
        // EUR, so the first entry, NGN, is chosen and priced in a second request.
        QCOMPARE(sent.at(0).json()["checkout_currency"].toString(), QStringLiteral("EUR"));
        QCOMPARE(sent.at(1).json()["checkout_currency"].toString(), QStringLiteral("NGN"));
        QCOMPARE(checkout->checkoutCurrency(), QStringLiteral("NGN"));
    }

    void noCurrencyNoCalculation()
    {
        SessionManager::setUserCurrency("");
        // With the list lost as well, there is no first entry to fall back on and the currency
        // stays empty.
        env->backend.on("GET", "/business/currencies", FakeReply::dropped());
        auto *checkout = open();
        // That something is not sent cannot be polled for, so the test gives it a fixed time in
        // which it could happen.
        QTest::qWait(100);
        QCOMPARE(env->backend.count("POST", "/marketplace/checkout/calculate"), 0);
        QVERIFY(!checkout->isCalculating());
        // Without calculated totals the press must end in a notice, and no order may reach the
        // backend.
        checkout->placeOrder();
        QTRY_COMPARE(env->notices.last(), QStringLiteral("Error / Calculation error. Please try again."));
        QCOMPARE(env->backend.count("POST", "/marketplace/checkout"), 0);
    }

    void lockedReferral()
    {
        // Saved before opening, for the lamp's store, so the checkout starts with the code applied
        // and locked for b1.
        AttributionStore::saveAffiliateAttribution("b1", "ref9");
        auto *checkout = open();
        QVERIFY(checkout->lockedAffiliates().value("b1").toBool());
        // A locked code resists removal: the user gets a notice, and the calculation checked below
        // still carries it.
        checkout->removeAffiliate("b1");
        QCOMPARE(env->notices.last(), QStringLiteral("Referral Applied / Referral affiliate code cannot be removed."));
        QTRY_VERIFY(!checkout->isCalculating());
        // The code goes on the cart item, not into a map by store as vouchers do, and "ref9" is
        // sent in upper case.
        const QJsonObject line = env->backend.requests("POST", "/marketplace/checkout/calculate").last().json()["cart_items"][0].toObject();
        QCOMPARE(line.value("affiliate_code").toString(), QStringLiteral("REF9"));
    }

    // Replies that overtake each other: the newest calculation's totals stay
    // and only it clears the flag.
    void outOfOrderCalculations()
    {
        // The answer depends on the request: the NGN calculation returns 100 after 400 ms, the USD
        // one 200 at once. The older reply therefore arrives last.
        env->backend.on("POST", "/marketplace/checkout/calculate", [](const RecordedRequest &request) {
            const bool usd = request.json()["checkout_currency"].toString() == "USD";
            FakeReply reply = FakeReply::json(totals(usd ? 200 : 100));
            reply.delayMs = usd ? 0 : 400;
            return reply;
        });
        auto *checkout = open();
        // The NGN request must have reached the backend before the currency changes, or there
        // would be no older reply to overtake.
        QTRY_COMPARE(env->backend.count("POST", "/marketplace/checkout/calculate"), 1);
        checkout->setCheckoutCurrency("USD");
        QTRY_COMPARE(checkout->totals().value("total_amount").toInt(), 200);
        QTRY_COMPARE(env->backend.count("POST", "/marketplace/checkout/calculate"), 2);
        // Longer than the 400 ms delay, so the NGN reply has come in by now. The total must still
        // be 200, not 100.
        QTest::qWait(600);
        QCOMPARE(checkout->totals().value("total_amount").toInt(), 200);
        QVERIFY(!checkout->isCalculating());
    }

    // Three kinds of failure with three texts: a refusal passes on the backend's message, a reply
    // that is not JSON and a request that got no answer each have a text of their own.
    void calculationFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Voucher X is not valid"}}, 400)
                                 << "Calculation Error / Voucher X is not valid";
        QTest::newRow("undecodable") << FakeReply::raw("<html>") << "Calculation Error / Failed to calculate fees";
        QTest::newRow("not sent") << FakeReply::dropped() << "Calculation Error / Failed to calculate totals. Please try again.";
    }

    void calculationFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        env->backend.on("POST", "/marketplace/checkout/calculate", reply);
        auto *checkout = open();
        // Searches all notices rather than the last, so another notice raised around the same time
        // does not matter.
        QTRY_VERIFY(env->notices.contains(notice));
        QVERIFY(!checkout->isCalculating());
        // A failed calculation leaves no totals behind, and the grand total then reads as zero in
        // the checkout's currency.
        QVERIFY(checkout->totals().isEmpty());
        QCOMPARE(checkout->grandTotalText(), QStringLiteral("₦0.00"));
    }

    // Fixes the order in which the success dialog looks for its values. The currency comes from
    // checkout_currency, then currency, then the first sub-order, then the checkout's own, and
    // last NGN. The order id comes from order_id, or from id, or from the first sub-order, and is
    // empty if none has it.
    void dialogChains_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("checkoutCurrency");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("orderId");
        const QVariantList subs{QVariantMap{{"order_id", "FROM-SUB"}, {"business_currency", "USD"}}};
        QTest::newRow("checkout_currency first") << QVariantMap{{"checkout_currency", "GBP"}, {"currency", "USD"}, {"order_id", "A"}, {"id", "B"}} << "NGN" << "GBP" << "A";
        QTest::newRow("currency, id") << QVariantMap{{"currency", "EUR"}, {"id", "B"}} << "NGN" << "EUR" << "B";
        QTest::newRow("first sub-order") << QVariantMap{{"sub_orders", subs}} << "NGN" << "USD" << "FROM-SUB";
        // An empty code counts as missing, so the search goes on to the sub-order's USD instead of
        // stopping at the empty text.
        QTest::newRow("empty code falls through") << QVariantMap{{"checkout_currency", ""}, {"sub_orders", subs}} << "NGN" << "USD" << "FROM-SUB";
        QTest::newRow("checkout's own") << QVariantMap{} << "KES" << "KES" << "";
        QTest::newRow("NGN last") << QVariantMap{} << "" << "NGN" << "";
    }

    // successSummary() is static and works on its arguments alone, so no checkout is opened and no
    // reply scripted.
    void dialogChains()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, checkoutCurrency);
        QFETCH(QString, currency);
        QFETCH(QString, orderId);
        const QVariantMap summary = MarketplaceCheckoutController::successSummary(data, checkoutCurrency);
        QCOMPARE(summary.value("currency").toString(), currency);
        QCOMPARE(summary.value("orderId").toString(), orderId);
    }

    void dialogCards()
    {
        // The first sub-order has nothing but an id and so shows the defaults, the second has its
        // own values. The total uses the order's USD, 123456 giving $1,234.56, while the second
        // card keeps its store's NGN, 100 giving ₦1.00.
        const QVariantMap summary = MarketplaceCheckoutController::successSummary(
            QVariantMap{{"total_amount", 123456},
                        {"currency", "USD"},
                        {"sub_orders", QVariantList{QVariantMap{{"id", "12345678"}}, QVariantMap{{"id", "0123456789"}, {"status", "PENDING"}, {"business_name", "Kente"}, {"business_currency", "NGN"}, {"total_amount", 100}}}}},
            "NGN");
        QCOMPARE(summary.value("totalText").toString(), QStringLiteral("$1,234.56"));
        const QVariantList cards = summary.value("subOrders").toList();
        QCOMPARE(cards.at(0).toMap().value("name").toString(), QStringLiteral("Local Shop"));
        QCOMPARE(cards.at(0).toMap().value("statusText").toString(), QStringLiteral("Status: PAID"));
        // An id of exactly eight characters is shown whole; the ten characters of the second one
        // are cut to eight.
        QCOMPARE(cards.at(0).toMap().value("idText").toString(), QStringLiteral("ID: 12345678"));
        QCOMPARE(cards.at(1).toMap().value("idText").toString(), QStringLiteral("ID: 01234567"));
        QCOMPARE(cards.at(1).toMap().value("totalText").toString(), QStringLiteral("₦1.00"));
    }

    // The order counts as placed although the reply names no id, so the dialog opens. With no id
    // there is no order page to show, and viewing the details goes back to the cart.
    void noOrderIdReturnsToTheFirstPage()
    {
        env->backend.on("POST", "/marketplace/checkout",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"total_amount", 1}}}}));
        auto *checkout = open();
        QTRY_VERIFY(!checkout->totals().isEmpty());
        checkout->placeOrder();
        QTRY_VERIFY(checkout->successOpen());
        checkout->viewOrderDetails();
        QCOMPARE(Navigator::instance().stack(), QStringList{"/marketplace-cart"});
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
TRADVALE_TEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
