/*
 * Pins down the rules behind the catalogue's texts and amounts: search, slugs, reading of prices,
 * stock, commission, links and captions, then the figures and editor prices built on top of them.
 * Most tests are a table in a _data() function and a short body that turns the cells into
 * arguments and compares one result. Cells that may be absent use a marker, such as -1, "null", an
 * empty text or an invalid QVariant, which the body turns into an empty optional. Amounts are in
 * minor units, so 1250 stands for 12.50. No state is shared between the tests.
 */
#include "TestSupport.h"

#include "inventory/CatalogueRules.h"
#include "inventory/ListingFigures.h"
#include "inventory/ListingPrices.h"
#include "storage/ListingsTable.h"

#include <QTest>

using namespace CatalogueRules;

// The catalogue's small rules, each as a table: what the screens show and
// what the store keeps follow from these.
class CatalogueRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("matches");
        // The case of the letters is ignored, in the query and in the text searched.
        QTest::newRow("capitals find small letters") << "PHONE" << "iPhone 15" << "" << "" << true;
        // The query is looked for as one piece, not word by word: "red shoe" does not occur in
        // "red running shoe".
        QTest::newRow("inner blanks are part of the text") << "red shoe" << "red running shoe" << "" << "" << false;
        // Trimming leaves an empty query, which matches any listing.
        QTest::newRow("blanks only match all") << "   " << "Anything" << "" << "" << true;
        QTest::newRow("trimmed") << "  sams " << "Galaxy" << "" << "Samsung" << true;
        QTest::newRow("model") << "x200" << "Laptop" << "ThinkPad X200" << "" << true;
        QTest::newRow("name alone without model or brand") << "kettle" << "Electric Kettle" << "" << "" << true;
        // The function is given name, model and brand only, so a word found elsewhere in a listing
        // cannot match.
        QTest::newRow("description not searched") << "steel" << "Kettle" << "" << "" << false;
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, brand);
        QFETCH(bool, matches);
        // An empty cell means that the listing has no model or brand.
        const auto opt = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional(t); };
        QCOMPARE(matchesSearch(query, name, opt(model), opt(brand)), matches);
    }

    // Letters become small, digits stay, and a run of other characters turns into one dash. Dashes
    // at either end are kept.
    void slug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("trailing mark") << "Phones!" << "phones-";
        // The accented letter is not one of a to z, so it becomes a dash and not a plain "e".
        QTest::newRow("accented letter") << "Électronique" << "-lectronique";
        QTest::newRow("runs become one dash") << "Soft Drinks & Juices" << "soft-drinks-juices";
        QTest::newRow("case folds") << "Tea" << "tea";
        // Together with the row above: names that differ only in case share a slug, so a slug does
        // not identify a name uniquely.
        QTest::newRow("same slug") << "tea" << "tea";
        // Two leading blanks form one run and leave a single dash in front.
        QTest::newRow("digits kept") << "  4K TVs" << "-4k-tvs";
    }

    void slug()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(slugOf(name), slug);
    }

    void minorUnits_data()
    {
        QTest::addColumn<QString>("text");
        // Because -1 marks a refused text, an amount of exactly minus one minor unit cannot be
        // given as a row.
        QTest::addColumn<qint64>("minor"); // -1: none
        // 12.345 is 1234.5 minor units, and the half goes up to 1235.
        QTest::newRow("third decimal rounds up") << "12.345" << qint64(1235);
        QTest::newRow("half a cent") << "0.005" << qint64(1);
        // 1.005 is 1.00499999... as a binary double: the text decides.
        QTest::newRow("1.005 from its digits") << "1.005" << qint64(101);
        QTest::newRow("below half") << "2.344" << qint64(234);
        // -12.5 minor units become -13, not -12, so a negative amount mirrors the positive one.
        QTest::newRow("negative rounds away from zero") << "-0.125" << qint64(-13);
        QTest::newRow("whole") << "45000" << qint64(4500000);
        QTest::newRow("padded") << " 12.5 " << qint64(1250);
        QTest::newRow("leading dot") << ".5" << qint64(50);
        QTest::newRow("exponent") << "1e3" << qint64(100000);
        // -1.25E+1 is -12.5, which makes -1250. A capital E and a plus sign are both accepted.
        QTest::newRow("exponent with a fraction") << "-1.25E+1" << qint64(-1250);
        // 0.005 is half a minor unit, rounded to 1, just as when it is written without an
        // exponent.
        QTest::newRow("negative exponent, half a cent") << "5e-3" << qint64(1);
        // Seventeen significant digits: more than a double holds exactly.
        QTest::newRow("exponent read from its digits") << "1234567890123.4567e1" << qint64(1234567890123457);
        // In minor units this would be 1e20, more than a qint64 can hold, so there is no result
        // instead of an overflowed one.
        QTest::newRow("exponent past the bound") << "1e18" << qint64(-1);
        QTest::newRow("exponent without digits") << "1e" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("not a number") << "abc" << qint64(-1);
        QTest::newRow("two dots") << "1.2.3" << qint64(-1);
    }

    void minorUnits()
    {
        QFETCH(QString, text);
        QFETCH(qint64, minor);
        // The fallback -999 is no row's expected value, so a text refused by mistake shows up as a
        // mismatch.
        const auto got = toMinorUnits(text);
        if (minor == -1)
            QVERIFY(!got.has_value());
        else
            QCOMPARE(got.value_or(-999), minor);
    }

    // The status is put in capitals before its label is looked up. A missing or unknown status
    // reads as pending, so a listing never looks approved by accident.
    void badgesAndStock()
    {
        QCOMPARE(approvalStatusOf(QStringLiteral("approved")), QStringLiteral("APPROVED"));
        QCOMPARE(approvalLabel(approvalStatusOf(QStringLiteral("approved"))), QStringLiteral("Approved"));
        QCOMPARE(approvalLabel(approvalStatusOf(std::nullopt)), QStringLiteral("Pending Review"));
        QCOMPARE(approvalLabel(approvalStatusOf(QStringLiteral("REJECTED"))), QStringLiteral("Rejected"));
        QCOMPARE(approvalLabel(QStringLiteral("SOMETHING")), QStringLiteral("Pending Review"));
        // A negative stock is shown as it is, not raised to zero; a service gets an empty text.
        QCOMPARE(stockChip(QStringLiteral("PRODUCT"), -2), QStringLiteral("Stock: -2"));
        QCOMPARE(stockChip(QStringLiteral("SERVICE"), 8), QString());
    }

    // The stock every screen shows: the branches' quantities when the
    // listing keeps any, bought − sold otherwise.
    void stock_data()
    {
        // The word "null" marks a listing without stored stock, which keeps it apart from the
        // empty list "[]".
        QTest::addColumn<QString>("storeStocks"); // "null" for none
        QTest::addColumn<qint64>("stock");
        QTest::newRow("two branches, nothing bought") << R"([{"location_id":"L1","quantity":12},{"location_id":"L2","quantity":20}])" << qint64(32);
        // A quantity may be a text, and fractions are dropped: "4" and 2.9 give 6, not 7.
        QTest::newRow("quantities as text and fractions") << R"([{"location_id":"L1","quantity":"4"},{"location_id":"L2","quantity":2.9}])" << qint64(6);
        QTest::newRow("no stock per branch") << "null" << qint64(-2);
        // An empty or unreadable list counts as no list, so both rows fall back to bought less
        // sold.
        QTest::newRow("empty list") << "[]" << qint64(-2);
        QTest::newRow("unreadable list") << "{oops" << qint64(-2);
    }

    void stock()
    {
        QFETCH(QString, storeStocks);
        QFETCH(qint64, stock);
        const std::optional<QString> stored = storeStocks == QLatin1String("null") ? std::nullopt : std::optional(storeStocks);
        // Bought 10 and sold 12 are the same for all rows, so -2 shows that the fallback was used.
        QCOMPARE(stockOf(stored, 10, 12), stock);
    }

    void commission_data()
    {
        QTest::addColumn<double>("selling");
        // An invalid QVariant means no affiliate price, which a plain double could not tell from a
        // price of 0.
        QTest::addColumn<QVariant>("affiliate");
        QTest::addColumn<double>("commission");
        // The commission is the selling price less the affiliate price: 500,000 - 450,000 =
        // 50,000. The rows below give 0 wherever the affiliate price is absent, not above zero, or
        // not below the selling price.
        QTest::newRow("below selling") << 500000.0 << QVariant(450000.0) << 50000.0;
        QTest::newRow("none") << 500000.0 << QVariant() << 0.0;
        QTest::newRow("zero") << 500000.0 << QVariant(0.0) << 0.0;
        QTest::newRow("negative") << 500000.0 << QVariant(-5.0) << 0.0;
        QTest::newRow("equal") << 500000.0 << QVariant(500000.0) << 0.0;
        QTest::newRow("above") << 500000.0 << QVariant(600000.0) << 0.0;
    }

    void commission()
    {
        QFETCH(double, selling);
        QFETCH(QVariant, affiliate);
        QFETCH(double, commission);
        const auto a = affiliate.isValid() ? std::optional(affiliate.toDouble()) : std::nullopt;
        QCOMPARE(commissionOf(selling, a).minor(), qint64(commission));
    }

    void linksAndCaptions()
    {
        QCOMPARE(storefrontBase("shop1", "tradvale.shop"), QStringLiteral("https://shop1.tradvale.shop"));
        // Without a shop name the bare domain is used, with no leading dot.
        QCOMPARE(storefrontBase("", "tradvale.shop"), QStringLiteral("https://tradvale.shop"));
        QCOMPARE(productLink("https://tradvale.shop", "id 1", "REP/1"),
                 QStringLiteral("https://tradvale.shop/p/id 1?ref=REP/1")); // neither is encoded
        QCOMPARE(storeLink("https://a.b", "REP-DEFAULT"), QStringLiteral("https://a.b/?ref=REP-DEFAULT"));
        // A representative without a code still gets a usable link, with this default in it.
        QCOMPARE(referralCode(""), QStringLiteral("REP-DEFAULT"));
        QCOMPARE(shortCaption("Rice", "$5.00", "L"), QStringLiteral("🔥 Special Deal: Rice!\nPrice: $5.00\n\nOrder here: L"));
        // An empty description keeps its place, which leaves four line breaks in a row between the
        // price and the call to buy.
        QCOMPARE(longCaption("Rice", "$5.00", "", "L"),
                 QStringLiteral("🔥 EXCLUSIVE DEAL: Rice!\n\n💰 Price: $5.00\n\n\n\n👉 Buy directly using my official "
                                "referral link:\nL"));
        // Here the link is encoded, unlike in productLink(): its own ? and & would otherwise end
        // the data parameter early. The slash at the end of the base address is not doubled.
        QCOMPARE(qrImageUrl("http://qr.test/", "https://s.shop/p/1?ref=A&b"),
                 QStringLiteral("http://qr.test/v1/create-qr-code/?size=300x300&data=https%3A%2F%2Fs.shop%2Fp%2F1%3Fref%3DA%26b"));
        QCOMPARE(shareUrl("https://wa.me", "a b\n"), QStringLiteral("https://wa.me/?text=a%20b%0A"));
    }

    void unitCost()
    {
        // A whole amount is written without decimals, any other with two, and neither carries a
        // currency sign or grouping.
        QCOMPARE(unitCostText(Money(4500000)), QStringLiteral("45000"));
        QCOMPARE(unitCostText(Money(45050)), QStringLiteral("450.50"));
    }

    // What a card and the sales representative's sheet show of a listing.
    void listingFigures_data()
    {
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<double>("selling");
        QTest::addColumn<QVariant>("affiliate");
        QTest::addColumn<QString>("storeStocks");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<bool>("pays");
        QTest::addColumn<QString>("earnedOnTwenty");
        QTest::addColumn<QString>("stockChip");
        const QVariant none;
        // 500,000 - 450,000 = 50,000 minor units, or $500.00 for one sale and $10,000.00 for
        // twenty. Bought 10 less sold 4 leaves a stock of 6.
        QTest::newRow("commission below the selling price") << "PRODUCT" << 500000.0 << QVariant(450000.0) << ""
                                                            << "USD"
                                                            << "$5,000.00"
                                                            << "$500.00" << true << "$10,000.00"
                                                            << "Stock: 6";
        QTest::newRow("affiliate price equal to selling pays nothing") << "PRODUCT" << 1000.0 << QVariant(1000.0) << ""
                                                                       << "USD"
                                                                       << "$10.00"
                                                                       << "$0.00" << false << "$0.00"
                                                                       << "Stock: 6";
        QTest::newRow("no affiliate price") << "PRODUCT" << 1000.0 << none << ""
                                            << "USD"
                                            << "$10.00"
                                            << "$0.00" << false << "$0.00"
                                            << "Stock: 6";
        QTest::newRow("zero affiliate price") << "PRODUCT" << 1000.0 << QVariant(0.0) << ""
                                              << "USD"
                                              << "$10.00"
                                              << "$0.00" << false << "$0.00"
                                              << "Stock: 6";
        // The branches hold 3 + 4 = 7, which is shown in place of 10 - 4 = 6.
        QTest::newRow("stock per branch over bought − sold")
            << "PRODUCT" << 1000.0 << none << R"([{"location_id":"a","quantity":3},{"location_id":"b","quantity":"4"}])"
            << "USD"
            << "$10.00"
            << "$0.00" << false << "$0.00"
            << "Stock: 7";
        // A service can still pay commission: 1000 - 400 = 600, or ₦6.00, and twenty sales give
        // ₦120.00.
        QTest::newRow("a service shows no stock") << "SERVICE" << 1000.0 << QVariant(400.0) << ""
                                                  << "NGN"
                                                  << "₦10.00"
                                                  << "₦6.00" << true << "₦120.00"
                                                  << "";
        // The commission is 1000.5 - 0.25 = 1000.25, rounded to 1000. Rounding both prices first
        // would give 1001 - 0 = 1001. Earnings multiply the rounded commission, so twenty sales
        // give $200.00 and not $200.05.
        QTest::newRow("a fraction of a minor unit rounds once") << "PRODUCT" << 1000.5 << QVariant(0.25) << ""
                                                                << "USD"
                                                                << "$10.01"
                                                                << "$10.00" << true << "$200.00"
                                                                << "Stock: 6";
    }
    void listingFigures()
    {
        QFETCH(QString, itemType);
        QFETCH(double, selling);
        QFETCH(QVariant, affiliate);
        QFETCH(QString, storeStocks);
        QFETCH(QString, currency);
        LocalListing listing;
        listing.itemType = itemType;
        listing.sellingPrice = selling;
        listing.affiliatePrice = affiliate.isValid() ? std::optional(affiliate.toDouble()) : std::nullopt;
        listing.storeStocks = storeStocks.isEmpty() ? std::nullopt : std::optional(storeStocks);
        // Bought and sold are the same for all rows, so a chip other than 6 comes from the
        // branches or the item type.
        listing.totalQuantityBought = 10;
        listing.totalSoldSoFar = 4;
        const ListingFigures figures = ListingFigures::of(listing, currency);
        // QTEST compares with the named column directly, which is why the expected values are not
        // fetched above.
        QTEST(figures.price.grouped(), "price");
        QTEST(figures.commission.grouped(), "commission");
        QTEST(figures.paysCommission(), "pays");
        QTEST(figures.earnings(20).grouped(), "earnedOnTwenty");
        QTEST(figures.stockChip, "stockChip");
    }

    // The editor's prices: what a save refuses, and what it stores (-1: none).
    void listingPrices_data()
    {
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<QString>("pricing");
        QTest::addColumn<QStringList>("texts"); // selling, cost, wholesale, affiliate
        QTest::addColumn<QVariantList>("packages");
        // The names stand in alphabetical order, not in the order of the form, because the keys of
        // the error map are compared as a list.
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("storedPricing");
        QTest::addColumn<QList<qint64>>("stored"); // selling, cost, wholesale, affiliate
        QTest::addColumn<bool>("storesPackages");
        // Prices are texts here as well, just as they are typed into the editor.
        const auto package = [](const char *price, const char *affiliate) {
            return QVariant(
                QVariantMap{{"name", "Basic"}, {"description", ""}, {"price", price}, {"affiliate_price", affiliate}});
        };
        QTest::newRow("a product at fixed prices")
            << "PRODUCT"
            << "FIXED" << QStringList{"12.50", "10", "11", ""} << QVariantList{} << QStringList{} << "FIXED"
            << QList<qint64>{1250, 1000, 1100, -1} << false;
        // stored() converts even what errors() refuses, such as "-1" to -100. A caller therefore
        // has to ask errors() before it saves.
        QTest::newRow("each negative price is named")
            << "PRODUCT"
            << "FIXED" << QStringList{"-1", "-2", "-3", "-4"} << QVariantList{}
            << QStringList{"affiliatePrice", "costPrice", "sellingPrice", "wholesalePrice"} << "FIXED"
            << QList<qint64>{-100, -200, -300, -400} << false;
        // Cost and wholesale price are dropped for a service, so their negative texts are not
        // reported either.
        QTest::newRow("a service keeps no cost or wholesale price")
            << "SERVICE"
            << "FIXED" << QStringList{"5", "-2", "-3", ""} << QVariantList{} << QStringList{} << "FIXED"
            << QList<qint64>{500, -1, -1, -1} << false;
        QTest::newRow("a service is sold at a fixed price")
            << "SERVICE"
            << "QUOTE_BASED" << QStringList{"5", "", "", ""} << QVariantList{} << QStringList{} << "FIXED"
            << QList<qint64>{500, -1, -1, -1} << false;
        // With packages the selling text "-9" is neither checked nor stored. The 700 comes from
        // the first package's 7.00, and errors name a package by its position, counted from 0.
        QTest::newRow("packages price the listing") << "PRODUCT"
                                                    << "PACKAGES_TIER" << QStringList{"-9", "", "", ""}
                                                    << QVariantList{package("7.00", "-1"), package("-2", "0")}
                                                    << QStringList{"package.0.affiliate_price", "package.1.price"}
                                                    << "PACKAGES_TIER" << QList<qint64>{700, -1, -1, -1} << true;
        // An empty package list puts the selling text back in charge: it is refused and stored as
        // -100. storesPackages stays true because it follows the pricing model, not the number of
        // packages.
        QTest::newRow("without packages the selling price is checked")
            << "PRODUCT"
            << "PACKAGES_TIER" << QStringList{"-1", "", "", ""} << QVariantList{} << QStringList{"sellingPrice"}
            << "PACKAGES_TIER" << QList<qint64>{-100, -1, -1, -1} << true;
        // 1.005 is 100.5 minor units and becomes 101. 0.004 is 0.4 and becomes 0, which is stored
        // as an amount and not as "none".
        QTest::newRow("half a minor unit rounds away from zero")
            << "PRODUCT"
            << "FIXED" << QStringList{"1.005", "", "", "0.004"} << QVariantList{} << QStringList{} << "FIXED"
            << QList<qint64>{101, -1, -1, 0} << false;
    }
    void listingPrices()
    {
        QFETCH(QString, itemType);
        QFETCH(QString, pricing);
        QFETCH(QStringList, texts);
        QFETCH(QVariantList, packages);
        QFETCH(QStringList, refused);
        QFETCH(QList<qint64>, stored);
        // The texts are taken by position, so a row must list four of them, with an empty text for
        // a price left blank.
        const ListingPrices prices{.itemType = itemType,
                                   .pricingModel = pricing,
                                   .selling = texts[0],
                                   .cost = texts[1],
                                   .wholesale = texts[2],
                                   .affiliate = texts[3],
                                   .packages = packages};
        QCOMPARE(prices.errors().keys(), refused);
        const ListingPrices::Stored out = prices.stored(QStringLiteral("NGN"));
        QTEST(out.pricingModel, "storedPricing");
        // Turns "no price" into the table's -1 so that the four prices can be compared as one
        // list.
        const auto minor = [](const std::optional<Money> &amount) { return amount ? amount->minor() : qint64(-1); };
        QCOMPARE((QList<qint64>{minor(out.selling), minor(out.cost), minor(out.wholesale), minor(out.affiliate)}),
                 stored);
        QTEST(out.storesPackages, "storesPackages");
        // Packages are passed on in full, even those with a refused price.
        QCOMPARE(out.packages.size(), packages.size());
        // The currency handed to stored() has to reach the amount; a listing without a selling
        // price has nothing to check.
        if (out.selling)
            QCOMPARE(out.selling->currency(), QStringLiteral("NGN"));
    }
};

TRADVALE_TEST_MAIN(CatalogueRulesTest)
#include "tst_catalogue_rules.moc"
