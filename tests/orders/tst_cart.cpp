/*
 * Drives a MarketplaceCartController through its public calls and checks the lines it ends up
 * with: how repeated adds merge, which line a stepper or removal hits, and how lines group by
 * store. Each test builds its own controller on the stack, while a new ScreenEnvironment is set up
 * around it and collects the notices the cart raises. Tests with a partner ending in _data run
 * once per row of that partner's table. Several checks read lines by index, so they also rely on
 * the order in which lines were added.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "orders/MarketplaceCartController.h"

#include <memory>

class TestCart : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

private Q_SLOTS:
    // Qt Test calls this before each test and before each data row, so the notice count checked
    // below starts afresh.
    void init() { env = std::make_unique<ScreenEnvironment>(); }
    void cleanup() { env.reset(); }

    void addKeepsACopyAndDefaultsTheStore()
    {
        MarketplaceCartController cart;
        QVariantMap lamp{{"id", "L1"}, {"name", "Lamp"}, {"business_id", "b1"}, {"business_name", "Shop"}, {"selling_price", 1250}};
        cart.addToCart(lamp);
        lamp.insert("name", "changed later"); // the cart keeps its own copy
        cart.addToCart(lamp);
        cart.addToCart({{"name", "No id"}});
        cart.addToCart({{"name", "No id"}});
        // Four adds make three lines: both lamps share one with quantity 2, while the two records
        // without an id match nothing and take a line each.
        QCOMPARE(cart.lineCount(), 3);
        QCOMPARE(cart.cartItems().at(0).quantity, 2);
        QCOMPARE(cart.cartItems().at(0).listing.value("name").toString(), QStringLiteral("Lamp"));
        // The price goes in as 1250 and comes back as 12.5, so a listing holds hundredths of the
        // unit that unitPrice() returns.
        QCOMPARE(cart.cartItems().at(0).unitPrice(), 12.5);
        QCOMPARE(cart.cartItems().at(2).businessId, QStringLiteral("default-biz"));
        QCOMPARE(cart.cartItems().at(2).businessName, QStringLiteral("Local Shop"));
        QCOMPARE(env->notices.first(), QStringLiteral("Added to Cart / Lamp added to cart."));
        // Four adds leave four notices, so an add that merely raises a quantity is announced too.
        // This is read before clearCart() so that clearing can't affect the count.
        QCOMPARE(env->notices.size(), 4);
        cart.clearCart();
        QCOMPARE(cart.lineCount(), 0);
    }

    // One line per ("id", "quote_id", "selected_package_name"); the steppers
    // and removal find the same line that adding found, and touch no other
    // line of the same listing.
    void lineIdentity_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("target");
        QTest::addColumn<QList<int>>("quantities"); // plain, quote, package, other package

        const QVariantMap plain{{"id", "L1"}, {"business_id", "b1"}};
        const QVariantMap quote{{"id", "L1"}, {"quote_id", "q1"}, {"business_id", "b1"}, {"quoted_price", 9900}};
        const QVariantMap small{{"id", "L1"}, {"selected_package_name", "Small"}, {"business_id", "b1"}};
        // The key is present but holds null, which must find the same line as a record with no
        // such key.
        QVariantMap nullQuote = plain;
        nullQuote.insert("quote_id", QVariant::fromValue(nullptr));
        QVariantMap emptyPackage = plain;
        emptyPackage.insert("selected_package_name", "");

        QTest::newRow("add plain") << "add" << plain << QList<int>{2, 1, 1, 1};
        QTest::newRow("add null quote id is plain") << "add" << nullQuote << QList<int>{2, 1, 1, 1};
        QTest::newRow("add empty package is plain") << "add" << emptyPackage << QList<int>{2, 1, 1, 1};
        QTest::newRow("add quote again stays at 1") << "add" << quote << QList<int>{1, 1, 1, 1};
        QTest::newRow("add package") << "add" << small << QList<int>{1, 1, 2, 1};
        QTest::newRow("plus plain") << "plus" << plain << QList<int>{2, 1, 1, 1};
        QTest::newRow("plus package") << "plus" << small << QList<int>{1, 1, 2, 1};
        QTest::newRow("plus quote stays at 1") << "plus" << quote << QList<int>{1, 1, 1, 1};
        // Each line starts at quantity 1, so one step down removes it, and the 0 in the list
        // stands for a line that is gone.
        QTest::newRow("minus plain removes only it") << "minus" << plain << QList<int>{0, 1, 1, 1};
        QTest::newRow("minus quote removes only it") << "minus" << quote << QList<int>{1, 0, 1, 1};
        QTest::newRow("remove package") << "remove" << small << QList<int>{1, 1, 0, 1};
        QTest::newRow("remove unknown") << "remove" << QVariantMap{{"id", "L9"}} << QList<int>{1, 1, 1, 1};
        QTest::newRow("remove without id") << "remove" << QVariantMap{} << QList<int>{1, 1, 1, 1};
    }

    // Fills the cart with four lines that share listing id L1, applies one action, then checks the
    // quantity of all four, so a change to the wrong line fails as well.
    void lineIdentity()
    {
        QFETCH(QString, action);
        QFETCH(QVariantMap, target);
        QFETCH(QList<int>, quantities);

        MarketplaceCartController cart;
        cart.addToCart({{"id", "L1"}, {"business_id", "b1"}});
        cart.addToCart({{"id", "L1"}, {"quote_id", "q1"}, {"business_id", "b1"}, {"quoted_price", 9900}});
        cart.addToCart({{"id", "L1"}, {"selected_package_name", "Small"}, {"business_id", "b1"}});
        cart.addToCart({{"id", "L1"}, {"selected_package_name", "Large"}, {"business_id", "b1"}});

        // The last branch takes all other action names, so a new action in the table needs its own
        // branch here.
        if (action == "add")
            cart.addToCart(target);
        else if (action == "plus")
            cart.incrementQuantity(target);
        else if (action == "minus")
            cart.decrementQuantity(target);
        else
            cart.removeFromCart(target);

        // Must stay in the same order as the numbers in the quantities column.
        const QStringList order{"", "q1", "Small", "Large"};
        for (int i = 0; i < order.size(); ++i) {
            // Stays 0 when no line has the tag. If "add null quote id" wrongly made a second plain
            // line, both would hold 1 and the expected 2 would not be met.
            int found = 0;
            for (const MarketplaceCartItem &item : cart.cartItems()) {
                // No line here has both a quote id and a package name, so joining them gives each
                // line its own tag, and the plain line the empty one.
                const QString tag = item.listing.value("quote_id").toString() + item.listing.value("selected_package_name").toString();
                if (tag == order.at(i))
                    found = item.quantity;
            }
            QCOMPARE(found, quantities.at(i));
        }
    }

    // A sponsored record names its listing by "listing_id" only; a quote is
    // one line by its "quote_id", with or without a listing id.
    void sponsoredAndQuoteLines_data()
    {
        QTest::addColumn<QVariantMap>("listing");
        QTest::addColumn<int>("afterTwoAdds");
        QTest::newRow("sponsored") << QVariantMap{{"listing_id", "S1"}, {"business_id", "b1"}, {"campaign_id", "c1"}} << 2;
        QTest::newRow("quote without listing id") << QVariantMap{{"quote_id", "q9"}, {"business_id", "b1"}, {"quoted_price", 100}} << 1;
        QTest::newRow("quote with listing id") << QVariantMap{{"id", "L1"}, {"quote_id", "q9"}, {"business_id", "b1"}} << 1;
    }

    void sponsoredAndQuoteLines()
    {
        QFETCH(QVariantMap, listing);
        QFETCH(int, afterTwoAdds);
        MarketplaceCartController cart;
        cart.addToCart({{"id", "L1"}, {"business_id", "b1"}}); // another line of the same store
        cart.addToCart(listing);
        cart.addToCart(listing);
        QCOMPARE(cart.lineCount(), 2);
        // A copy, because the calls below may remove the line from the cart while its listing is
        // still needed.
        const MarketplaceCartItem line = cart.cartItems().at(1);
        QCOMPARE(line.quantity, afterTwoAdds);
        // Falls back from "id" to "listing_id", and to an empty string for the quote that has
        // neither.
        QCOMPARE(line.listingId(), listing.value("id", listing.value("listing_id")).toString());
        cart.decrementQuantity(line.listing);
        // The sponsored line drops from 2 to 1 and stays; a quote line drops from 1 and goes.
        QCOMPARE(cart.lineCount(), afterTwoAdds > 1 ? 2 : 1);
        // For the quotes the line is already gone, so this also checks that removing an absent
        // line leaves L1 alone.
        cart.removeFromCart(line.listing);
        QCOMPARE(cart.lineCount(), 1);
        QCOMPARE(cart.cartItems().first().listingId(), QStringLiteral("L1"));
        QCOMPARE(cart.cartItems().first().quantity, 1);
    }

    void decrementAboveOneKeepsTheLine()
    {
        MarketplaceCartController cart;
        const QVariantMap lamp{{"id", "L1"}, {"business_id", "b1"}};
        cart.addToCart(lamp);
        cart.addToCart(lamp);
        cart.decrementQuantity(lamp);
        QCOMPARE(cart.lineCount(), 1);
        QCOMPARE(cart.cartItems().at(0).quantity, 1);
    }

    void groupsByStoreInOrderOfFirstLine()
    {
        MarketplaceCartController cart;
        cart.addToCart({{"id", "a"}, {"business_id", "b2"}});
        cart.addToCart({{"id", "b"}, {"business_name", "Named"}});
        cart.addToCart({{"id", "c"}, {"business_id", "b2"}});
        // Listing "c" comes after the "Named" store but joins the earlier b2 group. The second
        // listing has no business id, so its store name becomes the group key.
        const auto groups = cart.itemsByBusiness();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).first, QStringLiteral("b2"));
        QCOMPARE(groups.at(0).second.size(), 2);
        QCOMPARE(groups.at(1).first, QStringLiteral("Named"));
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp file must have its
// generated code compiled with it.
TRADVALE_TEST_MAIN(TestCart)
#include "tst_cart.moc"
