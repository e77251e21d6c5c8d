#include "AppFixtures.h"
#include "TestSupport.h"

#include "orders/MarketplaceCartController.h"

#include <memory>

class TestCart : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

private Q_SLOTS:
    void init() { env = std::make_unique<ScreenEnvironment>(); }
    void cleanup() { env.reset(); }

    // Lines match by id and quote id when adding; quantities by id alone.
    void addRule()
    {
        MarketplaceCartController cart;
        QVariantMap lamp{{"id", "L1"}, {"name", "Lamp"}, {"business_id", "b1"}, {"business_name", "Shop"}, {"selling_price", 1250}};
        cart.addToCart(lamp);
        lamp.insert("name", "changed later"); // the cart keeps its own copy
        cart.addToCart(lamp);
        cart.addToCart({{"id", "L1"}, {"quote_id", "q1"}, {"business_id", "b1"}, {"quoted_price", 9900}});
        cart.addToCart({{"name", "No id"}});
        cart.addToCart({{"name", "No id"}});
        QCOMPARE(cart.lineCount(), 4);
        QCOMPARE(cart.cartItems().at(0).quantity, 2);
        QCOMPARE(cart.cartItems().at(0).listing.value("name").toString(), QStringLiteral("Lamp"));
        QCOMPARE(cart.cartItems().at(0).unitPrice(), 12.5);
        QCOMPARE(cart.cartItems().at(1).rawPriceCents(), 9900.0);
        QCOMPARE(cart.cartItems().at(3).businessId, QStringLiteral("default-biz"));
        QCOMPARE(cart.cartItems().at(3).businessName, QStringLiteral("Local Shop"));
        QCOMPARE(env->notices.first(), QStringLiteral("Added to Cart / Lamp added to cart."));
        QCOMPARE(env->notices.size(), 5);

        cart.decrementQuantity("L1"); // the first line: 2 -> 1
        QCOMPARE(cart.cartItems().at(0).quantity, 1);
        cart.decrementQuantity("L1"); // below 2: every line of that id goes
        QCOMPARE(cart.lineCount(), 2);
        cart.incrementQuantity("missing");
        cart.clearCart();
        QCOMPARE(cart.lineCount(), 0);
    }

    void groupsByStoreInOrderOfFirstLine()
    {
        MarketplaceCartController cart;
        cart.addToCart({{"id", "a"}, {"business_id", "b2"}});
        cart.addToCart({{"id", "b"}, {"business_name", "Named"}});
        cart.addToCart({{"id", "c"}, {"business_id", "b2"}});
        const auto groups = cart.itemsByBusiness();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).first, QStringLiteral("b2"));
        QCOMPARE(groups.at(0).second.size(), 2);
        QCOMPARE(groups.at(1).first, QStringLiteral("Named"));
    }
};

TRADVALE_TEST_MAIN(TestCart)
#include "tst_cart.moc"
