/*
 * Drives the controllers behind the marketplace screens against a scripted backend and checks the
 * state, requests, notices and navigation that follow. A typical test registers replies by method
 * and path on env, pushes a route on the shared Navigator, takes the controller of the top route
 * and waits for its load to end. Replies have to be registered before the push, because a screen
 * may start loading as soon as it opens. Navigator, session and services are reached through
 * static calls, so init() and cleanup() rebuild that shared state around every test row. A few
 * tests skip the navigator and call static helpers or a controller built on the stack.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "account/UserLocationService.h"
#include "core/Services.h"
#include "marketplace/BusinessStorefrontController.h"
#include "marketplace/FavoritesController.h"
#include "marketplace/FullScreenImageViewerController.h"
#include "marketplace/ListingCard.h"
#include "marketplace/MarketplaceAllCategoriesController.h"
#include "marketplace/MarketplaceArguments.h"
#include "marketplace/MarketplaceCategoryController.h"
#include "marketplace/MarketplaceListingDetailController.h"
#include "marketplace/ShoppingCart.h"
#include "net/AppConfig.h"
#include "net/AttributionStore.h"
#include "net/SessionManager.h"
#include "orders/MarketplaceCartController.h"
#include "ui/Navigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// Lets FakeReply serve as a test data column: addColumn and QFETCH need the type known to Qt's
// meta-type system. It stands outside the namespace below because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Wraps a payload in the envelope of a good answer. Storefront replies are written out by hand
// instead, since their business, categories and listings sit beside "status" and not under "data".
QJsonObject success(const QJsonValue &data)
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// Builds a listing with enough fields to open, price and sell it. The entries of extra are
// inserted last, so they override a default of the same name or add to the record. The price is in
// minor units: 100000 is shown as 1,000.00.
QJsonObject listing(const QString &id, QJsonObject extra = {})
{
    QJsonObject record{{"id", id}, {"name", "Item " + id}, {"business_id", "biz-1"}, {"base_price", 100000}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

Navigator &nav()
{
    return Navigator::instance();
}

// Gives null when the controller on top is of another type. After a push that opens a new screen
// it has to be asked again, since it looks at the top of the stack at the time of the call.
template<class C>
C *current()
{
    return qobject_cast<C *>(nav().currentController());
}

} // namespace

// Holds one fresh environment per test row: env carries the fake backend, platform, clock and the
// notices shown so far, while cart is a real cart controller that the pages reach through
// Services.
class TestMarketplaceBrowsing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Owned here although it is registered with Services: cleanup() deletes it. Tests read its
    // lines directly to see what a page has put in.
    MarketplaceCartController *cart = nullptr;

    // Starts a session with long-lived tokens for one user. Tests that don't call it run as a
    // guest, which favoritesGuest and the first half of quoteChecks rely on.
    void signIn()
    {
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
    }

    // Registers the listing's reply, opens its page and waits up to five seconds for the state to
    // leave "loading". The record's id is written into arguments last and so replaces a
    // "listing_id" passed in. The result of the wait is dropped: a load that hangs shows up in the
    // caller's own checks. Returns null if the route opened some other controller.
    MarketplaceListingDetailController *openDetail(const QJsonObject &record, const QString &route = "/marketplace-listing-detail",
                                                   QVariantMap arguments = {})
    {
        const QString id = record.value("id").toString();
        env->backend.on("GET", "/marketplace/listing/" + id, FakeReply::json(success(record)));
        arguments.insert("listing_id", id);
        nav().push(route, arguments);
        auto *detail = current<MarketplaceListingDetailController>();
        if (detail)
            (void)QTest::qWaitFor([detail] { return detail->state() != QLatin1String("loading"); }, 5000);
        return detail;
    }

    // Answers the sponsored feed, with no items unless some are given. The category screen shows
    // these items together with those of the ordinary feed, so a test that counts cards has to
    // settle both.
    void sponsoredReply(const QJsonArray &items = {})
    {
        env->backend.on("GET", "/marketplace/feed/sponsored", FakeReply::json(success(items)));
    }

private Q_SLOTS:
    // Runs before each test and each data row. The environment is built first so that the session
    // store and the cart start with the fakes in place. The clipboard is emptied so that share()
    // can pass only on text copied in its own run.
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        syncAwait(SessionManager::initSharedPrefrence());
        cart = new MarketplaceCartController;
        // Registered under the ShoppingCart interface, so that a page adding an item reaches this
        // same object and the tests can count its lines.
        Services::put<ShoppingCart>(cart);
        env->platform.clipboard.contents.clear();
    }

    // Takes things down from the top: the open screens go first, while the cart and the backend
    // they use still exist, and the cart goes last. Deleting the cart earlier would leave open
    // pages able to reach a freed object.
    void cleanup()
    {
        nav().reset();
        SessionManager::clearSession();
        env.reset();
        delete cart;
        cart = nullptr;
    }

    // ---- Listing page

    void detailPrice_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("package");
        QTest::addColumn<double>("price");
        // The listing's own selling_price is not used: 999 is sent and 100000, the base price, is
        // expected.
        QTest::newRow("base price") << QJsonObject{{"selling_price", 999}} << "" << 100000.0;
        // Packages count even though the model is FIXED, and the first is selected from the start:
        // Small at 5000, neither Large at 9000 nor the base price of 100000.
        QTest::newRow("packages on a fixed listing") << QJsonObject{{"pricing_model", "FIXED"}, {"packages", QJsonArray{
            QJsonObject{{"name", "Small"}, {"price", 5000}}, QJsonObject{{"name", "Large"}, {"price", 9000}}}}}
                                                     << "Small" << 5000.0;
        // A package without a price keeps its name but borrows the base price, so Basic costs
        // 100000.
        QTest::newRow("first package without price") << QJsonObject{{"packages", QJsonArray{QJsonObject{{"name", "Basic"}}}}}
                                                     << "Basic" << 100000.0;
    }

    void detailPrice()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, package);
        QFETCH(double, price);
        auto *detail = openDetail(listing("L1", extra));
        QCOMPARE(detail->state(), QStringLiteral("loaded"));
        QCOMPARE(detail->selectedPackageName(), package);
        QCOMPARE(detail->selectedPrice().minor(), qint64(price));
        // The text is the minor amount divided by 100, with grouping and two decimals: 5000 gives
        // ₦50.00 and 100000 gives ₦1,000.00.
        QCOMPARE(detail->priceText(), QStringLiteral("₦%1").arg(QLocale(QLocale::English).toString(price / 100, 'f', 2)));
    }

    // Unsent, refused and undecodable loads all end in the failed state.
    void detailLoadFails_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("unsent") << FakeReply::dropped();
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Listing not found"}}, 404);
        QTest::newRow("undecodable") << FakeReply::raw("<html>oops</html>", 502);
        // A good status is not enough to load the page: without "data" there is no listing to
        // show.
        QTest::newRow("success without data") << FakeReply::json(QJsonObject{{"status", "success"}});
    }

    // Opens the page by hand, because openDetail() would register a good reply for the same path
    // in place of the failing one.
    void detailLoadFails()
    {
        QFETCH(FakeReply, reply);
        env->backend.on("GET", "/marketplace/listing/L1", reply);
        nav().push("/marketplace-listing-detail", QVariantMap{{"listing_id", "L1"}});
        auto *detail = current<MarketplaceListingDetailController>();
        QTRY_COMPARE(detail->state(), QStringLiteral("failed"));
        // A failed load is told by the page's state alone; a notice on top of it would fail here.
        QVERIFY(env->notices.isEmpty());
        QVERIFY(detail->actions().isEmpty() == false); // the bar hides by state, not by the list
    }

    // An empty id is settled during the push: the state is compared without waiting, no controller
    // is registered for the empty string and no request goes out.
    void detailWithoutId()
    {
        nav().push("/marketplace-listing-detail", QVariantMap{{"listing_id", ""}});
        auto *detail = current<MarketplaceListingDetailController>();
        QCOMPARE(detail->state(), QStringLiteral("missing"));
        QVERIFY(!Services::isRegistered<MarketplaceListingDetailController>(QString()));
        // Gives a stray request time to arrive before the count; checked at once, zero would prove
        // little.
        QTest::qWait(50);
        QCOMPARE(env->backend.requests().size(), 0);
    }

    // From the argument, else the route's query; 30 days on the clock; never
    // without the listing's business.
    void referral()
    {
        // The argument wins over the query, and the code is kept in capitals: "argref" is stored
        // as ARGREF.
        openDetail(listing("L1"), "/marketplace-listing-detail?ref=fromquery", {{"ref", "argref"}});
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness("biz-1"), std::optional<QString>("ARGREF"));
        // Closes the first page so that the second visit starts anew. Its code then replaces the
        // earlier one for the same business, ARGREF giving way to FROMQUERY.
        nav().reset();
        openDetail(listing("L1"), "/marketplace-listing-detail?ref=fromquery");
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness("biz-1"), std::optional<QString>("FROMQUERY"));
        // One millisecond short of 30 days the code still counts; the two added below put the
        // clock one past the limit. The product is 2,592,000,000, more than a 32-bit int can hold,
        // hence the LL on the first factor.
        env->clock.advance(30LL * 24 * 3600 * 1000 - 1);
        QVERIFY(AttributionStore::getActiveAffiliateForBusiness("biz-1"));
        env->clock.advance(2);
        QVERIFY(!AttributionStore::getActiveAffiliateForBusiness("biz-1"));

        // A listing without a business gives the code nothing to belong to. It must end up neither
        // under an empty business id nor under biz-1, whose own code has run out by now.
        QJsonObject orphan = listing("L2");
        orphan.remove("business_id");
        openDetail(orphan, "/marketplace-listing-detail?ref=lost");
        QVERIFY(!AttributionStore::getActiveAffiliateForBusiness(""));
        QVERIFY(!AttributionStore::getActiveAffiliateForBusiness("biz-1"));
    }

    // The cart gets the chosen package at its price rounded half away from
    // zero, then the page's own notice follows the cart's.
    void cartPayload()
    {
        // 1250.5 tells the rounding rules apart: half away from zero gives the expected 1251,
        // while cutting off the fraction or rounding to even would give 1250.
        auto *detail = openDetail(listing("L1", {{"packages", QJsonArray{QJsonObject{{"name", "Half"}, {"price", 1250.5}}}}}));
        // Drops what was shown while opening, so that the whole list of notices, order included,
        // can be compared below.
        env->notices.clear();
        detail->runAction("cart");
        QCOMPARE(cart->lineCount(), 1);
        // The cart line carries a listing map in which selling_price and selected_package_name
        // describe the chosen package, so the cart needs no second look at the package list.
        const QVariantMap line = cart->cartItems().first().listing;
        QCOMPARE(line.value("selling_price").toLongLong(), 1251);
        QCOMPARE(line.value("selected_package_name").toString(), QStringLiteral("Half"));
        QCOMPARE(env->notices, QStringList({"Added to Cart / Item L1 added to cart.",
                                            "Added to Cart / Item L1 has been added to your cart."}));
        detail->runAction("buy");
        QCOMPARE(nav().currentRoute(), QStringLiteral("/marketplace-cart"));
    }

    // Each package of one listing is its own cart line; adding the same
    // package again raises that line only.
    void twoPackagesTwoLines()
    {
        const QJsonArray packages{QJsonObject{{"name", "Small"}, {"price", 100}}, QJsonObject{{"name", "Large"}, {"price", 300}}};
        auto *detail = openDetail(listing("L1", {{"packages", packages}}));
        // The first package is already selected, so this adds Small. The two calls after the
        // switch to index 1 both add Large, which leaves quantities of 1 and 2.
        detail->addToCart();
        detail->selectPackageAt(1);
        detail->addToCart();
        detail->addToCart();
        QCOMPARE(cart->lineCount(), 2);
        QCOMPARE(cart->cartItems().at(0).quantity, 1);
        QCOMPARE(cart->cartItems().at(1).quantity, 2);
        QCOMPARE(cart->cartItems().at(1).listing.value("selling_price").toLongLong(), 300);
    }

    // The quote goes out with its notes trimmed; the sheet closes only on success.
    void quoteSent_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("notice");
        QTest::newRow("accepted") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "q1"}}}}, 201)
                                  << true << "Quote Submitted / Your quote request has been sent to the merchant.";
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Listing is not quote based"}}, 400)
                                 << false << "Error / Listing is not quote based";
        // The text for an unreadable reply is not fixed in full, so its notice column stays empty
        // and quoteSent() compares just the beginning.
        QTest::newRow("undecodable") << FakeReply::raw("<html/>", 502) << false << "";
    }

    void quoteSent()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, closes);
        QFETCH(QString, notice);
        // Sending a quote needs a session; as a guest the request would stop at the login notice
        // tested in quoteChecks().
        signIn();
        auto *detail = openDetail(listing("L1", {{"item_type", "SERVICE"}}));
        env->backend.on("POST", "/quotes", reply);
        detail->openQuoteSheet();
        detail->sendQuote("  A cake for 40  ");
        // The request is awaited before the busy flag. If the flag were read before sending had
        // begun, it could still be false and the second wait would end too early.
        QTRY_COMPARE(env->backend.count("POST", "/quotes"), 1);
        QTRY_VERIFY(!detail->quoteBusy());
        QCOMPARE(env->backend.requests("POST", "/quotes").first().json(),
                 QJsonValue(QJsonObject{{"listing_id", "L1"}, {"customer_notes", "A cake for 40"}}));
        // The sheet closes on the accepted row and stays open on the other two, so the customer
        // can send again.
        QCOMPARE(detail->quoteSheetOpen(), !closes);
        if (notice.isEmpty())
            QVERIFY(env->notices.last().startsWith("Error / Failed to parse response"));
        else
            QCOMPARE(env->notices.last(), notice);
    }

    // Message opens the conversation the backend made, titled by the seller.
    void messageOpensConversation()
    {
        signIn();
        auto *detail = openDetail(listing("L1", {{"business_name", "Kente Corner"}}));
        env->backend.on("POST", "/chat/initiate", FakeReply::json(success(QJsonObject{{"id", "conv-9"}})));
        detail->message();
        QTRY_COMPARE(nav().currentRoute(), QStringLiteral("/chat-detail"));
        QCOMPARE(env->backend.requests("POST", "/chat/initiate").first().json(), QJsonValue(QJsonObject{{"business_id", "biz-1"}}));
        // The last entry of the stack belongs to the screen just opened. The conversation id comes
        // from the backend's reply, the title from the listing's business_name.
        QCOMPARE(nav().argumentsStack().last(),
                 QVariant(QVariantMap{{"conversation_id", "conv-9"}, {"title", "Kente Corner"}, {"is_business", false}}));
    }

    void actionBar_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("keys");
        // The keys are compared in the order of the buttons. QUOTE_BASED leaves just the quote
        // button for a product and a service alike, and a listing with no type is treated as a
        // product.
        QTest::newRow("product") << "PRODUCT" << "FIXED" << QStringList{"cart", "buy"};
        QTest::newRow("no type") << "" << "" << QStringList{"cart", "buy"};
        QTest::newRow("service") << "SERVICE" << "PACKAGES_TIER" << QStringList{"quote", "book"};
        QTest::newRow("quoted service") << "SERVICE" << "QUOTE_BASED" << QStringList{"quote"};
        QTest::newRow("quoted product") << "PRODUCT" << "QUOTE_BASED" << QStringList{"quote"};
    }

    void actionBar()
    {
        QFETCH(QString, type);
        QFETCH(QString, model);
        QFETCH(QStringList, keys);
        // An empty column leaves the key out of the record, so the "no type" row tests an absent
        // field and not an empty string.
        QJsonObject extra;
        if (!type.isEmpty())
            extra.insert("item_type", type);
        if (!model.isEmpty())
            extra.insert("pricing_model", model);
        auto *detail = openDetail(listing("L1", extra));
        QStringList shown;
        for (const QVariant &action : detail->actions())
            shown << action.toMap().value("key").toString();
        QCOMPARE(shown, keys);
    }

    // "Book Service" opens the package sheet only for a packaged service; a
    // sheet card books that package.
    void bookService()
    {
        const QJsonArray packages{QJsonObject{{"name", "A"}, {"price", 100}}, QJsonObject{{"name", "B"}, {"price", 200}}};
        auto *packaged = openDetail(listing("L1", {{"item_type", "SERVICE"}, {"pricing_model", "PACKAGES_TIER"}, {"packages", packages}}));
        QVERIFY(packaged->showsPackages());
        // For a tiered service this opens the sheet and puts nothing in the cart; the line appears
        // once a card is booked. Index 1 below is package B.
        packaged->runAction("book");
        QVERIFY(packaged->packageSheetOpen());
        QCOMPARE(cart->lineCount(), 0);
        packaged->bookPackageAt(1);
        QVERIFY(!packaged->packageSheetOpen());
        QCOMPARE(cart->cartItems().first().listing.value("selected_package_name").toString(), QStringLiteral("B"));

        // The same packages without PACKAGES_TIER are not offered for choice: booking goes
        // straight to the cart with the first one, at 100.
        auto *fixed = openDetail(listing("L2", {{"item_type", "SERVICE"}, {"packages", packages}}));
        QVERIFY(!fixed->showsPackages());
        fixed->runAction("book");
        QVERIFY(!fixed->packageSheetOpen());
        // The cart still holds the line for B from the first page, so the new one is found at the
        // end.
        QCOMPARE(cart->cartItems().last().listing.value("selling_price").toLongLong(), 100); // the first package's price
    }

    void quoteChecks()
    {
        auto *detail = openDetail(listing("L1", {{"item_type", "SERVICE"}}));
        // This call is wrong in two ways, guest and blank text, and the login notice shows which
        // check runs first.
        QVERIFY(!syncAwait(detail->submitQuoteRequest("   ")));
        QCOMPARE(env->notices.last(), QStringLiteral("Authentication Required / Please login to request a quote."));
        signIn();
        // Blanks and line breaks are trimmed away before the check, so this counts as no
        // description. Neither of the two calls may reach the backend.
        QVERIFY(!syncAwait(detail->submitQuoteRequest(" \n ")));
        QCOMPARE(env->notices.last(), QStringLiteral("Required / Please enter a description of the service required."));
        QCOMPARE(env->backend.count("POST", "/quotes"), 0);

        // The sheet's busy flag clears however the request ends, and the
        // sheet stays open with the text when it did not go through.
        env->backend.on("POST", "/quotes", FakeReply::dropped());
        detail->openQuoteSheet();
        detail->sendQuote("A cake for 40");
        QTRY_VERIFY(!detail->quoteBusy());
        QVERIFY(detail->quoteSheetOpen());
        // A request that never got out has no backend message to quote, so a fixed text is shown;
        // compare the "refused" row of quoteSent_data().
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Failed to submit quote request."));
    }

    void message()
    {
        auto *detail = openDetail(listing("L1", {{"business_name", "Kente Corner"}}));
        env->backend.on("POST", "/chat/initiate", FakeReply::dropped());
        detail->message();
        // Compares the size and not just the last text, so a second notice for the same failure
        // that was already there would be caught.
        QTRY_COMPARE(env->notices.size(), 1);
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Failed to start chat"));
        QVERIFY(ToastHelper::instance().isAtTop());
        QCOMPARE(nav().currentRoute(), QStringLiteral("/marketplace-listing-detail"));

        // Without a business there is nobody to write to, and the button does nothing: no notice
        // either. The short wait gives a late one the chance to appear.
        QJsonObject anonymous = listing("L2");
        anonymous.remove("business_id");
        auto *nobody = openDetail(anonymous);
        env->notices.clear();
        nobody->message();
        QTest::qWait(50);
        QVERIFY(env->notices.isEmpty());
    }

    void visitStore()
    {
        auto *without = openDetail(listing("L1"));
        without->visitStore();
        QCOMPARE(env->notices.last(), QStringLiteral("Error / This business does not have a public storefront."));
        QVERIFY(ToastHelper::instance().isAtTop());
        auto *with = openDetail(listing("L2", {{"business_subdomain", "kente-corner"}}));
        QCOMPARE(with->view().value("sellerLine").toString(), "kente-corner." + AppConfig::storefrontDomain());
        // The first page still lies below the second on the navigator's stack, so its controller
        // can be asked after another listing has opened. Without a subdomain the seller line falls
        // back to a fixed text.
        QCOMPARE(without->view().value("sellerLine").toString(), QStringLiteral("Verified Merchant"));
        // The storefront loads its business when it opens and needs some answer. A refusal is good
        // enough here, where just the route and its slug are compared.
        env->backend.on("GET", "/marketplace/business/kente-corner", FakeReply::json(QJsonObject{{"status", "error"}}, 404));
        with->visitStore();
        QCOMPARE(nav().currentRoute(), QStringLiteral("/business-storefront"));
        QCOMPARE(nav().argumentsStack().last(), QVariant(QVariantMap{{"slug", "kente-corner"}}));
    }

    void share()
    {
        // The blank and the slash force the id to be escaped as one path segment, giving
        // a%20b%2Fc. Left as it is, the slash would split the id in two in the copied address.
        auto *detail = openDetail(listing("a b/c"));
        detail->share();
        QCOMPARE(env->platform.clipboard.contents, AppConfig::webUrl() + "/listing/a%20b%2Fc");
        QCOMPARE(env->notices.last(), QStringLiteral("Share Link Copied / Listing URL copied to clipboard."));
    }

    void gallery_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QStringList>("urls");
        const QJsonArray five{"http://p/1", "http://p/2", "http://p/3", "http://p/4", "http://p/5"};
        QTest::newRow("a list") << QJsonObject{{"media_urls", five}} << QStringList{"http://p/1", "http://p/2", "http://p/3", "http://p/4", "http://p/5"};
        // media_urls may come as a list, as a single address or as a JSON list inside a string;
        // this row and the next cover the two text forms.
        QTest::newRow("one address as text") << QJsonObject{{"media_urls", "http://p/1"}} << QStringList{"http://p/1"};
        QTest::newRow("JSON text") << QJsonObject{{"media_urls", "[\"http://p/1\",\"http://p/2\"]"}} << QStringList{"http://p/1", "http://p/2"};
        // image_url steps in when media_urls yields nothing, here because the list is empty.
        QTest::newRow("image_url only") << QJsonObject{{"media_urls", QJsonArray{}}, {"image_url", "http://p/9"}} << QStringList{"http://p/9"};
        // Text that is neither an address nor a JSON list gives an empty gallery and not a picture
        // with a broken address.
        QTest::newRow("neither") << QJsonObject{{"media_urls", "not an address"}} << QStringList{};
    }

    void gallery()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QStringList, urls);
        auto *detail = openDetail(listing("L1", extra));
        QCOMPARE(detail->galleryUrls(), urls);
        // Index 2 is asked for in every row and cut down to the last picture: five pictures give
        // 2, two give 1 and one gives 0. With no pictures the viewer does not open and the listing
        // page stays on top.
        detail->openViewer(2);
        if (urls.isEmpty()) {
            QCOMPARE(nav().currentRoute(), QStringLiteral("/marketplace-listing-detail"));
            return;
        }
        auto *viewer = current<FullScreenImageViewerController>();
        QVERIFY(viewer);
        QCOMPARE(viewer->initialIndex(), std::min(2, int(urls.size()) - 1));
        QCOMPARE(viewer->showsArrows(), urls.size() > 1);
    }

    void viewerArrows_data()
    {
        // The arrows stop at the ends and do not wrap. With five pictures, next from 4 stays 4 and
        // previous from 0 stays 0; with one picture both stay at 0.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("middle") << 5 << 2 << 3 << 1;
        QTest::newRow("first") << 5 << 0 << 1 << 0;
        QTest::newRow("last") << 5 << 4 << 4 << 3;
        QTest::newRow("one picture") << 1 << 0 << 0 << 0;
    }

    void viewerArrows()
    {
        QFETCH(int, count);
        // Within this method the name hides the current<C>() helper. That does no harm, since the
        // viewer is built directly and not taken from the navigator.
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(int, previous);
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls << QStringLiteral("http://p/%1").arg(i);
        FullScreenImageViewerController viewer(urls, current);
        QCOMPARE(viewer.nextIndex(current), next);
        QCOMPARE(viewer.previousIndex(current), previous);
    }

    void reviewStars_data()
    {
        // The column is a QVariant because an absent rating and a rating of 0 differ: the first
        // fills five stars, the second none. A half fills the next star, so 3.5 gives 4.
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<int>("filled");
        QTest::newRow("3.5") << QVariant(3.5) << 4;
        QTest::newRow("absent") << QVariant() << 5;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("one") << QVariant(1) << 1;
    }

    void reviewStars()
    {
        QFETCH(QVariant, rating);
        QFETCH(int, filled);
        QCOMPARE(MarketplaceListingDetailController::filledStars(rating), filled);
    }

    // A heart set on the storefront opened from the page shows on the page
    // below it; a refused one rolls back with the backend's message.
    void heartAcrossScreens()
    {
        signIn();
        auto *detail = openDetail(listing("L1", {{"business_subdomain", "shop"}, {"is_favorite", false}}));
        // Both screens hold a record of L1 of their own, each with the heart unset, so a change on
        // one has to be carried over to the other.
        env->backend.on("GET", "/marketplace/business/shop", FakeReply::json(QJsonObject{
            {"status", "success"}, {"business", QJsonObject{{"name", "Shop"}}}, {"listings", QJsonArray{listing("L1", {{"is_favorite", false}})}}}));
        detail->visitStore();
        auto *store = current<BusinessStorefrontController>();
        QTRY_COMPARE(store->listings()->count(), 1);
        env->backend.on("POST", "/marketplace/favorites", FakeReply::json(success(QJsonObject{{"is_favorite", true}})));
        // Toggled on the storefront but read on the listing page below, which is not opened again
        // in between.
        syncAwait(store->toggleFavorite("L1"));
        QVERIFY(detail->listing().value("is_favorite").toBool());
        QCOMPARE(env->notices.last(), QStringLiteral("Added to Favorites / Item saved to your wishlist."));

        // Registering the path again replaces the earlier reply. The heart is set by now, so this
        // toggle would clear it; after the refusal it has to be set again on both screens.
        env->backend.on("POST", "/marketplace/favorites", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Try later"}}, 500));
        syncAwait(detail->toggleFavorite());
        QVERIFY(detail->listing().value("is_favorite").toBool());
        QVERIFY(store->listings()->firstWithId("L1")->value("is_favorite").toBool());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Try later"));

        // The same rollback when no answer comes at all, this time started from the storefront and
        // with a fixed text, as there is no backend message.
        env->backend.on("POST", "/marketplace/favorites", FakeReply::dropped());
        syncAwait(store->toggleFavorite("L1"));
        QVERIFY(detail->listing().value("is_favorite").toBool());
        QCOMPARE(env->notices.last(), QStringLiteral("Error / Failed to update favorite status"));
    }

    void cardRefusesQuoteBased()
    {
        // The base price alone would be enough to sell it, as the FIXED listing below with the
        // same 500 shows; it is the pricing model that keeps this one out of the cart.
        ListingCard::addToCart({{"id", "Q1"}, {"pricing_model", "QUOTE_BASED"}, {"base_price", 500}});
        QCOMPARE(cart->lineCount(), 0);
        QCOMPARE(env->notices.last(), QStringLiteral("Request Quote / Open the listing to request a quote for it."));
        ListingCard::addToCart({{"id", "F1"}, {"pricing_model", "FIXED"}, {"base_price", 500}});
        QCOMPARE(cart->lineCount(), 1);
    }

    // ---- Storefront

    void storefrontSlug_data()
    {
        // An empty value counts as absent and the search moves on: past slug to subdomain, then to
        // business_id. When nothing usable is left the key is "b-1", the same as with no argument.
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("slug");
        QTest::newRow("none") << QVariant() << "b-1";
        QTest::newRow("plain text") << QVariant("kente") << "kente";
        QTest::newRow("empty text") << QVariant(QString("")) << "b-1";
        QTest::newRow("empty slug, subdomain") << QVariant(QVariantMap{{"slug", ""}, {"subdomain", "sub"}}) << "sub";
        QTest::newRow("empty slug and subdomain") << QVariant(QVariantMap{{"slug", ""}, {"subdomain", ""}, {"business_id", "b9"}}) << "b9";
        // A number is accepted and turned into text, so 42 becomes "42".
        QTest::newRow("numeric id") << QVariant(QVariantMap{{"id", 42}}) << "42";
        QTest::newRow("nothing usable") << QVariant(QVariantMap{{"slug", ""}}) << "b-1";
    }

    void storefrontSlug()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, slug);
        QCOMPARE(MarketplaceArguments::storefrontKey(argument), slug);
    }

    // A load while one runs is dropped; the running one filters by the
    // selection made meanwhile; the chip header follows the selection.
    void storefrontLoad()
    {
        const QJsonArray categories{
            QJsonObject{{"id", "c1"}, {"name", "Shoes"}, {"subcategories", QJsonArray{}},
                        {"listings", QJsonArray{listing("A", {{"category_id", "c1"}})}}},
            QJsonObject{{"id", "c2"}, {"name", "Bags"}, {"listings", QJsonArray{listing("B", {{"category_id", "c2"}})}}}};
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "success"}, {"business", QJsonObject{{"name", "Shop"}}}, {"categories", categories}});
        // Keeps the first load running for 300 ms, long enough for a category to be chosen while
        // it is under way.
        slow.delayMs = 300;
        env->backend.on("GET", "/marketplace/business/shop", slow);
        nav().push("/business-storefront", QVariantMap{{"slug", "shop"}});
        auto *store = current<BusinessStorefrontController>();
        QCOMPARE(store->chipHeaderHeight(), 54);
        QVERIFY(store->isLoading());
        store->selectCategory("c2"); // its own load is dropped
        // The header grows from 54 to 92 on the selection alone: the categories have not arrived
        // yet, so the height cannot depend on them.
        QCOMPARE(store->chipHeaderHeight(), 92);
        QTRY_VERIFY(!store->isLoading());
        QCOMPARE(env->backend.count("GET", "/marketplace/business/shop"), 1);
        const RecordedRequest request = env->backend.requests("GET", "/marketplace/business/shop").first();
        // The request left before the choice was made and names no category. The reply holds A and
        // B, and B alone remains because the selection is applied when the answer is handled.
        QCOMPARE(request.query.toString(), QStringLiteral("page=1&limit=20"));
        QCOMPARE(store->listings()->count(), 1);
        QCOMPARE(store->listings()->at(0).value("id").toString(), QStringLiteral("B"));
        QVERIFY(store->subcategories().isEmpty());

        store->selectCategory("c2"); // the chosen chip again: nothing
        QTest::qWait(50);
        QCOMPARE(env->backend.count("GET", "/marketplace/business/shop"), 1);
        // An empty id clears the selection, which brings the listings of both categories back and
        // the header down to 54.
        store->selectCategory("");
        QTRY_COMPARE(store->listings()->count(), 2);
        QCOMPARE(store->chipHeaderHeight(), 54);
    }

    void storefrontTopLevelListings()
    {
        // Listings at the top level take precedence over those nested in a category: X and Y are
        // shown and A is not.
        env->backend.on("GET", "/marketplace/business/shop", FakeReply::json(QJsonObject{
            {"status", "success"}, {"business", QJsonObject{{"name", "Shop"}}},
            {"categories", QJsonArray{QJsonObject{{"id", "c1"}, {"listings", QJsonArray{listing("A")}}}}},
            {"listings", QJsonArray{listing("X"), listing("Y")}}}));
        nav().push("/business-storefront", QVariantMap{{"slug", "shop"}});
        auto *store = current<BusinessStorefrontController>();
        QTRY_COMPARE(store->state(), QStringLiteral("loaded"));
        QCOMPARE(store->listings()->records().size(), 2);
        QCOMPARE(store->listings()->at(0).value("id").toString(), QStringLiteral("X"));
    }

    void storefrontFails_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("unsent") << FakeReply::dropped();
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Store not found"}}, 404);
        QTest::newRow("undecodable") << FakeReply::raw("oops");
        // A store needs its "business" object; a success status without it ends in the failed
        // state as well.
        QTest::newRow("no business") << FakeReply::json(QJsonObject{{"status", "success"}});
    }

    void storefrontFails()
    {
        QFETCH(FakeReply, reply);
        env->backend.on("GET", "/marketplace/business/shop", reply);
        nav().push("/business-storefront", QVariantMap{{"slug", "shop"}});
        auto *store = current<BusinessStorefrontController>();
        QTRY_COMPARE(store->state(), QStringLiteral("failed"));
    }

    void ratingText_data()
    {
        // A rating keeps the decimals it has but shows at least one: 4 becomes "4.0", while 4.25
        // and 3.14159 are not rounded.
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 4.0 << "4.0";
        QTest::newRow("two places") << 4.25 << "4.25";
        QTest::newRow("one place") << 4.8 << "4.8";
        QTest::newRow("long") << 3.14159 << "3.14159";
    }

    void ratingText()
    {
        QFETCH(double, rating);
        QFETCH(QString, text);
        QCOMPARE(BusinessStorefrontController::ratingText(rating), text);
    }

    // A profile shows only what the store gave: no verification mark, rating,
    // review count or e-mail of its own making.
    void bareProfile()
    {
        // The e-mail is present but empty, which has to read the same as not given.
        const QVariantMap bare = BusinessStorefrontController::profileOf(
            {{"name", "Plain Pantry"}, {"subdomain", "plain-pantry"}, {"settings", QVariantMap{{"email", ""}}}});
        QCOMPARE(bare.value("isVerified").toBool(), false);
        QCOMPARE(bare.value("showsRating").toBool(), false);
        QCOMPARE(bare.value("reviewsText").toString(), QString());
        QCOMPARE(bare.value("email").toString(), QString());
        QVERIFY(bare.value("socialLinks").toList().isEmpty());

        // The review count is read from the top level here, the other values from settings, with
        // location supplying the address. The whole number 4 is shown as "4.0", and the empty
        // facebook entry is dropped, leaving one link of two.
        const QVariantMap full = BusinessStorefrontController::profileOf(
            {{"reviews_count", 12},
             {"settings", QVariantMap{{"is_verified", true}, {"rating", 4}, {"location", "Yaba"}, {"email", "hi@shop.test"},
                                      {"social_links", QVariantMap{{"instagram", "https://i/x"}, {"facebook", ""}}}}}});
        QCOMPARE(full.value("isVerified").toBool(), true);
        QCOMPARE(full.value("ratingText").toString(), QStringLiteral("4.0"));
        // The text brings its own leading blank and brackets, so it can be placed directly after
        // the rating; with no count it is empty.
        QCOMPARE(full.value("reviewsText").toString(), QStringLiteral(" (12 reviews)"));
        QCOMPARE(full.value("address").toString(), QStringLiteral("Yaba"));
        QCOMPARE(full.value("email").toString(), QStringLiteral("hi@shop.test"));
        QCOMPARE(full.value("socialLinks").toList().size(), 1);
    }

    void socialLinks_data()
    {
        // launcherSucceeds sets what the fake launcher answers, while launched says whether the
        // link is expected in its list afterwards.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("launcherSucceeds");
        QTest::addColumn<bool>("launched");
        QTest::newRow("https") << "https://instagram.com/shop" << true << true;
        // In this row and the next two the launcher would accept the link, so an empty list shows
        // that the controller turned it away beforehand.
        QTest::newRow("script") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("no scheme") << "instagram.com/shop" << true << false;
        QTest::newRow("launcher refuses") << "https://instagram.com/shop" << false << false;
    }

    void socialLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, launcherSucceeds);
        QFETCH(bool, launched);
        env->platform.urlLauncher.succeeds = launcherSucceeds;
        BusinessStorefrontController store("shop");
        syncAwait(store.openSocialLink(link));
        QCOMPARE(!env->platform.urlLauncher.launched.isEmpty(), launched);
        // A link turned away for its form and one the launcher refuses end in the same notice,
        // with the link quoted in full.
        if (launched)
            QVERIFY(env->notices.isEmpty());
        else
            QCOMPARE(env->notices, QStringList{"Could not open link / Invalid URL: " + link});
    }

    // ---- Category

    void categoryQuery()
    {
        // The country is set before the screen opens so that it is part of the first request. Set
        // afterwards it would cause a reload and upset the counts below.
        auto *location = UserLocationService::ensureRegistered();
        location->setSelectedCountry(QStringLiteral("Nigeria"));
        sponsoredReply();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(success(QJsonObject{{"listings", QJsonArray{listing("A")}}})));
        nav().push("/marketplace-category", QVariantMap{{"id", "gc1"}, {"name", "Shoes"}});
        auto *category = current<MarketplaceCategoryController>();
        QCOMPARE(category->categoryName(), QStringLiteral("Shoes"));
        QTRY_COMPARE(category->listings()->count(), 1);
        // Looks up the latest request at each call. It is therefore used after waiting for the
        // count to grow; sooner, it would still give the query of the load before.
        const auto last = [this] { return env->backend.requests("GET", "/marketplace/feed").last().query; };
        QCOMPARE(last().queryItemValue("global_category_id"), QStringLiteral("gc1"));
        QCOMPARE(last().queryItemValue("country"), QStringLiteral("Nigeria"));
        QCOMPARE(last().queryItemValue("sort_by"), QStringLiteral("distance_asc"));
        // Filters that are not set are left out of the query and not sent empty. QVERIFY2 prints
        // the name of the one that was found.
        for (const char *absent : {"page", "limit", "global_subcategory_id", "search", "item_type"})
            QVERIFY2(!last().hasQueryItem(absent), absent);

        // One change at a time: requests sent together travel on separate
        // connections and may arrive in any order.
        category->selectSubcategory("s1");
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 2);
        QCOMPARE(last().queryItemValue("global_subcategory_id"), QStringLiteral("s1"));
        category->setSearchQuery("  red shoes ");
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 3);
        // QUrlQuery leaves a plus sign as it is, so the blank between the words is read back as
        // "+".
        QCOMPARE(last().queryItemValue("search"), QStringLiteral("red+shoes")); // form-encoded, trimmed
        category->selectSortBy("price_asc");
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 4);
        // Changing the sort order keeps the subcategory and the search text chosen earlier; a
        // change replaces one filter and not the whole query.
        QCOMPARE(last().queryItemValue("global_subcategory_id"), QStringLiteral("s1"));
        QCOMPARE(last().queryItemValue("search"), QStringLiteral("red+shoes"));
        QCOMPARE(last().queryItemValue("sort_by"), QStringLiteral("price_asc"));
        // The screen shows the answer to its last request, whatever order the
        // answers came back in.
        QTRY_VERIFY(!category->isLoading());
        category->selectSubcategory("s1"); // the chosen chip again clears it
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 5);
        QVERIFY(!last().hasQueryItem("global_subcategory_id"));
    }

    // A feed reply without listings leaves the sponsored items alone on
    // show; a request that cannot be sent empties the screen.
    void categorySponsoredOnly_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("shown");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "down"}}, 500) << 1;
        QTest::newRow("undecodable") << FakeReply::raw("<html/>") << 1;
        QTest::newRow("empty page") << FakeReply::json(success(QJsonObject{{"listings", QJsonArray{}}})) << 1;
        QTest::newRow("unsent") << FakeReply::dropped() << 0;
    }

    void categorySponsoredOnly()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, shown);
        sponsoredReply(QJsonArray{QJsonObject{{"listing_id", "S1"}, {"campaign_id", "cmp"}, {"name", "Ad"}}});
        env->backend.on("GET", "/marketplace/feed", reply);
        // The map has an id but no name, so the title falls back to "Category".
        nav().push("/marketplace-category", QVariantMap{{"id", "gc1"}});
        auto *category = current<MarketplaceCategoryController>();
        QCOMPARE(category->categoryName(), QStringLiteral("Category"));
        // The loading flag alone could be read before the feed request has gone out, so the count
        // is part of the condition. It is "at least one" because a dropped request may be tried
        // again.
        QTRY_VERIFY(env->backend.count("GET", "/marketplace/feed") >= 1 && !category->isLoading());
        QCOMPARE(category->listings()->count(), shown);
        if (!shown)
            return;
        QCOMPARE(category->listings()->at(0).value("listing_id").toString(), QStringLiteral("S1"));
        // The reply carries no such field: the mark is added on the way into the list.
        QVERIFY(category->listings()->at(0).value("is_sponsored").toBool());
    }

    // The category's sponsored card (its listing named by "listing_id"
    // only) fills its heart and sends that id.
    void categorySponsoredHeart()
    {
        signIn();
        sponsoredReply(QJsonArray{QJsonObject{{"listing_id", "S1"}, {"campaign_id", "cmp"}, {"name", "Ad"}}});
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(success(QJsonObject{{"listings", QJsonArray{QJsonObject{{"id", "L1"}, {"name", "Lamp"}}}}})));
        env->backend.on("POST", "/marketplace/favorites",
                        FakeReply::json(success(QJsonObject{{"is_favorite", true}})));
        nav().push("/marketplace-category", QVariantMap{{"id", "gc1"}, {"name", "Shoes"}});
        auto *category = current<MarketplaceCategoryController>();
        // Waits for the sponsored card and the feed's lamp together, so that the row found below
        // is taken from the finished list.
        QTRY_VERIFY(!category->isLoading() && category->listings()->count() == 2);
        int row = -1;
        // Finds the card by its listing_id, so the test does not depend on where sponsored items
        // are placed among the others. With no match row stays -1 and the next check fails.
        for (int i = 0; i < category->listings()->count(); ++i)
            row = category->listings()->at(i).value("listing_id").toString() == "S1" ? i : row;
        QVERIFY(row >= 0);
        category->tapFavorite("S1");
        QVERIFY(category->listings()->at(row).value("is_favorite").toBool()); // shown at once
        QTRY_COMPARE(env->backend.count("POST", "/marketplace/favorites"), 1);
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro's arguments at the comma.
        QCOMPARE(env->backend.requests("POST", "/marketplace/favorites").first().json().toObject(), (QJsonObject{{"listing_id", "S1"}}));
        QTRY_VERIFY(env->notices.contains("Added to Favorites / Item saved to your wishlist."));
        QVERIFY(category->listings()->at(row).value("is_favorite").toBool());
    }

    void categoryWithoutMap()
    {
        // A bare string is not read as a category id. No request is sent and the name stays empty,
        // unlike a map without a name, which is titled "Category".
        nav().push("/marketplace-category", QStringLiteral("gc1"));
        QTest::qWait(50);
        QCOMPARE(env->backend.requests().size(), 0);
        QCOMPARE(current<MarketplaceCategoryController>()->categoryName(), QString());
    }

    // A new place moves several filter values: one reload for them all.
    void categoryOneReloadPerLocationChange()
    {
        auto *location = UserLocationService::ensureRegistered();
        sponsoredReply();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(success(QJsonArray{})));
        nav().push("/marketplace-category", QVariantMap{{"id", "gc1"}, {"name", "Shoes"}});
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 1);
        // The four setters run without returning to the event loop, so their changes can be
        // gathered into one reload. Waiting between them would allow a reload for each.
        location->setSelectedCountry(QStringLiteral("Nigeria"));
        location->setSelectedState(QStringLiteral("Lagos"));
        location->setSelectedCity(QStringLiteral("Ikeja"));
        location->setMaxDistanceKm(25.0);
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/feed"), 2);
        // The count reaches 2 with the first reload; the pause leaves time for a surplus one to
        // show itself.
        QTest::qWait(100);
        QCOMPARE(env->backend.count("GET", "/marketplace/feed"), 2);
        const QUrlQuery query = env->backend.requests("GET", "/marketplace/feed").last().query;
        QCOMPARE(query.queryItemValue("city"), QStringLiteral("Ikeja"));
        // The distance is sent with one decimal, 25 as "25.0".
        QCOMPARE(query.queryItemValue("max_distance_km"), QStringLiteral("25.0"));
    }

    void categoryDropsOlderReply()
    {
        sponsoredReply();
        // A function is registered so that the two loads get different answers by their query. The
        // first has no item_type and is answered 300 ms late, the second at once, so the older
        // answer arrives last. The listings come as a bare list here, where categoryQuery() wraps
        // them in an object; the screen reads both forms.
        env->backend.on("GET", "/marketplace/feed", [](const RecordedRequest &r) {
            if (r.query.hasQueryItem("item_type")) // the newer load answers at once
                return FakeReply::json(success(QJsonArray{listing("NEW")}));
            FakeReply late = FakeReply::json(success(QJsonArray{listing("OLD")}));
            late.delayMs = 300;
            return late;
        });
        nav().push("/marketplace-category", QVariantMap{{"id", "gc1"}});
        auto *category = current<MarketplaceCategoryController>();
        category->selectItemType("SERVICE");
        QTRY_COMPARE(category->listings()->count(), 1);
        // Longer than the 300 ms delay, so the old answer has had time to arrive and to do damage
        // if it were still accepted.
        QTest::qWait(500);
        QCOMPARE(category->listings()->at(0).value("id").toString(), QStringLiteral("NEW"));
        QVERIFY(!category->isLoading());
    }

    void categoryColumns_data()
    {
        // A limit belongs to the narrower layout: 1200 still gives 4 columns and 1201 gives 5,
        // while 600 gives 2 and 601 gives 3. The page of all categories draws its limits the other
        // way.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1201") << 1201.0 << 5;
        QTest::newRow("1200") << 1200.0 << 4;
        QTest::newRow("900") << 900.0 << 3;
        QTest::newRow("601") << 601.0 << 3;
        QTest::newRow("600") << 600.0 << 2;
    }

    void categoryColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(MarketplaceCategoryController::columnsForWidth(width), columns);
    }

    // ---- All categories

    void allCategoriesFilter_data()
    {
        // The query is trimmed and compared without regard to case, and a blank one keeps
        // everything in its order. "  SHO " keeps Shoes by its own name and Fashion because of a
        // subcategory.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"Shoes", "Fashion", "Garden"};
        QTest::newRow("capitals and blanks") << "  SHO " << QStringList{"Shoes", "Fashion"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void allCategoriesFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        // Fashion does not contain "sho" itself, so it can pass only through its subcategory
        // Shoes. The first entry has no subcategories key at all, which the filter has to bear.
        const QVariantList categories{
            QVariantMap{{"id", "1"}, {"name", "Shoes"}},
            QVariantMap{{"id", "2"}, {"name", "Fashion"}, {"subcategories", QVariantList{QVariantMap{{"name", "Shoes"}}}}},
            QVariantMap{{"id", "3"}, {"name", "Garden"}, {"subcategories", QVariantList{QVariantMap{{"name", "Tools"}}}}}};
        QStringList kept;
        for (const QVariant &c : MarketplaceAllCategoriesController::filter(categories, query))
            kept << c.toMap().value("name").toString();
        QCOMPARE(kept, names);
    }

    void allCategoriesLayout_data()
    {
        // Here a limit belongs to the wider layout: 600 already gives 3 columns and 900 gives 4.
        // The tile ratio changes once, at 600, from 1.25 to 1.35.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::newRow("599") << 599.0 << 2 << 1.25;
        QTest::newRow("600") << 600.0 << 3 << 1.35;
        QTest::newRow("899") << 899.0 << 3 << 1.35;
        QTest::newRow("900") << 900.0 << 4 << 1.35;
    }

    void allCategoriesLayout()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QCOMPARE(MarketplaceAllCategoriesController::columnsForWidth(width), columns);
        QCOMPARE(MarketplaceAllCategoriesController::tileRatioForWidth(width), ratio);
    }

    void allCategoriesTexts()
    {
        // Opened with no home screen before it, the page has no categories and does not ask for
        // them itself: the request count stays at zero.
        nav().push("/marketplace-all-categories");
        auto *all = current<MarketplaceAllCategoriesController>();
        QCOMPARE(all->state(), QStringLiteral("none"));
        QCOMPARE(all->emptyText(), QStringLiteral("No categories available"));
        QCOMPARE(env->backend.requests().size(), 0);

        // The home screen opened below has several feeds of its own; they are answered with empty
        // lists so that the categories are the one thing to show.
        sponsoredReply();
        for (const char *path : {"/marketplace/feed", "/marketplace/featured-ads"})
            env->backend.on("GET", path, FakeReply::json(success(QJsonArray{})));
        env->backend.on("GET", "/marketplace/global-categories", FakeReply::json(success(QJsonArray{
            QJsonObject{{"id", "g1"}, {"subcategories", QJsonArray{QJsonObject{{"name", "One"}}}}}})));
        // Home is opened first because it brings in the categories that the page then displays.
        // replaceAll() also removes the earlier, empty page from the stack.
        nav().replaceAll("/marketplace-home");
        nav().push("/marketplace-all-categories");
        // The pointer has to be fetched again, since the one taken above belonged to the page that
        // has just been replaced.
        all = current<MarketplaceAllCategoriesController>();
        QTRY_COMPARE(all->state(), QStringLiteral("grid"));
        const QVariantMap tile = all->tiles().first().toMap();
        QCOMPARE(tile.value("name").toString(), QStringLiteral("Category"));
        // The wording stays plural for a count of one.
        QCOMPARE(tile.value("countText").toString(), QStringLiteral("1 subcategories"));
        // The text quotes the search as typed, blanks included, although the filter itself trims
        // them.
        all->setSearchQuery(QStringLiteral(" xyz "));
        QCOMPARE(all->emptyText(), QStringLiteral("No category matches \" xyz \""));
        all->setSearchQuery(QString());
        all->openTile(0);
        QCOMPARE(nav().argumentsStack().last(), QVariant(QVariantMap{{"id", "g1"}, {"name", "Category"}}));
    }

    // ---- Favourites

    void favoritesGuest()
    {
        // For a guest the loading flag still has to clear, but with an empty list and without
        // asking the backend.
        nav().push("/favorites");
        auto *favorites = current<FavoritesController>();
        QTRY_VERIFY(!favorites->isLoading());
        QCOMPARE(favorites->favorites()->count(), 0);
        QCOMPARE(env->backend.requests().size(), 0);
        favorites->exploreMarketplace();
        // Compares the whole stack and not just the top: home replaces the favourites page, so
        // going back does not return to it.
        QCOMPARE(nav().stack(), QStringList{"/marketplace-home"});
    }

    // The entry leaves at once; a refusal, a request that cannot be sent or
    // a reply saying it is saved sets the heart again and reloads the list,
    // which brings it back.
    void favoritesRemoval_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("accepted") << FakeReply::json(success(QJsonObject{{"is_favorite", false}})) << false;
        // Removed elsewhere first: the toggle saved it again, and says so.
        QTest::newRow("saved again") << FakeReply::json(success(QJsonObject{{"is_favorite", true}})) << true;
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 400) << true;
        QTest::newRow("unsent") << FakeReply::dropped() << true;
    }

    void favoritesRemoval()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, comesBack);
        signIn();
        // The record says false on purpose. Being in this list is what makes a listing a
        // favourite, so the heart is expected to be set whatever the field says.
        env->backend.on("GET", "/marketplace/favorites", FakeReply::json(success(QJsonArray{listing("F1", {{"is_favorite", false}})})));
        nav().push("/favorites");
        auto *favorites = current<FavoritesController>();
        QTRY_COMPARE(favorites->favorites()->count(), 1);
        QVERIFY(favorites->favorites()->at(0).value("is_favorite").toBool());
        // The delay keeps the answer away long enough to see the entry leave before it comes.
        // QFETCH made a copy, so the row's own data is not changed.
        reply.delayMs = 200;
        env->backend.on("POST", "/marketplace/favorites", reply);
        favorites->tapFavorite("F1");
        QCOMPARE(favorites->favorites()->count(), 0);
        QTRY_VERIFY(env->backend.count("POST", "/marketplace/favorites") >= 1); // a dropped one may be tried again
        // One request is the load on opening; a second is the reload after a removal that did not
        // hold. For the accepted row this passes at once, which is why the count is compared again
        // after the pause.
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/favorites"), comesBack ? 2 : 1);
        QTRY_COMPARE(favorites->favorites()->count(), comesBack ? 1 : 0);
        QTest::qWait(reply.delayMs + 200); // the answer has come, and nothing more follows
        QCOMPARE(env->backend.count("GET", "/marketplace/favorites"), comesBack ? 2 : 1);
        QCOMPARE(env->backend.requests("POST", "/marketplace/favorites").first().json(), QJsonValue(QJsonObject{{"listing_id", "F1"}}));
    }

    void favoritesKeepsListOnBadReply()
    {
        signIn();
        env->backend.on("GET", "/marketplace/favorites", FakeReply::json(success(QJsonArray{listing("F1")})));
        nav().push("/favorites");
        auto *favorites = current<FavoritesController>();
        QTRY_COMPARE(favorites->favorites()->count(), 1);
        // The data is an object where a list is expected. The fetch has to end, with the flag
        // cleared, and the entries already on show must stay.
        env->backend.on("GET", "/marketplace/favorites", FakeReply::json(success(QJsonObject{{"id", "x"}})));
        syncAwait(favorites->fetchFavorites());
        QCOMPARE(favorites->favorites()->count(), 1);
        QVERIFY(!favorites->isLoading());
    }
};

// The .moc file included after this is needed because the Q_OBJECT class is defined in a source
// file and not in a header; without it the class's meta-object code would be undefined at link
// time.
TRADVALE_TEST_MAIN(TestMarketplaceBrowsing)
#include "tst_marketplace_browsing.moc"
